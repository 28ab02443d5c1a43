#include "KVL_geomap_images_blank.h"

#include <cstdio>

#include "KVL_geomap_allocation.h"
#include "KVL_geomap_calibration.h"
#include "KVL_geomap_files_calibration.h"
#include "KVL_geomap_images.h"
#include "TBitmap.h"

namespace {

void CheckStep(const TMapImage& Image, const char* Axis, double Low, double High, double Step,
               int32_t Pixels) {
  if (BlankMapStepFits(Low, High, Step, Pixels)) return;
  char step[32];
  std::snprintf(step, sizeof step, "%g", Step);
  Image.Fail(std::string("Cannot draw the blank map: a ") + Axis + " step of " + step +
             " degrees gives more lines than the map has pixels");
}

}  // namespace

void WriteBlankMap(const TMapImage& Image, const TBlankMapBox& Box, const std::string& BmpFileName,
                   const std::string& XmlFileName, const std::function<void(TCanvas&)>& DrawData) {
  Image.CheckPixelLimit(Box.Wid, Box.Hgt);
  const int32_t inset = 2 * kBlankMapFrameInset;
  CheckStep(Image, "latitude", Box.LatLow, Box.LatHigh, Box.dLat, Box.Hgt - inset);
  CheckStep(Image, "longitude", Box.LongLow, Box.LongHigh, Box.dLong, Box.Wid - inset);
  AllocateOrFail(Image.Name(), [&] {
    TBitmap map(Box.Wid, Box.Hgt, pf4bit);
    DrawBlankMap(map.Canvas(), Box);
    if (DrawData) DrawData(map.Canvas());
    map.SaveToFile(BmpFileName);
  });

  const TFixedImageExtent extent{TImageSize{Box.Wid, Box.Hgt}};
  TGeoCalibration calibration(extent);
  calibration.SetCalibData(BlankMapCalibration(Box, BmpFileName));
  calibration.StoreCalibModel(cmBiquadraticPn);
  SaveCalRecordAsXML(calibration, XmlFileName, kBlankMapDataID);
}
