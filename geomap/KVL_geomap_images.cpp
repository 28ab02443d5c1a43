#include "KVL_geomap_images.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "BmpFile.h"
#include "JpegCodec.h"
#include "KVL_geomap_allocation.h"
#include "KVL_kvlbase.h"
#include "KVL_stringl.h"
#include "TBitmap.h"

namespace {

TJpegProgress JpegProgressOf(const TImageProgress& Progress) {
  if (!Progress) return {};
  return [&Progress](TJpegProgressStage Stage, uint8_t Percent) {
    Progress(Stage == jpsStarting  ? psStarting
             : Stage == jpsRunning ? psRunning
                                   : psEnding,
             Percent);
  };
}

// Sizes in messages may come from a resampling factor far beyond any integer type.
std::string WholeNumber(double Value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", Value);
  return text;
}

// The computer's physical memory in bytes; 0 when the system does not say.
double PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0.0;
}

std::string Megabytes(double Bytes) { return WholeNumber(std::ceil(Bytes / (1024.0 * 1024.0))); }

void Report(const TImageProgress& Progress, TProgressStage Stage, uint8_t Percent) {
  if (Progress) Progress(Stage, Percent);
}

}  // namespace

TMapImage::TMapImage(const TNameSource& Name)
    : FName(Name), GrafBmp(std::make_unique<TBitmap>(0, 0, pfDevice)) {}

TMapImage::~TMapImage() = default;

TImageSize TMapImage::BitmapSize() const { return TImageSize{GrafBmp->Width(), GrafBmp->Height()}; }

void TMapImage::Fail(const std::string& Reason) const {
  throw EKVLGeoMapError(ComponentMessage(Name(), Reason));
}

void TMapImage::SetMaxMapPixels(int64_t Value) {
  if (Value >= 1) FMaxMapPixels = Value;
}

void TMapImage::CheckPixelLimit(double Width, double Height) const {
  const double pixels = Width * Height;
  if (pixels > double(FMaxMapPixels)) {
    Fail("Cannot use map image, maximum of " + std::to_string(FMaxMapPixels) +
         " pixels exceeded (size of map is " + WholeNumber(Width) + " x " + WholeNumber(Height) +
         ")");
  }
  // An application may allow any number of pixels; what the memory cannot hold is refused before
  // the system is made to swap or the decoder to fail halfway.
  const double needed = pixels * double(kBytesPerMapPixel);
  const double memory = PhysicalMemoryBytes();
  if (memory > 0.0 && needed > memory) {
    Fail("Cannot use map image of " + WholeNumber(Width) + " x " + WholeNumber(Height) +
         " pixels: it needs " + Megabytes(needed) + " MB of memory and this computer has " +
         Megabytes(memory) + " MB");
  }
}

void TMapImage::Assign(const TBitmap& Picture) {
  CheckPixelLimit(Picture.Width(), Picture.Height());
  AllocateOrFail(Name(), [&] { GrafBmp->Assign(Picture); });
  FMapImgName = kUnknownImageName;
  FSize = BitmapSize();
}

bool TMapImage::Load(const std::string& RequestedName, const std::string& FileToRead,
                     const TImageProgress& Progress) {
  const QFileInfo file(QString::fromStdString(FileToRead));
  if (!file.isFile()) {
    Forget();
    return false;
  }
  const QString extension = file.suffix().toLower();
  if (extension == "jpg" || extension == "jpeg") {
    QByteArray data;
    AllocateOrFail(Name(), [&] { data = ReadJpegFile(file.filePath()); });
    const QSize declared = JpegImageSize(data, file.filePath());
    CheckPixelLimit(declared.width(), declared.height());
    // The size is admitted: the decoder's own default limit is not the application's.
    const uint64_t admitted = uint64_t(declared.width()) * uint64_t(declared.height());
    AllocateOrFail(Name(), [&] {
      const QImage picture =
          DecodeJpegFileData(file.filePath(), data, JpegProgressOf(Progress), admitted);
      GrafBmp->Assign(picture, pfDevice);
    });
  } else if (extension == "bmp") {
    const QSize declared = BmpImageSize(FileToRead);
    CheckPixelLimit(declared.width(), declared.height());
    Report(Progress, psStarting, 0);
    AllocateOrFail(Name(), [&] { GrafBmp->LoadFromFile(FileToRead); });
    Report(Progress, psEnding, 100);
  } else {
    CheckPixelLimit(GrafBmp->Width(), GrafBmp->Height());
  }
  FMapImgName = RequestedName;
  FSize = BitmapSize();
  return true;
}

void TMapImage::SaveJpeg(const std::string& FileName, const TImageProgress& Progress) const {
  AllocateOrFail(Name(), [&] {
    EncodeJpegFile(GrafBmp->Image(), QString::fromStdString(FileName), TJpegWriteOptions{},
                   JpegProgressOf(Progress));
  });
}

bool TMapImage::Rename(const std::string& Name) {
  const std::string stem = StripExtension(FileNamePart(ReplaceUnsafeChars(Name)));
  const std::string currentName = FileNamePart(FMapImgName);
  const size_t point = currentName.rfind('.');
  const std::string extension = point == std::string::npos ? "" : currentName.substr(point);
  // An empty stem would leave only the extension: a hidden file, not a name.
  if (FMapImgName.empty() || stem.empty() ||
      !QFileInfo(QString::fromStdString(FMapImgName)).isFile()) {
    return false;
  }
  const std::string renamed = DirectoryPart(FMapImgName) + stem + extension;
  // QFile::rename never replaces an existing file.
  if (!QFile::rename(QString::fromStdString(FMapImgName), QString::fromStdString(renamed))) {
    return false;
  }
  FMapImgName = renamed;
  return true;
}

void TMapImage::Resample(double Factor, bool Smooth) {
  if (FSize.Width <= 0 || FSize.Height <= 0) Fail("Cannot resize the map: there is no map image");
  if (!std::isfinite(Factor) || Factor <= 0.0) {
    Fail("Cannot resize the map by the factor " + std::to_string(Factor) +
         ": it must be a positive number");
  }
  const double width = std::nearbyint(FSize.Width * Factor);
  const double height = std::nearbyint(FSize.Height * Factor);
  if (width < 1.0 || height < 1.0) {
    Fail("Cannot resize the map by the factor " + std::to_string(Factor) +
         ": the map would have no pixels");
  }
  CheckPixelLimit(width, height);
  const auto w = static_cast<int32_t>(width);
  const auto h = static_cast<int32_t>(height);
  AllocateOrFail(Name(), [&] {
    const QImage resampled =
        GrafBmp->Image().scaled(w, h, Qt::IgnoreAspectRatio,
                                Smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (resampled.isNull()) throw std::bad_alloc();
    GrafBmp->Assign(resampled, pfDevice);
  });
  FSize = BitmapSize();
}

void TMapImage::Forget() {
  FMapImgName.clear();
  FSize = TImageSize{};
}
