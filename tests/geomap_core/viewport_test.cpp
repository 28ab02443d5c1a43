// The view without a widget: the zoom history ring, confining, fitting and centring the view on
// a map image of fixed size, and the control/image conversions.
#include <gtest/gtest.h>

#include "KVL_geomap_viewport.h"

namespace {

struct ViewOfImage : testing::Test {
  TFixedImageExtent Image{{1000, 800}};
  TFixedControlExtent Control{{500, 400}};
  TMapViewport View{Image, Control};
};

TEST_F(ViewOfImage, StartsAtTheImageOriginWithTheInitialViewInTheHistory) {
  EXPECT_EQ(View.TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(View.Magnification(), 1.0);
  EXPECT_TRUE(View.ConfinePanToMapImage());
  View.SetTopLeft({3, 3});
  EXPECT_TRUE(View.ZoomHistory(0));
  EXPECT_EQ(View.TopLeft(), (TPoint{0, 0}));
  EXPECT_FALSE(View.ZoomHistory(-1));  // never filled
}

TEST_F(ViewOfImage, ZoomHistoryRingKeepsTheLastSixteenViews) {
  View.SetTopLeft({5, 6});
  View.SetMagnification(2);
  View.ClearZoomHistory();  // holds (5, 6) x 2 only
  View.SetTopLeft({0, 0});
  View.SetMagnification(1);
  for (const int32_t index : {1, -16, -1}) EXPECT_FALSE(View.ZoomHistory(index)) << index;
  EXPECT_EQ(View.TopLeft(), (TPoint{0, 0}));
  EXPECT_TRUE(View.ZoomHistory(0));
  EXPECT_EQ(View.TopLeft(), (TPoint{5, 6}));
  EXPECT_EQ(View.Magnification(), 2.0);

  // 17 views (the cleared history's own and 16 more): the first is overwritten.
  View.ClearZoomHistory();
  for (int32_t v = 1; v <= 16; ++v) {
    View.SetTopLeft({v, v});
    View.PushZoomHistory();
  }
  const struct {
    int32_t Index;
    int32_t Expected;
  } steps[] = {{-15, 1}, {-14, 2}, {0, 16}};
  for (const auto& s : steps) {
    EXPECT_TRUE(View.ZoomHistory(s.Index));
    EXPECT_EQ(View.TopLeft(), (TPoint{s.Expected, s.Expected})) << s.Index;
  }

  // A view stored while a layout is applied is not stored at all.
  View.SetTopLeft({99, 99});
  View.BeginLayoutLoad();
  View.PushZoomHistory();
  View.EndLayoutLoad();
  View.ZoomHistory(0);
  EXPECT_EQ(View.TopLeft(), (TPoint{16, 16}));
}

TEST_F(ViewOfImage, PanMapToFillWindowKeepsTheViewOnTheImage) {
  View.SetTopLeft({900, -5});
  View.PanMapToFillWindow();
  EXPECT_EQ(View.TopLeft(), (TPoint{500, 0}));
  View.SetTopLeft({-40, 900});
  View.SetMagnification(0.25);  // the view (2000 x 1600) is larger than the image
  View.PanMapToFillWindow();
  EXPECT_EQ(View.TopLeft(), (TPoint{0, 0}));
  View.SetConfinePanToMapImage(false);
  View.SetTopLeft({900, -5});
  View.SetConfinePanToMapImage(true);  // confines at once
  EXPECT_EQ(View.TopLeft(), (TPoint{0, 0}));
}

TEST_F(ViewOfImage, ZoomFitPageTakesTheSmallerRatio) {
  const struct {
    TImageSize Image;
    double Expected;
  } cases[] = {{{1000, 800}, 0.5}, {{1000, 200}, 0.5}, {{100, 200}, 2.0}, {{500, 400}, 1.0}};
  for (const auto& c : cases) {
    Image.Size = c.Image;
    View.SetTopLeft({7, 7});
    EXPECT_TRUE(View.ZoomFitPage());
    EXPECT_EQ(View.Magnification(), c.Expected) << c.Image.Width << " x " << c.Image.Height;
    EXPECT_EQ(View.TopLeft(), (TPoint{0, 0}));
  }
  Image.Size = {0, 800};
  View.SetTopLeft({7, 7});
  EXPECT_FALSE(View.ZoomFitPage());
  EXPECT_EQ(View.TopLeft(), (TPoint{7, 7}));
  EXPECT_EQ(View.Magnification(), 1.0);
}

TEST_F(ViewOfImage, CentringOnAPixel) {
  View.SetMagnification(2.0);  // the view is 250 x 200 image pixels
  const struct {
    TPoint Pixel;
    TPoint Confined;  // BringMapPixelToCenter
    TPoint Within;    // BringImagePixelToCenterWithin
  } cases[] = {
      {{500, 400}, {375, 300}, {375, 300}},
      {{10, 10}, {0, 0}, {0, 0}},
      {{990, 790}, {750, 600}, {750, 600}},
      {{2000, -50}, {750, 0}, {750, 0}},
  };
  for (const auto& c : cases) {
    View.BringMapPixelToCenter(c.Pixel);
    EXPECT_EQ(View.TopLeft(), c.Confined) << c.Pixel.X << "," << c.Pixel.Y;
    View.SetTopLeft({1, 1});
    View.BringImagePixelToCenterWithin(c.Pixel);
    EXPECT_EQ(View.TopLeft(), c.Within) << c.Pixel.X << "," << c.Pixel.Y;
  }
}

TEST_F(ViewOfImage, MagnificationRangeAndConversions) {
  EXPECT_FALSE(View.SetMagnification(0.0));
  EXPECT_FALSE(View.SetMagnification(-1.0));
  EXPECT_EQ(View.Magnification(), 1.0);
  EXPECT_TRUE(View.SetMagnification(1e9));
  EXPECT_EQ(View.Magnification(), 500.0);  // one map image pixel covers the 500 x 400 control
  View.SetMagnification(0.5);
  View.SetTopLeft({100, 50});
  EXPECT_EQ(View.ControlToMapImage({10, 20}), (TPoint{120, 90}));
  EXPECT_EQ(View.MapImageToControl({120, 90}), (TPoint{10, 20}));
}

// The largest magnification follows the control's size, read at each use: one map image pixel
// covers the control's longer side.
TEST_F(ViewOfImage, LargestMagnificationLetsOneImagePixelCoverTheControl) {
  const struct {
    TImageSize Control;
    double Largest;
  } cases[] = {{{500, 400}, 500.0},
               {{50, 700}, 700.0},
               {{0, 0}, 1.0},
               {{20000, 10}, TMapViewport::kMaxMagnification}};
  for (const auto& c : cases) {
    Control.Size = c.Control;
    EXPECT_EQ(View.MaxMagnification(), c.Largest) << c.Control.Width;
    View.SetMagnification(1e9);
    EXPECT_EQ(View.Magnification(), c.Largest) << c.Control.Width;
    EXPECT_TRUE(View.ZoomFitPage());  // a fit never goes beyond it either
    EXPECT_LE(View.Magnification(), c.Largest) << c.Control.Width;
  }
}

}  // namespace
