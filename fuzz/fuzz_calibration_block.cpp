// The calibration block reader on arbitrary bytes, from a byte stream and from a text file. Besides
// not crashing or reading past the record's arrays: a failed read changes nothing, and a block
// that was read is written and read back.
#include <cstdlib>
#include <vector>

#include "KVL_geomap_files_calibration.h"
#include "support/check.h"

namespace {

void ReadAndRewrite(TGeoCalibration& Calib, const TCalFileResult& Result,
                    const TCalibData& Before) {
  if (!Result) {
    Check(Calib.CalibData() == Before);
    return;
  }
  TMemoryStream written;
  SaveCalDataAsXML(Calib, written, "again");
  written.SetPosition(0);
  Check(static_cast<bool>(LoadCalDataFromXML(Calib, written, "again")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const TFixedImageExtent image(TImageSize{64, 48});

  TGeoCalibration fromStream(image);
  const TCalibData before = fromStream.CalibData();
  TMemoryStream stream(bytes);
  ReadAndRewrite(fromStream, LoadCalDataFromXML(fromStream, stream, ""), before);

  TGeoCalibration fromFile(image);
  TMemoryStream backing(bytes);
  TTextFile file(backing, tmRead);
  ReadAndRewrite(fromFile, ReadCalDataFromOpenXMLFile(fromFile, file, ""), before);
  return 0;
}
