// The control's picture on the clipboard and in the application's bitmaps: the framed copy of the
// last picture, the whole map, and chosen views; each leaves the control as it was.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "output_map.h"

namespace {

using namespace output_test;

QImage ClipboardImage() { return QGuiApplication::clipboard()->image(); }

// What the control shows and keeps: compared before and after an output operation.
struct TControlState {
  TPoint TopLeft;
  double Magnification;
  QImage Shown;
  QImage Composed;
  int64_t CacheBuilds;
  explicit TControlState(const TGeoMap& Map)
      : TopLeft(Map.TopLeft()),
        Magnification(Map.Magnification()),
        Shown(Map.FrontBuffer().Image().copy()),
        Composed(Map.Renderer().AuxBmp().Image().copy()),
        CacheBuilds(Map.Renderer().CacheBuilds()) {}
  bool operator==(const TControlState&) const = default;
};

// The first pixel where Picture differs from Expected(x, y), or "" when none does.
std::string FirstDifference(const QImage& Picture, int32_t Width, int32_t Height,
                            const std::function<TColor(int32_t, int32_t)>& Expected) {
  if (Picture.width() != Width || Picture.height() != Height) {
    return "size " + std::to_string(Picture.width()) + " x " + std::to_string(Picture.height());
  }
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      if (PixelOf(Picture, x, y) != Expected(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

TEST(Clipboard, LastPictureInsideAWhiteAndABlackRing) {
  TGeoMap map;
  map.resize(500, 400);
  Dress(map);
  map.SetTopLeft(TPoint{7, 3});
  const TBitmap& composed = map.Renderer().AuxBmp();
  const TControlState before(map);
  map.CopyToClipboard();
  const QImage copy = ClipboardImage();
  ASSERT_EQ(copy.size(), QSize(500, 400));
  EXPECT_EQ(PixelOf(copy, 0, 0), clWhite);
  EXPECT_EQ(PixelOf(copy, 1, 1), clBlack);
  EXPECT_NE(composed.Canvas().Pixel(2, 2), clWhite);  // the picture is not a ring colour there
  EXPECT_NE(composed.Canvas().Pixel(2, 2), clBlack);
  EXPECT_EQ(PixelOf(copy, 2, 2), composed.Canvas().Pixel(2, 2));
  EXPECT_EQ(PixelOf(copy, 498, 398), clBlack);
  const auto expected = [&](int32_t x, int32_t y) {
    const int32_t ring = std::min({x, y, 499 - x, 399 - y});
    return ring == 0 ? clWhite : ring == 1 ? clBlack : composed.Canvas().Pixel(x, y);
  };
  EXPECT_EQ(FirstDifference(copy, 500, 400, expected), "");
  EXPECT_TRUE(TControlState(map) == before);
}

TEST(Clipboard, SuppressedPaintingLeavesTheLastPicture) {
  TGeoMap map;
  map.resize(500, 400);
  Dress(map);
  const QImage shown = map.FrontBuffer().Image().copy();
  map.SetSuppressPaint(true);
  map.SetTopLeft(TPoint{60, 40});
  map.SetColorBackGnd(0x00FF0000);
  map.SetMagnification(0.5);
  map.CopyToClipboard();
  const QImage copy = ClipboardImage();
  const auto expected = [&](int32_t x, int32_t y) {
    const int32_t ring = std::min({x, y, 499 - x, 399 - y});
    return ring == 0 ? clWhite : ring == 1 ? clBlack : PixelOf(shown, x, y);
  };
  EXPECT_EQ(FirstDifference(copy, 500, 400, expected), "");
}

TEST(Clipboard, WholeMapAtMagnificationOneWithAllThatIsDrawnOverIt) {
  TGeoMap map;
  map.resize(120, 90);
  Dress(map);
  map.SetMagnification(2.5);
  map.SetTopLeft(TPoint{40, 30});
  map.SetHighLightLandMark(2);
  // The oracle: a control of the image's size that shows all of it, without a frame.
  TGeoMap whole;
  whole.resize(kImageWidth, kImageHeight);
  Dress(whole);
  whole.SetFrameStyle(fsNone);
  whole.SetHighLightLandMark(2);
  const QImage expected = whole.FrontBuffer().Image();
  ASSERT_EQ(PixelOf(expected, 5, 5), kAppMark);

  const TControlState before(map);
  map.CopyEntireMapToClipboard();
  EXPECT_EQ(FirstDifference(ClipboardImage(), kImageWidth, kImageHeight,
                            [&](int32_t x, int32_t y) { return PixelOf(expected, x, y); }),
            "");
  EXPECT_TRUE(TControlState(map) == before);
}

TEST(Clipboard, NothingToCopyEmptiesTheClipboard) {
  const struct {
    const char* Case;
    std::function<void(TGeoMap&)> Copy;
  } cases[] = {
      {"a control without height", [](TGeoMap& m) { m.resize(500, 0), m.CopyToClipboard(); }},
      {"a control without width", [](TGeoMap& m) { m.resize(0, 400), m.CopyToClipboard(); }},
      {"no map image", [](TGeoMap& m) { m.Clear(), m.CopyEntireMapToClipboard(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TGeoMap map;
    Dress(map);
    map.CopyEntireMapToClipboard();
    ASSERT_FALSE(ClipboardImage().isNull());
    c.Copy(map);
    EXPECT_TRUE(ClipboardImage().isNull());
  }
}

// CopyToBMP against a control showing the same view without a frame: a control of the size of
// the area's part within the bitmap, from the map image pixel at that part's top-left corner.
TEST(CopyToBMP, DrawsTheViewIntoTheGivenPartOfTheBitmap) {
  constexpr TColor kPaper = 0x00808000;
  constexpr int32_t kWidth = 160, kHeight = 120;  // of the bitmap
  const struct {
    TPoint TopLeft;
    double MagFact;
    int32_t PosHoriz, PosVert, Width, Height;
    TRect Part;      // within the bitmap
    TPoint PartFrom;  // the map image pixel at its top-left corner
  } cases[] = {
      {{0, 0}, 1.0, 0, 0, 120, 80, {0, 0, 120, 80}, {0, 0}},
      {{37, 21}, 2.5, 15, 10, 90, 60, {15, 10, 105, 70}, {37, 21}},
      // beyond the image, and beyond the bitmap's corner by 20 / 0.75 and 10 / 0.75 pixels
      {{250, 150}, 0.75, -20, -10, 100, 70, {0, 0, 80, 60}, {277, 163}},
      // zoomed out below the cache limit, cut at the bitmap's right and bottom edges
      {{-30, -20}, 0.5, 100, 60, 80, 70, {100, 60, 160, 120}, {-30, -20}},
  };
  TGeoMap map;
  map.resize(200, 150);
  Dress(map);
  for (const auto& c : cases) {
    SCOPED_TRACE("at (" + std::to_string(c.PosHoriz) + ", " + std::to_string(c.PosVert) + ")");
    TGeoMap oracle;
    oracle.resize(c.Part.Right - c.Part.Left, c.Part.Bottom - c.Part.Top);
    Dress(oracle);
    oracle.SetFrameStyle(fsNone);
    oracle.SetCacheMagLimit(0.0);
    oracle.SetMagnification(c.MagFact);
    oracle.SetTopLeft(c.PartFrom);
    const TBitmap& view = oracle.FrontBuffer();
    TBitmap dest(kWidth, kHeight);
    dest.Canvas().SetBrushColor(kPaper);
    dest.Canvas().FillRect(0, 0, kWidth, kHeight);

    const TControlState before(map);
    map.CopyToBMP(dest, c.TopLeft, c.MagFact, c.PosHoriz, c.PosVert, c.Width, c.Height);
    EXPECT_EQ(FirstDifference(dest.Image(), kWidth, kHeight,
                              [&](int32_t x, int32_t y) {
                                const bool inside = x >= c.Part.Left && y >= c.Part.Top &&
                                                    x < c.Part.Right && y < c.Part.Bottom;
                                return inside ? view.Canvas().Pixel(x - c.Part.Left,
                                                                    y - c.Part.Top)
                                              : kPaper;
                              }),
              "");
    EXPECT_TRUE(TControlState(map) == before);
  }
}

// An area far larger than the bitmap costs what the bitmap holds: only its part within the
// bitmap is rendered, and that part shows what a copy of the same view of that part's size shows.
TEST(CopyToBMP, OnlyThePartWithinTheBitmapIsRendered) {
  constexpr int32_t kHuge = 20'000;
  constexpr int32_t kSide = 50;  // of the bitmap
  const struct {
    TPoint TopLeft;
    double MagFact;
    int32_t PosHoriz, PosVert;
    TPoint PartFrom;  // the part's view: its top-left map image pixel, its place in the bitmap
    TPoint PartAt;
  } cases[] = {
      {{10, 20}, 1.0, 0, 0, {10, 20}, {0, 0}},
      {{-9900, -9900}, 1.0, -9950, -9960, {50, 60}, {0, 0}},
      {{30, 10}, 2.0, 20, -40, {30, 30}, {20, 0}},
  };
  TGeoMap map;
  Dress(map);
  int64_t largest = 0;  // pixels of the largest picture rendered
  map.OnBeforeRenderData = [&largest](TGeoMap*, TCanvas& Canvas) {
    largest = std::max(largest, int64_t{Canvas.Width()} * Canvas.Height());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("at (" + std::to_string(c.PosHoriz) + ", " + std::to_string(c.PosVert) + ")");
    const TImageSize part{kSide - c.PartAt.X, kSide - c.PartAt.Y};
    TBitmap expected(kSide, kSide);
    map.CopyToBMP(expected, c.PartFrom, c.MagFact, c.PartAt.X, c.PartAt.Y, part.Width, part.Height);
    largest = 0;
    TBitmap dest(kSide, kSide);
    map.CopyToBMP(dest, c.TopLeft, c.MagFact, c.PosHoriz, c.PosVert, kHuge, kHuge);
    EXPECT_LE(largest, int64_t{part.Width} * part.Height);
    EXPECT_TRUE(dest.Image() == expected.Image());
  }
}

TEST(CopyToBMP, MeaninglessRequestsLeaveTheBitmapAlone) {
  const struct {
    double MagFact;
    int32_t Width, Height;
  } cases[] = {{0.0, 50, 50},
               {-1.0, 50, 50},
               {std::numeric_limits<double>::quiet_NaN(), 50, 50},
               {1.0, 0, 50},
               {1.0, 50, -3}};
  TGeoMap map;
  Dress(map);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MagFact);
    TBitmap dest(60, 60);
    const QImage blank = dest.Image().copy();
    map.CopyToBMP(dest, TPoint{0, 0}, c.MagFact, 0, 0, c.Width, c.Height);
    EXPECT_TRUE(dest.Image() == blank);
  }
}

}  // namespace
