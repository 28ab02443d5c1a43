// The map control's state: construction defaults, property setters (clamping, ignoring, which
// repaint), the view operations as the control repaints them, Clear, the map image's size as the
// calibration sees it, and the first picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "counting_map.h"
#include "failing_allocation.h"
#include "raises.h"

namespace {

// The counting control with an image of a given size and its screen pixels.
class TMapOfTest : public TCountingMap {
 public:
  // Takes a white map image of the given size.
  void SetImageSize(int32_t w, int32_t h) { SetMapBitmap(TBitmap(w, h)); }
  TColor ScreenPixel(int32_t x, int32_t y) const { return FrontBuffer().Canvas().Pixel(x, y); }
};

// Three points of an equirectangular map of 1000 x 1000 pixels from (0, 0) to (-10, 10) degrees.
void CalibrateEquiRect(TGeoMap& map) {
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(0.0, 0.0, 0, 0);
  map.AddCalibPoint(0.0, 10.0, 1000, 0);
  map.AddCalibPoint(-10.0, 0.0, 0, 1000);
}

TEST(GeoMapState, ConstructionDefaults) {
  TMapOfTest map;
  EXPECT_EQ(map.width(), 500);
  EXPECT_EQ(map.height(), 400);
  EXPECT_EQ(map.Magnification(), 1.0);
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(map.CalibModel(), cmUndefined);
  EXPECT_EQ(map.NumLandMarks(), 0);
  EXPECT_EQ(map.LandMarks().Capacity(), 1000);
  EXPECT_EQ(std::bit_cast<uint64_t>(map.CacheMagLimit()), 0x3FE5555555555555u);
  EXPECT_TRUE(map.ConfinePanToMapImage());
  EXPECT_TRUE(map.AntiAlias());
  EXPECT_TRUE(map.AllowPan());
  EXPECT_EQ(map.MouseAction(), maPan);
  EXPECT_EQ(map.EmptyMsg(), "GeoMap: empty");
  EXPECT_EQ(map.ColorBackGnd(), 0x00C0C0C0u);
  EXPECT_EQ(map.ColorGraticule(), 0x00FF0000u);
  EXPECT_EQ(map.ColorCalibPoints(), 0x000000FFu);
  EXPECT_EQ(map.ColorFrame(), 0x00000000u);
  EXPECT_EQ(map.FrameStyle(), fsSimple);
  EXPECT_EQ(map.ShowGraticule(), sgNone);
  EXPECT_EQ(map.LMRandomDisplayThreshold(), 20000);
  EXPECT_EQ(map.UTMZone(), 0);
  EXPECT_EQ(map.UTMHemisphere(), hemiNorth);
  EXPECT_EQ(map.CalibData().Ellipsoid, gelWGS84);
  EXPECT_EQ(map.MapImgWidth(), 0);
  EXPECT_EQ(map.MapBitmap().PixelFormat(), pfDevice);
  EXPECT_EQ(map.LandMarkDefault(), map.LandMarks().LandMarkDefault());
  EXPECT_EQ(map.LandMarkDefault().SymbolProps.Kind, lmCross);
  map.ZoomHistory(-1);  // the history holds the initial view only
  EXPECT_EQ(map.Draws, 0);
  map.SetTopLeft({4, 4});
  map.ZoomHistory(0);
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));
}

