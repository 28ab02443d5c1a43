// TMapImage: the one owner of the map image: the full-resolution bitmap (GrafBmp), the name of
// its file and its size. The calibration and the viewport read the size from here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KVL_geomap_name.h"
#include "KVL_geomap_types.h"

class TBitmap;

// Progress of reading or writing an image file, percentages 0 ... 100.
using TImageProgress = std::function<void(TProgressStage Stage, uint8_t PercentDone)>;

class TMapImage final : public TMapImageExtent {
 public:
  // Largest map image taken, width x height pixels, unless the application sets MaxMapPixels.
  static constexpr int64_t kDefaultMaxMapPixels = 3'000'000;
  // Bytes of memory a map image pixel may need: the picture and a copy while it is taken over.
  static constexpr int64_t kBytesPerMapPixel = 8;
  // The file name of an image taken over from memory.
  static constexpr const char* kUnknownImageName = "$unknown$";

  // Name is the control's, which messages quote; it must outlive the image.
  explicit TMapImage(const TNameSource& Name);
  ~TMapImage() override;
  TMapImage(const TMapImage&) = delete;
  TMapImage& operator=(const TMapImage&) = delete;

  // Name quoted in error messages: Component "Name": reason.
  std::string Name() const { return FName.Name(); }

  // The bitmap at full resolution; it keeps its picture when the image is forgotten.
  const TBitmap& Bitmap() const { return *GrafBmp; }
  // The file the image came from, kUnknownImageName for one taken over from memory, empty when
  // there is none.
  const std::string& FileName() const { return FMapImgName; }
  // Renames the image without touching a file (the image was saved under that name).
  void SetFileName(const std::string& Value) { FMapImgName = Value; }
  // Renames the image's file within its directory to Name made safe (see ReplaceUnsafeChars),
  // keeping the extension, and the image with it. False, with nothing changed, when there is no
  // such file or the file system refuses; an existing file is never replaced.
  bool Rename(const std::string& Name);
  TImageSize MapImageSize() const override { return FSize; }
  TImageSize BitmapSize() const override;

  // The largest map image taken, width x height pixels. Values below 1 are ignored; a new value
  // applies to the next image and keeps the present one. Whatever the value, an image whose
  // pixels need more than the computer's physical memory (kBytesPerMapPixel each) is refused.
  int64_t MaxMapPixels() const { return FMaxMapPixels; }
  void SetMaxMapPixels(int64_t Value);

  // Copies Picture in as the map image named kUnknownImageName. A picture of more than
  // MaxMapPixels raises EKVLGeoMapError and changes nothing.
  void Assign(const TBitmap& Picture);
  // Reads FileToRead as the map image called RequestedName. The extension chooses the reader:
  // ".jpg" and ".jpeg" JPEG, ".bmp" BMP, any other keeps the bitmap's picture as the image.
  // Returns false, after Forget, when FileToRead does not exist. The size is checked against
  // MaxMapPixels from the file's header, before any pixel is decoded; a refused or undecodable
  // file raises (EKVLGeoMapError, EJpegError, or std::runtime_error for BMP) and changes nothing.
  // Memory that cannot be had raises EKVLGeoMapError Component "Name": insufficient memory, here
  // and in every operation of this class.
  bool Load(const std::string& RequestedName, const std::string& FileToRead,
            const TImageProgress& Progress);
  // Writes the bitmap as a JPEG file with the encoder's default settings, replacing FileName
  // atomically; EJpegError names the file and the reason.
  void SaveJpeg(const std::string& FileName, const TImageProgress& Progress) const;
  // Raises EKVLGeoMapError Component "Name": Cannot use map image, maximum of ... for a picture of
  // more than MaxMapPixels, and Cannot use map image of W x H pixels: ... for one that the
  // computer's memory cannot hold.
  void CheckPixelLimit(double Width, double Height) const;
  // Raises EKVLGeoMapError Component "Name": Reason.
  [[noreturn]] void Fail(const std::string& Reason) const;

  // Resamples the picture by Factor to nint(width x Factor) by nint(height x Factor) pixels
  // (ties to even), averaging source pixels when Smooth, picking them otherwise. Raises
  // EKVLGeoMapError and changes nothing without an image, for a factor that is not finite and
  // positive, and for a result without pixels or beyond the limits of CheckPixelLimit.
  void Resample(double Factor, bool Smooth);
  // No map image any more: empty name, size 0 x 0; the bitmap keeps its picture.
  void Forget();

 private:
  const TNameSource& FName;
  std::unique_ptr<TBitmap> GrafBmp;
  std::string FMapImgName;
  TImageSize FSize;  // 0 x 0 when there is no image
  int64_t FMaxMapPixels = kDefaultMaxMapPixels;
};
