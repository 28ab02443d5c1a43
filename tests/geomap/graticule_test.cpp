// The overlay of a calibrated map: where parallels, meridians, the UTM grid, the parabolic curves
// and the calibration marks land in the control's pixels, which settings and models draw what,
// how finely each model draws its lines, and views that must draw nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "../geomap_core/synthetic_maps.h"
#include "KVL_geomap_calibration.h"
#include "KVL_geomap_graticule.h"
#include "KVL_geomap_viewport.h"
#include "TBitmap.h"
#include "strict_canvas.h"

namespace {

constexpr TColor kGrat = clBlue;
constexpr TColor kMark = clRed;
constexpr TColor kBackground = clWhite;  // a new bitmap is white
// Colours that RGB555 keeps exactly (each channel 0x84 or 0xFF).
constexpr TColor kGrey = 0x848484;
constexpr TColor kGreen = 0x008400;

TGraticuleStyle Style(TShowGrat Show, double GratLineDist = 0.0, double UTMGridDist = 0.0) {
  return TGraticuleStyle{Show, GratLineDist, UTMGridDist, kGrat, kMark};
}

// A map image of a given size with its calibration and a view of it.
struct TScene {
  TFixedImageExtent Image;
  TFixedControlExtent Control;
  TGeoCalibration Calib{Image};
  TMapViewport View{Image, Control};

  TScene(TImageSize ImageSize, TImageSize ControlSize, double Mag, TPoint TopLeft = {})
      : Image(ImageSize), Control(ControlSize) {
    View.SetMagnification(Mag);
    View.SetTopLeft(TopLeft);
  }
  void Draw(TCanvas& Canvas, const TGraticuleStyle& S) const {
    DrawGraticule(Canvas, Calib, View, Image.Size, S);
  }
};

// cmEquiRect over the whole image: LatMax along the top, LatMin along the bottom, LongMin on the
// left, LongMax on the right.
void CalibrateEquiRect(TGeoCalibration& Calib, TImageSize Size, double LatMin, double LatMax,
                       double LongMin, double LongMax) {
  Calib.SetCalibModel(cmEquiRect);
  Calib.AddCalibPoint(LatMax, LongMin, 0, 0);
  Calib.AddCalibPoint(LatMax, LongMax, Size.Width, 0);
  Calib.AddCalibPoint(LatMin, LongMin, 0, Size.Height);
}

// The points of a synthetic map at the given pixels, fitted under Model (under cmUTM: northing
// and easting of the map's zone 32).
void CalibrateSynthetic(TGeoCalibration& Calib, const TSyntheticMap& Map, TCalibModel Model,
                        const std::vector<TPoint>& Pixels) {
  Calib.SetCalibModel(Model);
  Calib.SetUTMZone(32);
  for (const TPoint p : Pixels) {
    if (Model == cmUTM) {
      Calib.AddCalibPoint(kUtmNorthing0 - p.Y * kUtmPixelSize, kUtmEasting0 + p.X * kUtmPixelSize,
                          32, hemiNorth, p.X, p.Y);
    } else {
      const TCoords c = Map.ToCoords(p.X, p.Y);
      Calib.AddCalibPoint(c.Latit, c.Longit, p.X, p.Y);
    }
  }
}

// Rows (or columns) in which at least MinPixels pixels have the colour.
std::set<int32_t> LinesOfColour(const TCanvas& Canvas, TColor Colour, bool Rows, int MinPixels) {
  std::set<int32_t> found;
  const int32_t outer = Rows ? Canvas.Height() : Canvas.Width();
  const int32_t inner = Rows ? Canvas.Width() : Canvas.Height();
  for (int32_t a = 0; a < outer; ++a) {
    int count = 0;
    for (int32_t b = 0; b < inner; ++b) {
      count += (Rows ? Canvas.Pixel(b, a) : Canvas.Pixel(a, b)) == Colour;
    }
    if (count >= MinPixels) found.insert(a);
  }
  return found;
}

int CountColour(const TCanvas& Canvas, TColor Colour) {
  int count = 0;
  for (int32_t y = 0; y < Canvas.Height(); ++y) {
    for (int32_t x = 0; x < Canvas.Width(); ++x) count += Canvas.Pixel(x, y) == Colour;
  }
  return count;
}

int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Records the pen's paths: each MoveTo starts one, each LineTo adds a point. Any other drawing
// operation fails the test, since the overlay draws lines only.
class TPathRecorder final : public TStrictCanvas {
 public:
  struct TPath {
    TColor Colour = 0;
    int Segments = 0;
  };
  std::vector<TPath> Paths;

