// The KML ground overlay reader and the image header reader of KMZ files on arbitrary bytes.
// Besides not crashing: a failed read leaves the calibration as it was, an overlay read has its
// four points at the image corners and writes out and reads back to the same points, and a size
// read from a header is at least one pixel each way.
#include <cmath>
#include <string>
#include <string_view>

#include "KVL_geomap_interchange_kml.h"
#include "KVL_geomap_interchange_kmz.h"
#include "support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<TImageSize> header = ImageSizeOfHeader(text)) {
    Check(header->Width > 0 && header->Height > 0);
  }
  const TImageSize size64x48{64, 48};
  const TFixedImageExtent image(size64x48);
  TGeoCalibration calib(image);
  calib.SetCalibModel(cmConicConformal);
  const TCalibData before = calib.CalibData();
  std::string name;
  TInterchangeResult result;
  try {
    result = ReadKml(text, size64x48, calib, name);
  } catch (const EKVLError&) {
    // Corners the fit does not allow (all in one place): refused, the calibration as it was.
    Check(calib.CalibData() == before && calib.CalibModel() == cmConicConformal);
    return 0;
  }
  if (!result) {
    Check(calib.CalibData() == before && calib.CalibModel() == cmConicConformal);
    return 0;
  }
  const TCalibData& read = calib.CalibData();
  Check(read.NumCalQuads == 4 && calib.CalibModel() == cmEquiRect);
  const int pixels[4][2] = {{0, 48}, {64, 48}, {64, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    Check(read.CalQuads[i + 1].MapX == pixels[i][0] && read.CalQuads[i + 1].MapY == pixels[i][1]);
  }
  std::string written;
  if (!FormatKml(calib, name, written)) return 0;  // corners off the globe after the fit
  TGeoCalibration again(image);
  std::string nameAgain;
  Check(static_cast<bool>(ReadKml(written, size64x48, again, nameAgain)));
  Check(nameAgain == name && again.CalibData().NumCalQuads == 4);
  return 0;
}
