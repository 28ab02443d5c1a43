// The world file reader on arbitrary bytes. Besides not crashing: a file that reads writes out and
// reads back to the same six numbers, and a failure names a line of the file, the line after it
// (a missing line) or none.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "KVL_geomap_interchange_worldfile.h"
#include "support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TWorldFile untouched{1, 2, 3, 4, 5, 6};
  TWorldFile world = untouched;
  const TInterchangeResult result = ParseWorldFile(text, world);
  if (!result) {
    Check(world == untouched && !result.Message.empty());
    Check(result.Line >= 0 && result.Line <= 2 + std::count(text.begin(), text.end(), '\n'));
    return 0;
  }
  TWorldFile again;
  Check(ParseWorldFile(FormatWorldFile(world), again) && again == world);
  // Put into a calibration, it gives a world file again unless the numbers are too extreme for
  // the fit; either way nothing may crash.
  const TFixedImageExtent image(TImageSize{64, 48});
  TGeoCalibration calib(image);
  Check(static_cast<bool>(CalibrationFromWorldFile(world, image.Size, cmEquiRect, calib)));
  WorldFileFromCalibration(calib, again);
  return 0;
}