  TPathRecorder() : TStrictCanvas(1000, 1000) {}
  TColor PenColor() const override { return FPen; }
  void SetPenColor(TColor Color) override { FPen = Color; }
  TPoint PenPos() const override { return FPos; }
  void MoveTo(int32_t X, int32_t Y) override {
    FPos = {X, Y};
    Paths.push_back({FPen, 0});
  }
  void LineTo(int32_t X, int32_t Y) override {
    FPos = {X, Y};
    if (Paths.empty()) Paths.push_back({FPen, 0});
    ++Paths.back().Segments;
  }

  // Segments of each path in the colour, in drawing order.
  std::vector<int> Segments(TColor Colour) const {
    std::vector<int> counts;
    for (const TPath& p : Paths) {
      if (p.Colour == Colour) counts.push_back(p.Segments);
    }
    return counts;
  }
  // One white path (the halo) per mark.
  int Marks() const { return static_cast<int>(Segments(clWhite).size()); }

 private:
  TColor FPen = 0;
  TPoint FPos;
};

// ---- parallels and meridians -------------------------------------------------------------------

// A 100 x 100 equirectangular image over [Min, Max] degrees in both latitude and longitude, shown
// at 0.4 in a 60 x 50 control: the image covers control pixels 0 ... 39, and lines that start
// outside the extent can still be seen below and right of it.
struct TSpacingCase {
  const char* Name;
  double Min;
  double Max;
  double GratLineDist;
  std::vector<double> Lines;  // the values that get a line, degrees
};

class GraticuleSpacing : public testing::TestWithParam<TSpacingCase> {};

TEST_P(GraticuleSpacing, LinesStandAtTheExpectedRowsAndColumnsOnly) {
  const TSpacingCase& c = GetParam();
  constexpr TImageSize kImage{100, 100};
  constexpr double kMag = 0.4;
  TScene scene(kImage, {60, 50}, kMag);
  CalibrateEquiRect(scene.Calib, kImage, c.Min, c.Max, c.Min, c.Max);
  TBitmap bitmap(60, 50, pf15bit);
  scene.Draw(bitmap.Canvas(), Style(sgLines, c.GratLineDist));

  // The image pixel of a value on the linear map, rounded, then scaled to the control and
  // rounded again: the conversions' two roundings.
  const auto control = [&](double fraction) { return Round(Round(fraction * 100) * kMag); };
  std::set<int32_t> rows, columns;
  for (const double v : c.Lines) {
    const int32_t row = control((c.Max - v) / (c.Max - c.Min));
    const int32_t column = control((v - c.Min) / (c.Max - c.Min));
    if (row >= 0 && row < 50) rows.insert(row);
    if (column >= 0 && column < 60) columns.insert(column);
  }
  // A parallel fills some 40 pixels of its row; a meridian crossing a row adds one.
  EXPECT_EQ(LinesOfColour(bitmap.Canvas(), kGrat, true, 30), rows);
  EXPECT_EQ(LinesOfColour(bitmap.Canvas(), kGrat, false, 30), columns);
}

INSTANTIATE_TEST_SUITE_P(
    Graticule, GraticuleSpacing,
    testing::Values(
        // 0.37 degrees: 0.1 apart, the first below the minimum (Trunc of 403.7 is 403).
        TSpacingCase{"Tenths", 40.37, 40.74, 0.0, {40.3, 40.4, 40.5, 40.6, 40.7}},
        // Trunc goes toward zero: -33.2 is first, -33.3 (below the minimum) has no line.
        TSpacingCase{"NegativeTenths", -33.27, -32.88, 0.0, {-33.2, -33.1, -33.0, -32.9}},
        // 11.8 degrees: whole degrees.
        TSpacingCase{"Degrees", 30.5, 42.3, 0.0,
                     {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}},
        // A set spacing wins over the automatic 0.1.
        TSpacingCase{"QuarterDegrees", 40.37, 41.2, 0.25, {40.25, 40.5, 40.75, 41.0}}),
    [](const testing::TestParamInfo<TSpacingCase>& info) { return info.param.Name; });

// Each model draws its parallels, then its meridians, with the table's number of segments.
struct TSegmentCase {
  TCalibModel Model;
  TSyntheticMap (*Map)();
  int Parallel;
  int Meridian;
};

class GraticuleSegments : public testing::TestWithParam<TSegmentCase> {};

TEST_P(GraticuleSegments, ParallelsThenMeridiansWithTheModelsSegmentCounts) {
  const TSegmentCase& c = GetParam();
  const TSyntheticMap map = c.Map();
  TScene scene({map.Width, map.Height}, {200, 150}, 0.2);
  // A 3 x 3 grid of points, the first three on three rows (three on one row would leave the conic
  // apex search without an angle fit).
  const std::vector<TPoint> grid = GridPixels(map.Width, map.Height, 3, 3);
  std::vector<TPoint> pixels;
  for (const size_t i : {0, 4, 8, 1, 5, 6, 2, 3, 7}) pixels.push_back(grid[i]);
  CalibrateSynthetic(scene.Calib, map, c.Model, pixels);
  TPathRecorder recorder;
  scene.Draw(recorder, Style(sgLines));

  const std::vector<int> counts = recorder.Segments(kGrat);
  ASSERT_GE(counts.size(), 4u);
  bool split = false;  // some p >= 2 parallels of c.Parallel, then >= 2 meridians of c.Meridian
  for (size_t p = 2; p + 2 <= counts.size() && !split; ++p) {
    std::vector<int> expected(p, c.Parallel);
    expected.resize(counts.size(), c.Meridian);
    split = counts == expected;
  }
  EXPECT_TRUE(split) << testing::PrintToString(counts);
  EXPECT_EQ(recorder.Marks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Graticule, GraticuleSegments,
                         testing::Values(TSegmentCase{cmBiquadraticPn, EquirectangularMap, 100, 100},
                                         TSegmentCase{cmConicConformal, ConicMap, 100, 1},
                                         TSegmentCase{cmMillerCylindrical, MillerMap, 100, 100},
                                         TSegmentCase{cmEquiRect, EquirectangularMap, 10, 10},
                                         TSegmentCase{cmUTM, UtmMap, 10, 10}),
                         [](const testing::TestParamInfo<TSegmentCase>& info) {
                           return std::string(CalibModelName(info.param.Model));
                         });

// ---- what each setting draws -------------------------------------------------------------------

struct TShowCase {
  TCalibModel Model;
  int Points;
  TShowGrat Show;
  bool Lines;  // parallels and meridians (10 segments each under these models)
  bool Grid;   // UTM grid lines (one segment each)
  int Marks;
};

class GraticuleShow : public testing::TestWithParam<TShowCase> {};

TEST_P(GraticuleShow, DrawsLinesGridAndMarksAsTheSettingAndModelAsk) {
  const TShowCase& c = GetParam();
  const TSyntheticMap map = c.Model == cmUTM ? UtmMap() : EquirectangularMap();
  TScene scene({map.Width, map.Height}, {200, 150}, 0.2);
  const std::vector<TPoint> pixels = {{100, 80},  {700, 120}, {420, 500},
                                      {150, 450}, {600, 400}, {300, 250}};
  CalibrateSynthetic(scene.Calib, map, c.Model == cmUndefined ? cmEquiRect : c.Model,
                     std::vector<TPoint>(pixels.begin(), pixels.begin() + c.Points));
  if (c.Model == cmUndefined) scene.Calib.SetCalibModel(cmUndefined);
  TPathRecorder recorder;
  scene.Draw(recorder, Style(c.Show));

  int lines = 0, grid = 0;
  for (const int segments : recorder.Segments(kGrat)) {
    lines += segments == 10;
    grid += segments == 1;
  }
  EXPECT_EQ(lines > 0, c.Lines);
  EXPECT_EQ(grid > 0, c.Grid);
  EXPECT_EQ(lines + grid, static_cast<int>(recorder.Segments(kGrat).size()));
  EXPECT_EQ(recorder.Marks(), c.Marks);
}

INSTANTIATE_TEST_SUITE_P(
    Graticule, GraticuleShow,
    testing::Values(TShowCase{cmEquiRect, 3, sgNone, false, false, 0},
                    TShowCase{cmEquiRect, 3, sgPoints, false, false, 3},
                    TShowCase{cmEquiRect, 3, sgLines, true, false, 0},
                    TShowCase{cmEquiRect, 3, sgPointsAndLines, true, false, 3},
                    TShowCase{cmEquiRect, 2, sgPointsAndLines, false, false, 2},
                    TShowCase{cmEquiRect, 3, sgUTMGrid, false, false, 0},
                    TShowCase{cmEquiRect, 3, sgPointsAndUTMGrid, false, false, 0},
                    TShowCase{cmUTM, 3, sgLines, true, false, 0},
                    TShowCase{cmUTM, 3, sgUTMGrid, false, true, 0},
                    TShowCase{cmUTM, 3, sgPointsAndUTMGrid, false, true, 3},
                    TShowCase{cmUTM, 2, sgPointsAndUTMGrid, false, false, 2},
                    TShowCase{cmUndefined, 3, sgPointsAndLines, false, false, 0}));

// ---- calibration marks -------------------------------------------------------------------------

TEST(CalibMark, CrossAndThreeDiamondsAroundTheCentre) {
  TBitmap bitmap(30, 30, pf15bit);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetBrushColor(kGrey);
  canvas.FillRect(0, 0, 30, 30);
  DrawCalibMark(canvas, {15, 15}, kMark);
  struct TPixel {
    int dx, dy;
    TColor Colour;
  };
  const TPixel pixels[] = {
      {0, 0, kMark},      {-8, 0, kMark},    {0, 7, kMark},   // cross
      {8, 0, kMark},      {4, -4, kMark},    {-4, 4, kMark},  // diamond of radius 8
      {9, 0, clWhite},    {0, -9, clWhite},  {-4, -5, clWhite},  // white diamond of radius 9
      {10, 0, kMark},     {-5, 5, kMark},    {0, 10, kMark},  // diamond of radius 10
      {1, 1, kGrey},   {11, 0, kGrey}, {6, 6, kGrey}};
  for (const TPixel& p : pixels) {
    EXPECT_EQ(canvas.Pixel(15 + p.dx, 15 + p.dy), p.Colour) << p.dx << ", " << p.dy;
  }
}

// cmBiquadraticPn draws its lines from 6 points on; with 5 only the marks.
TEST(Graticule, BiquadraticMarksWithoutLinesBelowSixPoints) {
  const TSyntheticMap map = EquirectangularMap();
  // Six points that lie on no common conic, so that the six coefficients are determined.
  const std::vector<TPoint> pixels = {{100, 100}, {700, 100}, {400, 300},
                                      {100, 500}, {700, 500}, {250, 180}};
  for (const int points : {5, 6}) {
    TScene scene({map.Width, map.Height}, {120, 90}, 0.15);
    CalibrateSynthetic(scene.Calib, map, cmBiquadraticPn,
                       std::vector<TPoint>(pixels.begin(), pixels.begin() + points));
    TBitmap bitmap(120, 90, pf15bit);
    scene.Draw(bitmap.Canvas(), Style(sgPointsAndLines));
    const TCanvas& canvas = bitmap.Canvas();
    for (int i = 0; i < points; ++i) {
      const TPoint c = scene.View.MapImageToControl(pixels[i]);
      EXPECT_EQ(canvas.Pixel(c.X, c.Y), kMark) << points << " points, mark " << i;
      EXPECT_EQ(canvas.Pixel(c.X + 9, c.Y), clWhite) << points << " points, mark " << i;
      EXPECT_EQ(canvas.Pixel(c.X + 10, c.Y), kMark) << points << " points, mark " << i;
    }
    if (points == 5) {
      EXPECT_EQ(CountColour(canvas, kGrat), 0);
    } else {
      EXPECT_GT(CountColour(canvas, kGrat), 500);  // a graticule across the 90 x 68 image
    }
  }
}

// ---- cmParabolicIp -----------------------------------------------------------------------------

struct TCalLineSpec {
  TGratLineKind Kind;
  double Value;
  std::vector<TPoint> Points;
};

// Two parallels and two meridians of three points, and a parallel of two points (no curve).
const std::vector<TCalLineSpec>& ParabolicLines() {
  static const std::vector<TCalLineSpec> lines = {
      {gtlParallel, 50.0, {{0, 10}, {50, 20}, {100, 10}}},
      {gtlMeridian, 10.0, {{10, 0}, {15, 25}, {10, 50}}},
      {gtlParallel, 48.0, {{0, 30}, {60, 30}}},
      {gtlParallel, 49.0, {{0, 40}, {40, 35}, {80, 41}}},
      {gtlMeridian, 11.0, {{45, 0}, {47, 30}, {52, 60}}}};
  return lines;
}

void CalibrateParabolic(TGeoCalibration& Calib) {
  Calib.SetCalibModel(cmParabolicIp);
  for (const TCalLineSpec& l : ParabolicLines()) {
    for (const TPoint p : l.Points) Calib.AddCalibPoint(l.Kind, l.Value, p.X, p.Y);
  }
}

// The parabola through three points (u, v): v at u = t.
double Through3(const std::vector<TPoint>& P, bool Parallel, double t) {
  double sum = 0.0;
  for (size_t i = 0; i < 3; ++i) {
    double term = Parallel ? P[i].Y : P[i].X;
    for (size_t j = 0; j < 3; ++j) {
      if (j == i) continue;
      const double ui = Parallel ? P[i].X : P[i].Y;
      const double uj = Parallel ? P[j].X : P[j].Y;
      term *= (t - uj) / (ui - uj);
    }
    sum += term;
  }
  return sum;
}

struct TParabolicView {
  double Mag;
  TPoint TopLeft;
};

class GraticuleParabolic : public testing::TestWithParam<TParabolicView> {};

// Every image pixel step across the control lands on the parabola through the line's points.
TEST_P(GraticuleParabolic, CurvesRunThroughTheCalibrationPointsAcrossTheControl) {
  const TParabolicView v = GetParam();
  TScene scene({100, 100}, {60, 50}, v.Mag, v.TopLeft);
  CalibrateParabolic(scene.Calib);
  TBitmap bitmap(60, 50, pf15bit);
  scene.Draw(bitmap.Canvas(), Style(sgLines));
  const TCanvas& canvas = bitmap.Canvas();

  int checked = 0;
  for (const TCalLineSpec& l : ParabolicLines()) {
    if (l.Points.size() < 3) continue;
    const bool parallel = l.Kind == gtlParallel;
    const int32_t from = parallel ? v.TopLeft.X : v.TopLeft.Y;
    const double end = (parallel ? 60 : 50) / v.Mag + from;
    for (int32_t t = from; t < end; ++t) {
      const double across = Through3(l.Points, parallel, t);
      // Either neighbour of a half, since the fit and this formula round differently there.
      const bool half = std::fabs(across - std::floor(across) - 0.5) < 1e-6;
      bool hit = false;
      for (const double a : half ? std::vector<double>{std::floor(across), std::ceil(across)}
                                 : std::vector<double>{std::nearbyint(across)}) {
        const TPoint image = parallel ? TPoint{t, Round(a)} : TPoint{Round(a), t};
        const TPoint p = scene.View.MapImageToControl(image);
        if (p.X < 0 || p.Y < 0 || p.X >= 60 || p.Y >= 50) {
          hit = true;  // outside the control: nothing to see
          continue;
        }
        hit = hit || canvas.Pixel(p.X, p.Y) == kGrat;
        ++checked;
      }
      EXPECT_TRUE(hit) << (parallel ? "parallel " : "meridian ") << l.Value << " at " << t;
    }
  }
  EXPECT_GT(checked, 40);
}

INSTANTIATE_TEST_SUITE_P(Graticule, GraticuleParabolic,
                         testing::Values(TParabolicView{1.0, {0, 0}},
                                         TParabolicView{2.0, {10, 5}},
                                         TParabolicView{0.5, {-10, 0}}));

// Line after line: the curve, then the line's marks; a line of two points has no curve.
TEST(Graticule, ParabolicDrawsEachCurveBeforeItsMarks) {
  TScene scene({100, 100}, {60, 50}, 1.0);
  CalibrateParabolic(scene.Calib);
  TPathRecorder recorder;
  scene.Draw(recorder, Style(sgPointsAndLines));
  std::string order;  // C: a curve, M: a mark (its white diamond)
  for (const auto& p : recorder.Paths) {
    if (p.Colour == kGrat) order += 'C';
    if (p.Colour == clWhite) order += 'M';
  }
  EXPECT_EQ(order, "CMMM" "CMMM" "MM" "CMMM" "CMMM");
}

// ---- UTM grid ----------------------------------------------------------------------------------

// Zone 32 north, 200 m a pixel on a 115 x 115 image: 23 000 m of northing, from easting 489 200 m
// and northing 5 330 200 m at the top-left corner. Lines of northing G cross image row
// (5 330 200 - G) / 200, lines of easting G column (G - 489 200) / 200.
constexpr double kGridE0 = 489200.0;
constexpr double kGridN0 = 5330200.0;
constexpr double kGridPixel = 200.0;
constexpr TImageSize kGridImage{115, 115};

void CalibrateGrid(TGeoCalibration& Calib) {
  Calib.SetCalibModel(cmUTM);
  Calib.SetUTMZone(32);
  for (const TPoint p : {TPoint{0, 0}, TPoint{115, 0}, TPoint{0, 115}, TPoint{115, 115}}) {
    Calib.AddCalibPoint(kGridN0 - p.Y * kGridPixel, kGridE0 + p.X * kGridPixel, 32, hemiNorth,
                        p.X, p.Y);
  }
}

struct TGridCase {
  const char* Name;
  double UTMGridDist;
  std::vector<int32_t> ImageRows;     // rows of the grid lines, map image pixels
  std::vector<int32_t> ImageColumns;  // columns
};

class UTMGrid : public testing::TestWithParam<TGridCase> {};

// The view shows image pixels 70 ... 129 x 80 ... 129 at magnification 1: the image ends at control
// column 45 and row 35, and the grid ends with it.
TEST_P(UTMGrid, LinesAtTheSpacingClippedToTheImage) {
  const TGridCase& c = GetParam();
  const TPoint topLeft{70, 80};
  TScene scene(kGridImage, {60, 50}, 1.0, topLeft);
  CalibrateGrid(scene.Calib);
  TBitmap bitmap(60, 50, pf15bit);
  scene.Draw(bitmap.Canvas(), Style(sgUTMGrid, 0.0, c.UTMGridDist));
  const TCanvas& canvas = bitmap.Canvas();

  std::set<int32_t> rows, columns;
  for (const int32_t r : c.ImageRows) rows.insert(r - topLeft.Y);
  for (const int32_t k : c.ImageColumns) columns.insert(k - topLeft.X);
  EXPECT_EQ(LinesOfColour(canvas, kGrat, true, 20), rows);
  EXPECT_EQ(LinesOfColour(canvas, kGrat, false, 20), columns);
  // Each line runs to the image's last pixel and no further.
  for (const int32_t r : rows) {
    EXPECT_EQ(canvas.Pixel(44, r), kGrat) << "row " << r;
    EXPECT_EQ(canvas.Pixel(45, r), kBackground) << "row " << r;
  }
  for (const int32_t k : columns) {
    EXPECT_EQ(canvas.Pixel(k, 34), kGrat) << "column " << k;
    EXPECT_EQ(canvas.Pixel(k, 35), kBackground) << "column " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Graticule, UTMGrid,
    testing::Values(
        // 23 000 m / 10 = 2300, a nice 2000: northings 5 308 000 ... 5 330 000 and eastings
        // 490 000 ... 512 000, of which the view shows the last few.
        TGridCase{"Automatic2000", 0.0, {81, 91, 101, 111}, {74, 84, 94, 104, 114}},
        TGridCase{"Set5000", 5000.0, {101}, {79, 104}}),
    [](const testing::TestParamInfo<TGridCase>& info) { return info.param.Name; });

// ---- views that draw nothing -------------------------------------------------------------------

struct TNothingCase {
  const char* Name;
  TCalibModel Model;
  TImageSize Control;   // of the viewport; the canvas is always 60 x 50
  TImageSize MapImage;  // handed to DrawGraticule
  bool OnePosition;     // all calibration points at one position: an extent of 0
  TGraticuleStyle Style;
};

class GraticuleNothing : public testing::TestWithParam<TNothingCase> {};

TEST_P(GraticuleNothing, LeavesTheCanvasUntouched) {
  const TNothingCase& c = GetParam();
  TScene scene(kGridImage, c.Control, 0.4);
  if (c.Model == cmUTM) {
    CalibrateGrid(scene.Calib);
  } else if (c.OnePosition) {
    scene.Calib.SetCalibModel(cmEquiRect);
    for (const TPoint p : {TPoint{0, 0}, TPoint{100, 0}, TPoint{0, 100}}) {
      scene.Calib.AddCalibPoint(40.0, 10.0, p.X, p.Y);
    }
  } else {
    CalibrateEquiRect(scene.Calib, kGridImage, 40.37, 40.74, 10.37, 10.74);
    scene.Calib.SetCalibModel(c.Model);
  }
  TBitmap bitmap(60, 50, pf15bit);
  DrawGraticule(bitmap.Canvas(), scene.Calib, scene.View, c.MapImage, c.Style);
  EXPECT_EQ(CountColour(bitmap.Canvas(), kBackground), 60 * 50);
}

INSTANTIATE_TEST_SUITE_P(
    Graticule, GraticuleNothing,
    testing::Values(
        TNothingCase{"NoControl", cmEquiRect, {0, 0}, kGridImage, false, Style(sgPointsAndLines)},
        TNothingCase{"NoImage", cmEquiRect, {60, 50}, {0, 0}, false, Style(sgPointsAndLines)},
        TNothingCase{"Undefined", cmUndefined, {60, 50}, kGridImage, false,
                     Style(sgPointsAndLines)},
        // The automatic spacing of an extent of 0 would be searched for ever.
        TNothingCase{"ZeroExtent", cmEquiRect, {60, 50}, kGridImage, true, Style(sgLines)},
        // Lines far closer than a pixel: a bounded family is left out.
        TNothingCase{"DenseGraticule", cmEquiRect, {60, 50}, kGridImage, false,
                     Style(sgLines, 1e-9)},
        TNothingCase{"DenseUTMGrid", cmUTM, {60, 50}, kGridImage, false,
                     Style(sgUTMGrid, 0.0, 1e-6)}),
    [](const testing::TestParamInfo<TNothingCase>& info) { return info.param.Name; });

// ---- a picture to look at ----------------------------------------------------------------------

// A UTM map turned 10 degrees against its grid, shown at 0.6 with a margin: the latitude and
// longitude graticule in green, the UTM grid in blue clipped to the image, the marks in red.
TEST(Graticule, PictureOfARotatedUTMMap) {
  constexpr TImageSize kImage{400, 300};
  const TPoint topLeft{-40, -30};
  TScene scene(kImage, {300, 200}, 0.6, topLeft);
  scene.Calib.SetCalibModel(cmUTM);
  scene.Calib.SetUTMZone(32);
  const double a = 10.0 * kRad;
  const std::vector<TPoint> pixels = {{30, 30}, {370, 40}, {200, 150}, {40, 270}, {360, 260}};
  for (const TPoint p : pixels) {
    const double e = 480000.0 + 100.0 * (p.X * std::cos(a) + p.Y * std::sin(a));
    const double n = 5330000.0 - 100.0 * (p.Y * std::cos(a) - p.X * std::sin(a));
    scene.Calib.AddCalibPoint(n, e, 32, hemiNorth, p.X, p.Y);
  }
  TBitmap bitmap(300, 200, pf15bit);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetBrushColor(kGrey);
  canvas.FillRect(0, 0, 300, 200);
  const TPoint imageTL = scene.View.MapImageToControl({0, 0});
  const TPoint imageBR = scene.View.MapImageToControl({kImage.Width, kImage.Height});
  canvas.SetBrushColor(0xD0F0FF);  // a pale map image
  canvas.FillRect(imageTL.X, imageTL.Y, imageBR.X, imageBR.Y);
  TGraticuleStyle lines = Style(sgLines);
  lines.ColorGraticule = kGreen;
  scene.Draw(canvas, lines);
  scene.Draw(canvas, Style(sgPointsAndUTMGrid));

  const QString file = QDir(QCoreApplication::applicationDirPath()).filePath("graticule_utm.png");
  EXPECT_TRUE(bitmap.Image().save(file));
  std::cout << "picture: " << file.toStdString() << "\n";

  // The grid stays on the image; the graticule, turned against it, is there too. The clipping box
  // ends on the image's right and bottom edges, one pixel past its last column and row, and a
  // slanted line rounded to pixels may touch that pixel.
  std::vector<TPoint> gridOutside;
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      const bool inside = x >= imageTL.X && x <= imageBR.X && y >= imageTL.Y && y <= imageBR.Y;
      if (!inside && canvas.Pixel(x, y) == kGrat) gridOutside.push_back({x, y});
    }
  }
  EXPECT_TRUE(gridOutside.empty()) << testing::PrintToString(gridOutside);
  EXPECT_GT(CountColour(canvas, kGrat), 1000);
  EXPECT_GT(CountColour(canvas, kGreen), 500);
  for (const TPoint p : pixels) {
    const TPoint c = scene.View.MapImageToControl(p);
    EXPECT_EQ(canvas.Pixel(c.X, c.Y), kMark);
  }
}

}  // namespace
