// Whole pictures of the control, kept beside the test program for a person to look at: a
// calibrated map with its graticule, calibration marks and landmarks of every kind with turned
// captions, and a UTM map with its grid. Each test also checks that its features are there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "KVL_geobasics.h"
#include "KVL_geomap.h"
#include "TBitmap.h"

namespace {

constexpr TColor kLand = 0x0084C084;  // a pale green map picture

void SavePicture(const TGeoMap& Map, const char* Name) {
  const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(Name);
  EXPECT_TRUE(Map.FrontBuffer().Image().save(file)) << file.toStdString();
}

int CountColour(const TBitmap& shown, TColor Colour) {
  int count = 0;
  for (int32_t y = 0; y < shown.Height(); ++y) {
    for (int32_t x = 0; x < shown.Width(); ++x) count += shown.Canvas().Pixel(x, y) == Colour;
  }
  return count;
}

int CountColour(const TGeoMap& Map, TColor Colour) { return CountColour(Map.FrontBuffer(), Colour); }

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

TEST(Picture, GeneratedBlankMap) {
  QTemporaryDir dir;
  TGeoMap map;
  map.resize(520, 420);
  map.show();
  map.CreateAndLoadEmptyMap(dir.filePath("blank").toStdString(), 47.0, 15.75, 48.0, 17.0, 0.25,
                            0.25, 500, 400, nullptr);
  map.SetShowGraticule(sgPoints);
  // The BMP as written, and the map as the control shows it with its nine calibration marks.
  EXPECT_TRUE(map.MapBitmap().Image().save(
      QDir(QCoreApplication::applicationDirPath()).filePath("blank_map_bitmap.png")));
  SavePicture(map, "picture_blank_map.png");
  EXPECT_GT(CountColour(map.MapBitmap(), 0x00C0C0C0), 3 * 300) << "dashed silver graticule";
  EXPECT_GT(CountColour(map, map.ColorCalibPoints()), 9 * 20);
}

TEST(Picture, JpegMapLoadedWithItsCalibrationAndLandmarkFiles) {
  QTemporaryDir dir;
  const auto path = [&](const char* Name) { return dir.filePath(Name).toStdString(); };
  {
    TGeoMap author;
    ShowLandMap(author, 400, 300);
    TBitmap scan(400, 300);
    scan.Canvas().SetBrushColor(kLand);
    scan.Canvas().FillRect(0, 0, 400, 300);
    scan.Canvas().SetPenColor(0x00C08040);  // a river
    scan.Canvas().SetPenWidth(6);
    scan.Canvas().MoveTo(0, 240);
    scan.Canvas().LineTo(400, 60);
    author.SetMapBitmap(scan);
    author.SetCalibModel(cmEquiRect);
    author.AddCalibPoint(45.25, 8.0, 100, 75);
    author.AddCalibPoint(45.25, 10.0, 300, 75);
    author.AddCalibPoint(43.75, 8.0, 100, 225);
    author.SaveMap(path("valley.jpg"), "valley");
    for (int k = 0; k < 5; ++k) {
      author.AddLandMark(44.0 + 0.3 * k, 8.2 + 0.4 * k, 0.0, lmTriangle, 1, "Hut " + std::to_string(k),
                         0.0, k, 0x000000C0, 0x0000FFFF, 10, false, 0, 0);
    }
    author.SaveLandmarks(path("valley_landmarks.xml"), "valley");
  }
  TGeoMap map;
  map.resize(400, 300);
  map.show();
  map.OnMapImageRequest = [&](TGeoMap*, std::string& FileName) { FileName = path(FileName.c_str()); };
  ASSERT_TRUE(map.LoadCalDataFromXML(path("valley.xml"), "valley"));
  ASSERT_TRUE(map.LoadLandMarks(path("valley_landmarks.xml"), "valley"));
  map.SetShowGraticule(sgPointsAndLines);
  SavePicture(map, "picture_jpeg_map_with_files.png");
  EXPECT_EQ(map.MapImgWidth(), 400);
  EXPECT_EQ(map.NumLandMarks(), 5);
  EXPECT_GT(CountColour(map, map.ColorGraticule()), 400);
  EXPECT_GT(CountColour(map, 0x0000FFFF), 5 * 20) << "filled triangles";
}

}  // namespace
