// Whole pictures of the control, kept beside the test program for a person to look at: a
// calibrated map with its graticule, calibration marks and landmarks of every kind with turned
// captions, and a UTM map with its grid. Each test also checks what a person looks for in it:
// the symbols at their pixels, the captions' extents, the highlight's colours.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <vector>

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

// Bounding box of the pixels of Colour inside Within.
QRect ColourBox(const TBitmap& Shown, TColor Colour, const QRect& Within) {
  QRect box;
  for (int32_t y = Within.top(); y <= Within.bottom(); ++y) {
    for (int32_t x = Within.left(); x <= Within.right(); ++x) {
      if (Shown.Canvas().Pixel(x, y) == Colour) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Where the control shows a position.
TPoint ControlPoint(const TGeoMap& Map, double Lat, double Long) {
  int32_t x = 0, y = 0;
  EXPECT_TRUE(Map.CalcPixelCoords(Lat, Long, x, y));
  return Map.MapImageToControl(TPoint{x, y});
}

// A pixel relative to a landmark and the colour it must have.
struct TProbe {
  int32_t dx, dy;
  TColor Colour;
};

void ExpectPixels(const TBitmap& Shown, TPoint At, const std::vector<TProbe>& Probes) {
  for (const TProbe& p : Probes) {
    EXPECT_EQ(Shown.Canvas().Pixel(At.X + p.dx, At.Y + p.dy), p.Colour)
        << "at (" << At.X << ", " << At.Y << ") + (" << p.dx << ", " << p.dy << ")";
  }
}

// The text extent in a caption's font, unturned.
QSize TextExtent(const TLMTextProperties& Caption) {
  TBitmap scratch(1, 1, pf15bit);
  TCanvas& canvas = scratch.Canvas();
  canvas.SetFontSize(Caption.Size);
  canvas.SetFontStyles(Caption.FontStyles);
  canvas.SetFontName(Caption.FontName);
  const std::string text = Caption.Text.ToString();
  return {canvas.TextWidth(text), canvas.TextHeight(text)};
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
  map.AddLandMark(44.6, 10.2, 0.0, "turned 30", 10, 0x00840084);
  map.SetHighLightLandMark(3);
  constexpr TColor kHighFG = 0x00008400, kHighBG = 0x00FF00FF;  // kept exactly by 15 bits
  map.SetHighLightProperties(kHighFG, kHighBG, false);
  SavePicture(map, "picture_calibrated_map.png");
  EXPECT_GT(CountColour(map, map.ColorGraticule()), 400);  // 3 parallels and 4 meridians
  EXPECT_GT(CountColour(map, map.ColorCalibPoints()), 3 * 60);

  // Each symbol at its landmark's pixel, by the drawing rules (S = 8, Length 14, Direction 45 k).
  constexpr TColor kFG = 0x00000084, kBG = 0x0000FFFF;
  constexpr TColor kLandShown = 0x0084C684;  // kLand as 15 bits per pixel keep it
  const TBitmap& shown = map.FrontBuffer();
  const std::vector<TProbe> probes[] = {
      // cross with its halo one pixel wide
      {{0, 0, kFG}, {-8, 0, kFG}, {8, 0, kFG}, {0, -8, kFG}, {0, 8, kFG}, {-9, 0, kBG},
       {9, 0, kBG}, {0, 9, kBG}, {1, 5, kBG}, {10, 0, kLandShown}},
      // square outline, empty inside
      {{-8, -8, kFG}, {8, 8, kFG}, {8, -8, kFG}, {-8, 8, kFG}, {0, -8, kFG}, {-3, -3, kLandShown}},
      // the highlighted triangle, pointing right: apex (8, 0), base at column -4
      {{8, 0, kHighFG}, {-4, 7, kHighFG}, {-4, -7, kHighFG}, {-4, 0, kHighFG}, {0, 0, kHighBG},
       {2, 1, kHighBG}},
      // circle outline, empty inside
      {{-8, 0, kFG}, {0, -8, kFG}, {7, 0, kFG}, {0, 7, kFG}, {0, 0, kLandShown}},
      // arrow from the landmark downwards: shaft, filled head with its tip at (0, 14)
      {{0, 0, kFG}, {0, 5, kFG}, {-3, 6, kFG}, {3, 6, kFG}, {-1, 8, kBG}, {1, 8, kBG},
       {0, 14, kFG}, {-1, 15, kLandShown}},
      // arrow to the landmark from the lower left (225 degrees), open barbs
      {{0, 0, kFG}, {-5, 5, kFG}, {-9, 9, kFG}, {2, 2, kLandShown}},
      // box with its diagonals on a filled ground, its outer ring in the ground colour
      {{0, 0, kFG}, {-7, -7, kFG}, {7, 7, kFG}, {-8, -8, kBG}, {8, 8, kBG}, {3, 0, kBG}},
      // spade outline
      {{0, -8, kFG}, {8, 0, kFG}, {0, 8, kFG}, {-8, 0, kFG}, {0, 0, kLandShown}},
      // user-defined: nothing
      {{0, 0, kLandShown}, {4, 0, kLandShown}, {0, 4, kLandShown}},
  };
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE("landmark " + std::to_string(k + 1));
    ExpectPixels(shown, ControlPoint(map, 45.6 - 0.3 * k, 7.6 + 0.35 * k), probes[k]);
  }
  // The highlight's colours are on the highlighted landmark alone.
  const TPoint highlighted = ControlPoint(map, 45.0, 8.3);
  const QRect highBox = ColourBox(shown, kHighBG, QRect(0, 0, 400, 300));
  EXPECT_TRUE(QRect(highlighted.X - 8, highlighted.Y - 8, 17, 17).contains(highBox)) << "fill";
  EXPECT_TRUE(QRect(highlighted.X - 8, highlighted.Y - 8, 17, 17)
                  .contains(ColourBox(shown, kHighFG, QRect(0, 0, 400, 300))))
      << "outline";

  // The turned captions: centred on the point 8 pixels below the landmark along the text, their
  // top towards the anchor. At 90 degrees the text reads upwards over its whole width; at 30
  // degrees it rises by half its width.
  TLMTextProperties caption = turned.Caption;
  caption.Text = std::string("turned 90");
  const QSize e = TextExtent(caption);
  const TPoint up = ControlPoint(map, 43.6, 10.2);
  const QRect upCell(up.X, up.Y + 8 + e.width() / 2 - e.width(), e.height(), e.width());
  const QRect upInk = ColourBox(shown, 0x00840000, upCell.adjusted(-20, -20, 20, 20));
  EXPECT_TRUE(upCell.contains(upInk)) << "ink inside the turned cell";
  EXPECT_GE(upInk.height(), e.width() * 8 / 10) << "reads upwards over its width";
  EXPECT_LE(upInk.width(), e.height());

  const TPoint rising = ControlPoint(map, 44.6, 10.2);
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  const QRect around(rising.X - e.width(), rising.Y - e.width(), 2 * e.width(), 2 * e.width());
  const QRect risingInk = ColourBox(shown, 0x00840084, around & QRect(0, 0, 400, 300));
  // The turned cell spans w cos 30 + h sin 30 across and w sin 30 + h cos 30 down.
  EXPECT_LE(risingInk.width(), std::lround(e.width() * c30 + e.height() * s30) + 1);
  EXPECT_GE(risingInk.width(), std::lround(e.width() * c30 * 0.8));
  EXPECT_LE(risingInk.height(), std::lround(e.width() * s30 + e.height() * c30) + 1);
  EXPECT_GE(risingInk.height(), std::lround(e.width() * s30 * 0.8));
  // Its middle lies half a text height from the anchor (x, y + 8), across the text.
  EXPECT_LE(std::abs(risingInk.center().x() - (rising.X + e.height() / 2 * s30)), 3);
  EXPECT_LE(std::abs(risingInk.center().y() - (rising.Y + 8 + e.height() / 2 * c30)), 3);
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
  // Each hut where its file puts it: apex up in the outline colour (0xC0 as 15 bits keep it),
  // filled below.
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("hut " + std::to_string(k));
    ExpectPixels(map.FrontBuffer(), ControlPoint(map, 44.0 + 0.3 * k, 8.2 + 0.4 * k),
                 {{0, -10, 0x000000C6}, {0, 0, 0x0000FFFF}, {0, 3, 0x0000FFFF}});
  }
}

}  // namespace
