// The OziExplorer .map reader on arbitrary bytes. Besides not crashing: a failed read leaves the
// calibration as it was, and points that were read write out and read back to the same model
// and pixels.
#include <cstdlib>
#include <string>
#include <string_view>

#include "KVL_geomap_interchange_ozimap.h"
#include "support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TFixedImageExtent image(TImageSize{64, 48});
  TGeoCalibration calib(image);
  calib.SetCalibModel(cmConicConformal);
  const TCalibData before = calib.CalibData();
  TInterchangeResult result;
  try {
    result = ReadOziMap(text, calib);
  } catch (const EKVLError&) {
    // A fit the points do not allow: refused, and the calibration is as it was.
    Check(calib.CalibData() == before && calib.CalibModel() == cmConicConformal);
    return 0;
  }
  if (!result) {
    Check(calib.CalibData() == before && calib.CalibModel() == cmConicConformal);
    return 0;
  }
  Check(calib.CalibData().NumCalQuads > 0 && calib.CalibModel() != cmConicConformal);
  if (calib.CalibData().NumCalQuads > kOziMapPoints) return 0;
  std::string written;
  Check(static_cast<bool>(FormatOziMap(calib, written)));
  TGeoCalibration again(image);
  Check(static_cast<bool>(ReadOziMap(written, again)));
  Check(again.CalibModel() == calib.CalibModel());
  Check(again.CalibData().NumCalQuads == calib.CalibData().NumCalQuads);
  for (int i = 1; i <= calib.CalibData().NumCalQuads; ++i) {
    Check(again.CalibData().CalQuads[i].MapX == calib.CalibData().CalQuads[i].MapX);
    Check(again.CalibData().CalQuads[i].MapY == calib.CalibData().CalQuads[i].MapY);
  }
  return 0;
}