TEST(GeoMapState, OutOfRangeValuesAreClampedOrIgnored) {
  TMapOfTest map;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::function<void()> Set;
    std::function<double()> Get;
    double Expected;
  } cases[] = {
      {[&] { map.SetGratLineDist(-5); }, [&] { return map.GratLineDist(); }, 0.0},
      {[&] { map.SetGratLineDist(75); }, [&] { return map.GratLineDist(); }, 60.0},
      {[&] { map.SetGratLineDist(nan); }, [&] { return map.GratLineDist(); }, 0.0},
      {[&] { map.SetUTMGridDist(-1); }, [&] { return map.UTMGridDist(); }, 0.0},
      {[&] { map.SetUTMGridDist(20000000); }, [&] { return map.UTMGridDist(); }, 1e7},
      {[&] { map.SetCacheMagLimit(0.9); }, [&] { return map.CacheMagLimit(); }, 2.0 / 3.0},
      {[&] { map.SetCacheMagLimit(-1); }, [&] { return map.CacheMagLimit(); }, 0.0},
      {[&] { map.SetCacheMagLimit(nan); }, [&] { return map.CacheMagLimit(); }, 0.0},
      {[&] { map.SetUTMZone(60); }, [&] { return map.UTMZone(); }, 60.0},
      {[&] { map.SetUTMZone(0); }, [&] { return map.UTMZone(); }, 60.0},
      {[&] { map.SetUTMZone(61); }, [&] { return map.UTMZone(); }, 60.0},
      {[&] { map.SetLMRandomDisplayThreshold(1000); },
       [&] { return map.LMRandomDisplayThreshold(); }, 20000.0},
      {[&] { map.SetLMRandomDisplayThreshold(1001); },
       [&] { return map.LMRandomDisplayThreshold(); }, 1001.0},
      {[&] { map.SetMagnification(0.0); }, [&] { return map.Magnification(); }, 1.0},
      {[&] { map.SetMagnification(nan); }, [&] { return map.Magnification(); }, 1.0},
      // one map image pixel covers the 500 x 400 control
      {[&] { map.SetMagnification(1e9); }, [&] { return map.Magnification(); }, 500.0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    cases[i].Set();
    EXPECT_EQ(cases[i].Get(), cases[i].Expected) << "case " << i;
  }
}

TEST(GeoMapState, AllowPanFollowsMouseAction) {
  TMapOfTest map;
  map.SetAllowPan(false);
  EXPECT_EQ(map.MouseAction(), maNone);
  map.SetMouseAction(maZoom);
  EXPECT_FALSE(map.AllowPan());
  map.SetAllowPan(true);
  EXPECT_EQ(map.MouseAction(), maPan);
  map.SetUTMHemisphere(hemiSouth);
  EXPECT_TRUE(map.CalibData().UTMSouth);
  EXPECT_EQ(map.Draws, 0);
}

TEST(GeoMapState, WhichSettersRepaint) {
  // Each setter is called twice with the same value; the draws of each call.
  TMapOfTest map;
  map.resize(50, 40);
  const struct {
    const char* Name;
    std::function<void()> Set;
    int FirstDraws, SecondDraws;
  } cases[] = {
      {"FrameStyle", [&] { map.SetFrameStyle(fsRaised); }, 1, 0},
      {"ShowGraticule", [&] { map.SetShowGraticule(sgLines); }, 1, 0},
      {"ColorBackGnd", [&] { map.SetColorBackGnd(0x123456); }, 1, 1},
      {"ColorGraticule", [&] { map.SetColorGraticule(0x123456); }, 1, 1},
      {"ColorCalibPoints", [&] { map.SetColorCalibPoints(0x123456); }, 1, 1},
      {"ColorFrame", [&] { map.SetColorFrame(0x123456); }, 1, 1},
      {"AntiAlias", [&] { map.SetAntiAlias(false); }, 1, 1},
      {"EmptyMsg", [&] { map.SetEmptyMsg("none"); }, 1, 1},
      {"GratLineDist", [&] { map.SetGratLineDist(2); }, 1, 1},
      {"UTMGridDist", [&] { map.SetUTMGridDist(500); }, 1, 1},
      {"LMRandomDisplayThreshold", [&] { map.SetLMRandomDisplayThreshold(5000); }, 1, 0},
      {"TopLeft",
       [&] {
         map.SetTopLeft({3, 4});
       },
       1, 1},
      {"Magnification", [&] { map.SetMagnification(2); }, 1, 1},
      {"CacheMagLimit at magnification 2", [&] { map.SetCacheMagLimit(0.5); }, 0, 0},
      {"CalibModel", [&] { map.SetCalibModel(cmEquiRect); }, 1, 1},
      {"ConfinePanToMapImage", [&] { map.SetConfinePanToMapImage(true); }, 0, 0},
      {"UTMZone", [&] { map.SetUTMZone(33); }, 0, 0},
      {"Caption", [&] { map.SetCaption("x"); }, 0, 0},
      {"CalibData", [&] { map.SetCalibData(TCalibData{}); }, 0, 0},
  };
  for (const auto& c : cases) {
    map.Draws = 0;
    c.Set();
    EXPECT_EQ(map.Draws, c.FirstDraws) << c.Name;
    map.Draws = 0;
    c.Set();
    EXPECT_EQ(map.Draws, c.SecondDraws) << c.Name;
  }
  map.SetMagnification(0.5);
  map.Draws = 0;
  map.SetCacheMagLimit(0.25);
  EXPECT_EQ(map.Draws, 1) << "CacheMagLimit below 2/3";
}

