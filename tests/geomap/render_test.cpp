// The control's picture as a whole: the image cache and when it is rebuilt, the map image from
// the cache or the full bitmap, the drawing order around the two render events, the landmark pass
// with its random thinning and the highlighted landmark, and views that make no sense.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "KVL_geomap.h"
#include "KVL_random.h"
#include "TBitmap.h"

namespace {

// Colours that RGB555 keeps exactly (each channel 0x00, 0x84 or 0xFF).
constexpr TColor kImageColour = 0x000084;
constexpr TColor kDot = 0x00FF00;

// A colour as the control shows it: through its 15-bit work bitmap.
TColor Shown(TColor Colour) {
  TBitmap pixel(1, 1, pf15bit);
  pixel.Canvas().SetPixel(0, 0, Colour);
  return pixel.Canvas().Pixel(0, 0);
}

// A map control of 60 x 50 pixels showing a one-coloured map image of Width x Height, calibrated
// as an equirectangular map from (0, 0) at the top-left pixel to (-Height/100, Width/100) degrees.
struct TSmallMap {
  TGeoMap Map;
  explicit TSmallMap(int32_t Width = 200, int32_t Height = 100) {
    Map.resize(60, 50);
    Map.show();  // a hidden control keeps its last picture
    TBitmap image(Width, Height);
    image.Canvas().SetBrushColor(kImageColour);
    image.Canvas().FillRect(0, 0, Width, Height);
    Map.SetMapBitmap(image);
    Map.SetCalibModel(cmEquiRect);
    Map.AddCalibPoint(0.0, 0.0, 0, 0);
    Map.AddCalibPoint(0.0, Width / 100.0, Width, 0);
    Map.AddCalibPoint(-Height / 100.0, 0.0, 0, Height);
  }
  TColor Pixel(int32_t x, int32_t y) const { return Map.FrontBuffer().Canvas().Pixel(x, y); }
};

// Showing a control shows its current map, whatever was set while it was hidden: on the front
// buffer and on the screen.
TEST(Render, ShowingTheControlShowsItsCurrentMap) {
  constexpr TColor kFirst = 0x000084;
  constexpr TColor kSecond = 0x840000;
  const auto setImage = [](TGeoMap& Map, TColor Colour) {
    TBitmap picture(40, 30);
    picture.Canvas().SetBrushColor(Colour);
    picture.Canvas().FillRect(0, 0, 40, 30);
    Map.SetMapBitmap(picture);
  };
  const struct {
    const char* Order;
    std::function<void(TGeoMap& Map, QWidget& Window)> Run;
  } cases[] = {
      {"set, then show",
       [&](TGeoMap& Map, QWidget&) {
         setImage(Map, kSecond);
         Map.show();
       }},
      {"show, then set",
       [&](TGeoMap& Map, QWidget&) {
         Map.show();
         setImage(Map, kSecond);
       }},
      {"hide, set, show",
       [&](TGeoMap& Map, QWidget&) {
         Map.show();
         setImage(Map, kFirst);
         Map.hide();
         setImage(Map, kSecond);
         Map.show();
       }},
      {"child of a window shown later",
       [&](TGeoMap& Map, QWidget& Window) {
         Map.setParent(&Window);
         setImage(Map, kSecond);
         Window.show();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Order);
    QWidget window;
    window.resize(100, 80);
    TGeoMap map;  // goes before the window it may be a child of
    map.resize(60, 50);
    c.Run(map, window);
    QApplication::processEvents();
    ASSERT_TRUE(map.isVisible());
    EXPECT_EQ(map.FrontBuffer().Canvas().Pixel(30, 25), kSecond);
    const QRgb screen = map.grab().toImage().pixel(30, 25);
    EXPECT_EQ(TColor(qRed(screen)) | TColor(qGreen(screen)) << 8 | TColor(qBlue(screen)) << 16,
              kSecond);
  }
}

TEST(Render, ImageCacheIsBuiltOnlyBelowTheLimitAndWhenStale) {
  TSmallMap s;
  const TMapRenderer& r = s.Map.Renderer();
  EXPECT_EQ(r.CacheBuilds(), 0);  // magnification 1
  s.Map.SetMagnification(0.5);
  EXPECT_EQ(r.CacheBuilds(), 1);
  EXPECT_EQ(r.CacheMag(), 0.5);
  s.Map.Paint();
  EXPECT_EQ(r.CacheBuilds(), 1);  // same settings: no rebuild
  s.Map.SetAntiAlias(false);
  EXPECT_EQ(r.CacheBuilds(), 2);
  s.Map.SetMagnification(2.0 / 3.0);  // equal to the limit: scaled from the full bitmap
  EXPECT_EQ(r.CacheBuilds(), 2);
  EXPECT_EQ(r.CacheMag(), 0.5);
  EXPECT_EQ(s.Pixel(20, 20), kImageColour);
  s.Map.SetMagnification(0.5);  // back to the valid cache
  EXPECT_EQ(r.CacheBuilds(), 2);
  s.Map.SetMapBitmap(TBitmap(30, 30));  // a new image makes the cache stale
  EXPECT_EQ(r.CacheBuilds(), 3);
  s.Map.SetCacheMagLimit(0.25);
  s.Map.SetMapBitmap(TBitmap(30, 30));
  EXPECT_EQ(r.CacheMag(), 0.0);  // stale, and not rebuilt at or above the limit
  EXPECT_EQ(r.CacheBuilds(), 3);
}

TEST(Render, ImageFromCacheAndFromBitmapKeepTheBackgroundBeyondTheImage) {
  for (const double mag : {1.0, 0.5}) {  // full bitmap, then the cache
    TSmallMap s(40, 30);
    s.Map.SetMagnification(mag);
    s.Map.SetTopLeft({-10, -10});
    SCOPED_TRACE(mag);
    const int32_t edge = static_cast<int32_t>(10 * mag);  // the image's first control pixel
    EXPECT_EQ(s.Pixel(edge + 2, edge + 2), kImageColour);
    EXPECT_EQ(s.Pixel(edge - 2, edge + 2), Shown(s.Map.ColorBackGnd()));
    const int32_t far = static_cast<int32_t>(50 * mag) + 2;  // past the image's right edge
    if (far < 58) {
      EXPECT_EQ(s.Pixel(far, edge + 2), Shown(s.Map.ColorBackGnd()));
    }
  }
}

TEST(Render, OneToOneViewCopiesThePixelsThatScalingWouldGive) {
  TBitmap image(90, 70);
  for (int32_t y = 0; y < 70; ++y) {
    for (int32_t x = 0; x < 90; ++x) image.Canvas().SetPixel(x, y, TColor(x * 2851 + y * 7919));
  }
  for (const bool antiAlias : {true, false}) {
    TGeoMap map;
    map.resize(60, 50);
    map.show();
    map.SetAntiAlias(antiAlias);
    map.SetMapBitmap(image);
    map.SetTopLeft({-3, 7});
    TBitmap scaled(60, 50, pf15bit);
    scaled.Canvas().SetBrushColor(map.ColorBackGnd());
    scaled.Canvas().FillRect(0, 0, 60, 50);
    scaled.Canvas().StretchRect(0, 0, 60, 50, image.Canvas(), -3, 7, 60, 50,
                                antiAlias ? smHalftone : smColorOnColor);
    for (int32_t y = 1; y < 49; ++y) {  // inside the frame
      for (int32_t x = 1; x < 59; ++x) {
        ASSERT_EQ(map.FrontBuffer().Canvas().Pixel(x, y), scaled.Canvas().Pixel(x, y))
            << x << "," << y << " anti-alias " << antiAlias;
      }
    }
  }
}

TEST(Render, EventsSeeWhatWasDrawnBeforeThemAndAreDrawnOver) {
  TSmallMap s;
  s.Map.SetGratLineDist(0.1);  // 10 pixels apart
  s.Map.SetShowGraticule(sgLines);
  s.Map.AddLandMark(-0.25, 0.25, 0.0);
  s.Map.SetHighLightLandMark(1);
  std::vector<std::string> order;
  s.Map.OnBeforeRenderData = [&](TGeoMap* Sender, TCanvas& Canvas) {
    EXPECT_EQ(Sender, &s.Map);
    EXPECT_EQ(Canvas.Pixel(15, 15), kImageColour);  // the image is there
    EXPECT_EQ(Canvas.Pixel(20, 15), kImageColour);  // the graticule is not yet
    Canvas.SetPixel(5, 5, kDot);
    order.push_back("before");
  };
  s.Map.OnDrawLandmark = [&](TGeoMap*, bool&, TCanvas&, TPoint P, const TLandMark&) {
    EXPECT_EQ(P, (TPoint{25, 25}));
    order.push_back("landmark");
  };
  s.Map.OnDataRendered = [&](TGeoMap*, TCanvas& Canvas) {
    EXPECT_EQ(Canvas.Pixel(20, 15), s.Map.ColorGraticule());  // now the graticule is
    Canvas.SetBrushColor(0);
    Canvas.FillRect(20, 20, 31, 31);  // over the landmark: the highlight comes on top
    Canvas.SetPixel(0, 10, kDot);     // the frame comes on top
    order.push_back("rendered");
  };
  order.clear();
  s.Map.Paint();
  EXPECT_EQ(order, (std::vector<std::string>{"before", "landmark", "rendered", "landmark"}));
  EXPECT_EQ(s.Pixel(5, 5), kDot);
  EXPECT_EQ(s.Pixel(0, 10), 0u);                 // the black frame
  EXPECT_EQ(s.Pixel(25, 25), Shown(0x00FF0000));  // the highlight's blue cross
}

TEST(Render, EmptyMapRaisesNoEventAndDrawsNoLandmark) {
  TGeoMap map;
  map.resize(60, 50);
  int events = 0;
  map.OnBeforeRenderData = [&](TGeoMap*, TCanvas&) { ++events; };
  map.OnDataRendered = [&](TGeoMap*, TCanvas&) { ++events; };
  map.OnDrawLandmark = [&](TGeoMap*, bool&, TCanvas&, TPoint, const TLandMark&) { ++events; };
  map.AddLandMark(0, 0, 0);
  map.Paint();
  EXPECT_EQ(events, 0);
}

TEST(Render, ViewsThatMakeNoSenseDrawWithoutCrashing) {
  TSmallMap s;
  const int32_t big = std::numeric_limits<int32_t>::max();
  const TPoint views[] = {{big, big}, {-big, -big}, {big, -big}};
  for (const TPoint tl : views) {
    for (const double mag : {TGeoMap::kMinMagnification, 0.5, TGeoMap::kMaxMagnification}) {
      s.Map.SetMagnification(mag);
      s.Map.SetTopLeft(tl);
      EXPECT_EQ(s.Pixel(30, 25), Shown(s.Map.ColorBackGnd())) << tl.X << " " << mag;
    }
  }
  s.Map.resize(0, 0);
  s.Map.Paint();
  s.Map.resize(1, 1);
  s.Map.SetShowGraticule(sgPointsAndLines);
  s.Map.Paint();
  EXPECT_EQ(s.Map.FrontBuffer().Width(), 1);
}

// At the largest magnification the control still shows the map: its centre shows the image pixel
// that ControlToMapImage names there, on a square-ish control, on a long narrow one, and on one
// made smaller after zooming in.
TEST(Render, LargestMagnificationShowsTheImagePixelUnderTheCentre) {
  constexpr int32_t kSide = 16;
  // Every pixel of the image its own colour, kept apart by the 15-bit work bitmaps.
  const auto colourOf = [](TPoint P) { return TColor(P.X << 4 | P.Y << 12 | 0x840000); };
  TBitmap image(kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) image.Canvas().SetPixel(x, y, colourOf({x, y}));
  }
  const struct {
    TImageSize Zoomed, Shown;  // the control's size when zooming in, and afterwards
  } cases[] = {{{50, 40}, {50, 40}}, {{300, 100}, {300, 100}}, {{500, 400}, {90, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Zoomed.Width) + " then " + std::to_string(c.Shown.Width));
    TGeoMap map;
    map.resize(c.Zoomed.Width, c.Zoomed.Height);
    map.show();
    map.SetMapBitmap(image);
    map.SetTopLeft({5, 9});
    map.SetMagnification(TGeoMap::kMaxMagnification);
    map.resize(c.Shown.Width, c.Shown.Height);
    map.Paint();
    const TPoint centre{c.Shown.Width / 2, c.Shown.Height / 2};
    const TPoint pixel = map.ControlToMapImage(centre);
    EXPECT_EQ(map.FrontBuffer().Canvas().Pixel(centre.X, centre.Y), Shown(colourOf(pixel)))
        << "image pixel " << pixel.X << "," << pixel.Y << " at magnification "
        << map.Magnification();
  }
}

// Landmarks on a 20000 x 100 image shown at magnification 0.5: the view holds longitudes
// 0 ... 1.2 and the whole height.
struct TThinning : testing::Test {
  TSmallMap s{20000, 100};
  int Events = 0;
  void SetUp() override {
    s.Map.SetMagnification(0.5);
    s.Map.OnDrawLandmark = [this](TGeoMap*, bool& Handled, TCanvas&, TPoint, const TLandMark&) {
      ++Events;
      Handled = true;
    };
  }
  // Count landmarks at image column Column, spread over rows inside or outside the view.
  void Add(int Count, double Longitude) {
    s.Map.SetSuppressPaint(true);
    for (int i = 0; i < Count; ++i) s.Map.AddLandMark(-0.005 - 0.9 * i / Count, Longitude, 0.0);
    s.Map.SetSuppressPaint(false);
  }
};

TEST_F(TThinning, ThirtyThousandInViewDrawAboutTwentyThousand) {
  Add(30000, 0.5);
  Events = 0;
  s.Map.Paint();
  // Binomial(30000, 2/3): mean 20000, standard deviation 82; six of them either side.
  EXPECT_NEAR(Events, 20000, 6 * 82);
}

TEST_F(TThinning, OnlyTheLandmarksInViewCountForTheProbability) {
  Add(24000, 0.5);    // in view (the control shows longitudes 0 ... 1.2)
  Add(6000, 100.0);   // far to the east, outside the view
  Events = 0;
  s.Map.Paint();
  // p = 20000 / 24000 for every one of the 30000: mean 25000, standard deviation 65.
  EXPECT_NEAR(Events, 25000, 6 * 65);
}

// One draw of the shared generator per landmark, in list order, inside the view or not: the
// landmarks drawn are those whose draw fell below 20000 over the 24000 in view.
TEST_F(TThinning, OneDrawPerLandmarkInListOrder) {
  Add(12000, 0.5);
  Add(6000, 100.0);
  Add(12000, 0.7);
  std::vector<std::pair<double, double>> drawn;
  s.Map.OnDrawLandmark = [&](TGeoMap*, bool& Handled, TCanvas&, TPoint, const TLandMark& lm) {
    drawn.emplace_back(lm.Latitude, lm.Longitude);
    Handled = true;
  };
  SetRandomSeed(4711);
  s.Map.Paint();
  const uint32_t after = RandomSeed();
  SetRandomSeed(4711);
  std::vector<std::pair<double, double>> expected;
  for (int32_t i = 1; i <= s.Map.NumLandMarks(); ++i) {
    const TLandMark& lm = s.Map.LandMark(i);
    if (RandomUniform() < 20000.0 / 24000.0) expected.emplace_back(lm.Latitude, lm.Longitude);
  }
  EXPECT_EQ(RandomSeed(), after);
  EXPECT_EQ(drawn, expected);
  // Without a handler the pass takes the same draws and draws the same picture as with one that
  // leaves the drawing to the control.
  s.Map.OnDrawLandmark = [](TGeoMap*, bool&, TCanvas&, TPoint, const TLandMark&) {};
  SetRandomSeed(4711);
  s.Map.Paint();
  const QImage withHandler = s.Map.FrontBuffer().Image().copy();
  s.Map.OnDrawLandmark = nullptr;
  SetRandomSeed(4711);
  s.Map.Paint();
  EXPECT_EQ(RandomSeed(), after);
  EXPECT_TRUE(s.Map.FrontBuffer().Image() == withHandler);
}

// Thinned landmarks on cells of their own: the pass without a handler draws the picture that the
// pass with a handler that leaves the drawing to the control draws from the same draws, and other
// draws give another picture.
TEST(Render, ThinningWithoutAHandlerDrawsWhatThePassWithOneDraws) {
  TSmallMap s{500, 400};
  s.Map.resize(500, 400);
  s.Map.SetSuppressPaint(true);
  for (int32_t x = 4; x < 480; x += 8) {
    for (int32_t y = 4; y < 320; y += 8) s.Map.AddLandMark(-y / 100.0, x / 100.0, 0.0);
  }
  s.Map.SetLMRandomDisplayThreshold(s.Map.NumLandMarks() / 2);
  ASSERT_EQ(s.Map.LMRandomDisplayThreshold(), s.Map.NumLandMarks() / 2);
  s.Map.SetSuppressPaint(false);
  const auto picture = [&](uint32_t Seed, bool Handler) {
    s.Map.OnDrawLandmark = nullptr;
    if (Handler) s.Map.OnDrawLandmark = [](TGeoMap*, bool&, TCanvas&, TPoint, const TLandMark&) {};
    SetRandomSeed(Seed);
    s.Map.Paint();
    return std::make_pair(s.Map.FrontBuffer().Image().copy(), RandomSeed());
  };
  const auto withHandler = picture(4711, true);
  EXPECT_TRUE(picture(4711, false) == withHandler);
  EXPECT_FALSE(picture(4712, false).first == withHandler.first);
}

TEST_F(TThinning, FifteenThousandAreNeverThinned) {
  Add(15000, 0.5);
  Events = 0;
  s.Map.Paint();
  EXPECT_EQ(Events, 15000);
}

}  // namespace
