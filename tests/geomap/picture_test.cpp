// Whole pictures of the control, kept beside the test program for a person to look at: a
// calibrated map with its graticule, calibration marks and landmarks of every kind with turned
// captions, and a UTM map with its grid. Each test also checks that its features are there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "KVL_geobasics.h"
#include "KVL_geomap.h"
#include "TBitmap.h"

namespace {

constexpr TColor kLand = 0x0084C084;  // a pale green map picture

void SavePicture(const TGeoMap& Map, const char* Name) {
  const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(Name);
  EXPECT_TRUE(Map.FrontBuffer().Image().save(file)) << file.toStdString();
}

int CountColour(const TGeoMap& Map, TColor Colour) {
  int count = 0;
  const TBitmap& shown = Map.FrontBuffer();
  for (int32_t y = 0; y < shown.Height(); ++y) {
    for (int32_t x = 0; x < shown.Width(); ++x) count += shown.Canvas().Pixel(x, y) == Colour;
  }
  return count;
}

TGeoMap& ShowLandMap(TGeoMap& Map, int32_t Width, int32_t Height) {
  Map.resize(Width, Height);
  Map.show();
  TBitmap image(Width, Height);
  image.Canvas().SetBrushColor(kLand);
  image.Canvas().FillRect(0, 0, Width, Height);
  Map.SetMapBitmap(image);
  return Map;
}

TEST(Picture, CalibratedMapWithGraticuleMarksAndLandmarks) {
  TGeoMap map;
  ShowLandMap(map, 400, 300);
  map.SetCalibModel(cmEquiRect);  // 4 degrees across, 3 down
  map.AddCalibPoint(45.25, 8.0, 100, 75);
  map.AddCalibPoint(45.25, 10.0, 300, 75);
  map.AddCalibPoint(43.75, 8.0, 100, 225);
  map.SetShowGraticule(sgPointsAndLines);
  const TLandMarkElement kinds[] = {lmCross,     lmSquare,  lmTriangle, lmCircle, lmArrowFrom,
                                    lmArrowTo,   lmCrossBox, lmSpade,   lmUserDef};
  for (int k = 0; k < 9; ++k) {
    const bool transparent = k % 2 == 1;
    map.AddLandMark(45.6 - 0.3 * k, 7.6 + 0.35 * k, 0.0, kinds[k], uint8_t(k), "LM" + std::to_string(k),
                    0.0, k, 0x00000084, 0x0000FFFF, 8, transparent, 45 * k, 14);
  }
  TLandMark turned = map.LandMarkDefault();
  turned.Caption.Direction = 90;
  turned.Caption.Size = 10;
  map.SetLandMarkDefault(turned);
  map.AddLandMark(43.6, 10.2, 0.0, "turned 90", 10, 0x00840000);
  turned.Caption.Direction = 30;
  map.SetLandMarkDefault(turned);
  map.AddLandMark(44.6, 10.2, 0.0, "turned 30", 10, 0x00000084);
  map.SetHighLightLandMark(3);
  SavePicture(map, "picture_calibrated_map.png");
  EXPECT_GT(CountColour(map, map.ColorGraticule()), 400);  // 3 parallels and 4 meridians
  EXPECT_GT(CountColour(map, map.ColorCalibPoints()), 3 * 60);
}

TEST(Picture, UTMMapWithItsGrid) {
  TGeoMap map;
  ShowLandMap(map, 300, 200);
  map.SetUTMZone(32);
  map.SetCalibModel(cmUTM);  // 10 metres a pixel, turned slightly against the grid
  map.AddCalibPoint(5'299'550.0, 400'450.0, 32, hemiNorth, 50, 50);
  map.AddCalibPoint(5'299'750.0, 402'450.0, 32, hemiNorth, 250, 50);
  map.AddCalibPoint(5'298'550.0, 400'350.0, 32, hemiNorth, 50, 150);
  map.SetShowGraticule(sgPointsAndUTMGrid);
  SavePicture(map, "picture_utm_map.png");
  EXPECT_GT(CountColour(map, map.ColorGraticule()), 300);
  EXPECT_GT(CountColour(map, map.ColorCalibPoints()), 3 * 40);
}

}  // namespace