TEST(GeoMapState, SuppressPaintDefersToOneDraw) {
  TMapOfTest map;
  map.resize(50, 40);
  map.SetSuppressPaint(true);
  map.SetColorBackGnd(0x00FF00);
  map.SetTopLeft({1, 1});
  map.SetSuppressPaint(true);
  EXPECT_EQ(map.Draws, 0);
  EXPECT_EQ(map.ColorBackGnd(), 0x00FF00u);
  map.SetSuppressPaint(false);
  EXPECT_EQ(map.Draws, 1);
  map.SetSuppressPaint(false);
  EXPECT_EQ(map.Draws, 1);
}

TEST(GeoMapState, ZoomHistoryRepaintsOnlyWhenItRestoresAView) {
  TMapOfTest map;
  map.SetTopLeft({5, 6});
  map.SetMagnification(2);
  map.ClearZoomHistory();  // holds (5, 6) x 2 only
  map.SetTopLeft({0, 0});
  map.SetMagnification(1);
  map.Draws = 0;
  for (const int32_t index : {1, -16, -1}) map.ZoomHistory(index);
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(map.Draws, 0);
  map.ZoomHistory(0);
  EXPECT_EQ(map.TopLeft(), (TPoint{5, 6}));
  EXPECT_EQ(map.Magnification(), 2.0);
  EXPECT_EQ(map.Draws, 1);
}

TEST(GeoMapState, PanConfinesTheViewAndZoomFitPageFitsTheImage) {
  TMapOfTest map;
  map.SetImageSize(1000, 800);
  map.SetTopLeft({900, -5});
  map.PanMapToFillWindow();
  EXPECT_EQ(map.TopLeft(), (TPoint{500, 0}));
  map.SetTopLeft({-40, 900});
  map.SetMagnification(0.25);  // the view (2000 x 1600) is larger than the image
  map.PanMapToFillWindow();
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));

  map.SetTopLeft({7, 7});
  map.Draws = 0;
  map.ZoomFitPage();
  EXPECT_EQ(map.Magnification(), 0.5);
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(map.Draws, 1);

  map.resize(250, 100);  // the control's new size counts at once
  map.ZoomFitPage();
  EXPECT_EQ(map.Magnification(), 0.125);

  map.Clear();  // no image any more
  map.SetTopLeft({7, 7});
  map.Draws = 0;
  map.ZoomFitPage();
  EXPECT_EQ(map.Magnification(), 0.125);
  EXPECT_EQ(map.TopLeft(), (TPoint{7, 7}));
  EXPECT_EQ(map.Draws, 0);
}

// The control's size has one home, the widget: every view operation reads it there, also on a
// control that never composed a picture (hidden, painting held back) or was resized meanwhile.
TEST(GeoMapState, ViewOperationsReadTheControlSizeWhereItLives) {
  const struct {
    TImageSize Control;
    TPoint Confined;
  } cases[] = {{{500, 400}, {500, 600}}, {{100, 200}, {900, 800}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control.Width);
    TMapOfTest confined, filled;
    for (TMapOfTest* map : {&confined, &filled}) {
      map->SetSuppressPaint(true);
      map->SetImageSize(1000, 1000);
      map->resize(c.Control.Width, c.Control.Height);
      map->SetTopLeft({900, 900});
    }
    EXPECT_EQ(confined.Viewport().ControlSize(), c.Control);
    confined.SetConfinePanToMapImage(true);
    filled.PanMapToFillWindow();
    EXPECT_EQ(confined.TopLeft(), c.Confined);
    EXPECT_EQ(filled.TopLeft(), c.Confined);
  }
}

