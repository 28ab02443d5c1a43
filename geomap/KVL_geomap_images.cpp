#include "KVL_geomap_images.h"

#include "KVL_geomap_memory.h"
#include "KVL_kvlbase.h"
#include "TBitmap.h"

TMapImage::TMapImage() : GrafBmp(std::make_unique<TBitmap>(0, 0, pfDevice)) {}

TMapImage::~TMapImage() = default;

TImageSize TMapImage::BitmapSize() const { return TImageSize{GrafBmp->Width(), GrafBmp->Height()}; }

void TMapImage::Assign(const TBitmap& Picture) {
  const int64_t pixels = int64_t{Picture.Width()} * Picture.Height();
  if (pixels > kMaxMapPixels) {
    throw EKVLGeoMapError(ComponentMessage(
        FName, "Cannot use map image, maximum of " + std::to_string(kMaxMapPixels) +
                   " pixels exceeded (size of map is " + std::to_string(Picture.Width()) + " x " +
                   std::to_string(Picture.Height()) + ")"));
  }
  AllocateOrFail(FName, [&] { GrafBmp->Assign(Picture); });
  FMapImgName = kUnknownImageName;
  FSize = BitmapSize();
}

void TMapImage::Forget() {
  FMapImgName.clear();
  FSize = TImageSize{};
}
