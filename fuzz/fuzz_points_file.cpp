// The QGIS .points reader on arbitrary bytes. Besides not crashing: a failed read leaves the
// calibration as it was, and points that were read write out and read back to the same points.
#include <cstdlib>
#include <string>
#include <string_view>

#include "KVL_geomap_interchange_points.h"
#include "support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TFixedImageExtent image(TImageSize{64, 48});
  TGeoCalibration calib(image);
  calib.SetCalibModel(cmBiquadraticPn);
  const TCalibData before = calib.CalibData();
  const TInterchangeResult result = ReadPointsFile(text, cmEquiRect, calib);
  if (!result) {
    Check(calib.CalibData() == before && calib.CalibModel() == cmBiquadraticPn);
    return 0;
  }
  Check(calib.CalibModel() == cmEquiRect && calib.CalibData().NumCalQuads > 0);
  std::string written;
  Check(static_cast<bool>(FormatPointsFile(calib, written)));
  TGeoCalibration again(image);
  Check(static_cast<bool>(ReadPointsFile(written, cmEquiRect, again)));
  Check(again.CalibData() == calib.CalibData());
  return 0;
}