TEST(GeoMapState, ClearEmptiesCalibrationAndImageButKeepsTheBitmap) {
  TMapOfTest map;
  map.setObjectName("GeoMap1");
  map.SetImageSize(30, 20);
  EXPECT_EQ(map.MapImgFile(), "$unknown$");
  EXPECT_EQ(map.MapImgWidth(), 30);
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(1.0, 2.0, 3, 4);
  map.SetCaption("Alps");
  map.Draws = 0;
  map.Clear();
  EXPECT_EQ(map.Draws, 2);
  EXPECT_EQ(map.CalibModel(), cmUndefined);
  EXPECT_EQ(map.CalibData().NumCalQuads, 0);
  EXPECT_EQ(map.Caption(), "");
  EXPECT_EQ(map.MapImgFile(), "");
  EXPECT_EQ(map.MapImgWidth(), 0);
  EXPECT_EQ(map.MapBitmap().Width(), 30);
  EXPECT_TRUE(Raises<EKVLGeoMapError>(
      [&] { map.AddCalibPoint(gtlParallel, 1.0, 2, 3); },
      "Component \"GeoMap1\": current calibration model does not support this version of "
      "AddCalibPoint"));
}

TEST(GeoMapState, LastClickPositionIsTheImagePixelOfAPress) {
  TMapOfTest map;
  map.SetImageSize(1000, 1000);
  map.SetMagnification(0.5);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(250, 200), QPointF(250, 200),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&map, &press);
  EXPECT_EQ(map.LastClickPosX(), 500);
  EXPECT_EQ(map.LastClickPosY(), 400);
  EXPECT_EQ(map.LastClickLatitude(), 0.0);  // not calibrated
  CalibrateEquiRect(map);
  EXPECT_NEAR(map.LastClickLatitude(), -4.0, 1e-12);
  EXPECT_NEAR(map.LastClickLongitude(), 5.0, 1e-12);
}

TEST(GeoMapState, CalibrationSeesTheSizeOfANewMapImage) {
  TMapOfTest map;
  map.SetImageSize(1000, 1000);
  CalibrateEquiRect(map);
  EXPECT_NEAR(map.CalibData().Corners[gcoBottomRight].Latit, -10.0, 1e-9);
  map.SetImageSize(500, 200);
  map.CalcExtentsAndResolution();
  const TCalibData& d = map.CalibData();
  EXPECT_NEAR(d.Corners[gcoBottomRight].Latit, -2.0, 1e-9);
  EXPECT_NEAR(d.Corners[gcoBottomRight].Longit, 5.0, 1e-9);
  EXPECT_NEAR(d.Corners[gcoTopRight].Longit, 5.0, 1e-9);
  EXPECT_GT(d.Resolution, 0.0);
}

TEST(GeoMapState, PictureBeyondThePixelLimitIsRefused) {
  TMapOfTest map;
  map.setObjectName("GeoMap1");
  map.SetImageSize(20, 10);
  EXPECT_TRUE(Raises<EKVLGeoMapError>(
      [&] { map.SetImageSize(2001, 1500); },
      "Component \"GeoMap1\": Cannot use map image, maximum of 3000000 pixels exceeded (size "
      "of map is 2001 x 1500)"));
  EXPECT_EQ(map.MapImgWidth(), 20);
  EXPECT_EQ(map.MapBitmap().Width(), 20);
}

TEST(GeoMapState, InsufficientMemoryWhenTheLandmarkStorageCannotBeHad) {
  std::unique_ptr<TGeoMap> map;
  {
    const TFailingAllocations refuse(64 * 1024);  // the storage of 1000 landmarks is larger
    EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { map = std::make_unique<TGeoMap>(); },
                                        "Component \"\": insufficient memory"));
  }
  EXPECT_EQ(map, nullptr);
}

// Channels of two colours differ by less than the 15-bit quantisation step.
bool Near(TColor a, TColor b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
  }
  return true;
}

TEST(GeoMapPaint, EmptyMapShowsBackgroundMessageAndBlackFrame) {
  TMapOfTest map;
  map.resize(50, 40);
  map.SetColorFrame(0x0000FF);  // the message colour; the plain frame stays black
  EXPECT_EQ(map.ScreenPixel(0, 0), 0x000000u);
  EXPECT_EQ(map.ScreenPixel(49, 39), 0x000000u);
  EXPECT_TRUE(Near(map.ScreenPixel(45, 35), 0xC0C0C0));
  int messagePixels = 0;
  for (int y = 10; y < 30; ++y) {
    for (int x = 10; x < 49; ++x) messagePixels += Near(map.ScreenPixel(x, y), 0x0000FF);
  }
  EXPECT_GT(messagePixels, 5);
  for (int y = 1; y < 10; ++y) EXPECT_TRUE(Near(map.ScreenPixel(5, y), 0xC0C0C0));
}

}  // namespace
