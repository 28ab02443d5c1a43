// TMapImage: the one owner of the map image: the full-resolution bitmap (GrafBmp), the name of
// its file and its size. The calibration and the viewport read the size from here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KVL_geomap_types.h"

class TBitmap;

class TMapImage final : public TMapImageExtent {
 public:
  // Largest map image taken, width x height pixels.
  static constexpr int64_t kMaxMapPixels = 3'000'000;
  // The file name of an image taken over from memory.
  static constexpr const char* kUnknownImageName = "$unknown$";

  TMapImage();
  ~TMapImage() override;
  TMapImage(const TMapImage&) = delete;
  TMapImage& operator=(const TMapImage&) = delete;

  // Name quoted in error messages: Component "Name": reason.
  void SetName(const std::string& AName) { FName = AName; }

  // The bitmap at full resolution; it keeps its picture when the image is forgotten.
  const TBitmap& Bitmap() const { return *GrafBmp; }
  // The file the image came from, kUnknownImageName for one taken over from memory, empty when
  // there is none.
  const std::string& FileName() const { return FMapImgName; }
  TImageSize MapImageSize() const override { return FSize; }
  TImageSize BitmapSize() const override;

  // Copies Picture in as the map image named kUnknownImageName. A picture of more than
  // kMaxMapPixels raises EKVLGeoMapError and changes nothing.
  void Assign(const TBitmap& Picture);
  // No map image any more: empty name, size 0 x 0; the bitmap keeps its picture.
  void Forget();

 private:
  std::string FName;
  std::unique_ptr<TBitmap> GrafBmp;
  std::string FMapImgName;
  TImageSize FSize;  // 0 x 0 when there is no image
};
