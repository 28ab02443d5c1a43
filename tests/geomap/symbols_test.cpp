// Landmark symbols, captions and the highlighted landmark on small 15-bit bitmaps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KVL_geomap.h"
#include "KVL_geomap_symbols.h"
#include "TBitmap.h"
#include "failing_allocation.h"

namespace {

constexpr TColor kFG = 0x0000FF, kBG = 0x00FF00, kWhite = 0xFFFFFF;

// The 11 x 11 pixels around Centre: 'F' foreground, 'B' background, '.' white, '?' anything else.
std::vector<std::string> Window(const TBitmap& Bitmap, TPoint Centre) {
  std::vector<std::string> rows;
  for (int32_t y = Centre.Y - 5; y <= Centre.Y + 5; ++y) {
    std::string row;
    for (int32_t x = Centre.X - 5; x <= Centre.X + 5; ++x) {
      const TColor c = Bitmap.Canvas().Pixel(x, y);
      row += c == kFG ? 'F' : c == kBG ? 'B' : c == kWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct TSymbolCase {
  const char* Name;
  TSymbolProperties Symbol;  // colours kFG, kBG
  int32_t Y;                 // row of the landmark (column 20); the parity matters to rounding
  std::vector<std::string> Expected;
};

TSymbolProperties Props(TLandMarkElement Kind, bool Transparent, int32_t Size,
                        int32_t Direction = 0, int32_t Length = 0) {
  return {Kind, Size, kFG, kBG, Transparent, Direction, Length};
}

// Hand-derived from the drawing rules: LineTo excludes its end point, Rectangle and Ellipse their
// right and bottom edges, triangle vertices round x + S sin, y - S cos as a whole (half to even).
// clang-format off
const TSymbolCase kSymbolCases[] = {
    {"cross transparent", Props(lmCross, true, 2), 20, {
        "...........",
        "...........",
        "...........",
        ".....F.....",
        ".....F.....",
        "...FFFFF...",
        ".....F.....",
        ".....F.....",
        "...........",
        "...........",
        "...........",
    }},
    {"cross with halo", Props(lmCross, false, 2), 20, {
        "...........",
        "...........",
        "....BBB....",
        "....BFB....",
        "..BBBFBBB..",
        "..BFFFFFB..",
        "..BBBFBBB..",
        "....BFB....",
        "....BBB....",
        "...........",
        "...........",
    }},
    {"square transparent", Props(lmSquare, true, 2), 20, {
        "...........",
        "...........",
        "...........",
        "...FFFFF...",
        "...F...F...",
        "...F...F...",
        "...F...F...",
        "...FFFFF...",
        "...........",
        "...........",
        "...........",
    }},
    {"square filled", Props(lmSquare, false, 2), 20, {
        "...........",
        "...........",
        "...........",
        "...BBBBB...",
        "...BFFFB...",
        "...BFBFB...",
        "...BFFFB...",
        "...BBBBB...",
        "...........",
        "...........",
        "...........",
    }},
    // Vertices (20, 17), (23, 22), (17, 22): y + 1.5 = 21.5 rounds to 22.
    {"triangle up transparent", Props(lmTriangle, true, 3), 20, {
        "...........",
        "...........",
        ".....F.....",
        "....F.F....",
        "....F.F....",
        "...F...F...",
        "...F...F...",
        "..FFFFFFF..",
        "...........",
        "...........",
        "...........",
    }},
    {"triangle up filled", Props(lmTriangle, false, 3), 20, {
        "...........",
        "...........",
        ".....F.....",
        "....FBF....",
        "....FBF....",
        "...FBBBF...",
        "...FBBBF...",
        "..FFFFFFF..",
        "...........",
        "...........",
        "...........",
    }},
    // On an odd row y + 1.5 = 22.5 rounds to 22, one row higher relative to the landmark.
    {"triangle up on an odd row", Props(lmTriangle, true, 3), 21, {
        "...........",
        "...........",
        ".....F.....",
        "....F.F....",
        "....F..F...",
        "...F...F...",
        "..FFFFFFF..",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    // Direction 90: apex (23, 20), the others (18.5 -> 18, 23) and (18, 17).
    {"triangle right", Props(lmTriangle, true, 3, 90), 20, {
        "...........",
        "...........",
        "...F.......",
        "...FFF.....",
        "...F..FF...",
        "...F....F..",
        "...F..FF...",
        "...FFF.....",
        "...F.......",
        "...........",
        "...........",
    }},
    {"circle transparent", Props(lmCircle, true, 3), 20, {
        "...........",
        "...........",
        "...FFFF....",
        "..F....F...",
        "..F....F...",
        "..F....F...",
        "..F....F...",
        "...FFFF....",
        "...........",
        "...........",
        "...........",
    }},
    {"circle filled", Props(lmCircle, false, 3), 20, {
        "...........",
        "...........",
        "...FFFF....",
        "..FBBBBF...",
        "..FBBBBF...",
        "..FBBBBF...",
        "..FBBBBF...",
        "...FFFF....",
        "...........",
        "...........",
        "...........",
    }},
    // Tip (20, 16); barb ends (20 -+ Round(1.03), 16 + Round(2.82)) = (19, 19), (21, 19).
    {"arrow from transparent", Props(lmArrowFrom, true, 3, 0, 4), 20, {
        "...........",
        ".....F.....",
        ".....F.....",
        "....FFF....",
        ".....F.....",
        ".....F.....",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    {"arrow from filled", Props(lmArrowFrom, false, 3, 0, 4), 20, {
        "...........",
        ".....F.....",
        ".....F.....",
        "....FBF....",
        "....FFF....",
        ".....F.....",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    {"arrow from pointing right", Props(lmArrowFrom, true, 3, 90, 4), 20, {
        "...........",
        "...........",
        "...........",
        "...........",
        ".......F...",
        ".....FFFFF.",
        ".......F...",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    // Head at the landmark, barb ends (21, 17), (19, 17); the fill covers the shaft at (20, 18).
    {"arrow to transparent", Props(lmArrowTo, true, 3, 0, 4), 20, {
        "...........",
        ".....F.....",
        ".....F.....",
        "....FFF....",
        ".....F.....",
        ".....F.....",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    {"arrow to filled", Props(lmArrowTo, false, 3, 0, 4), 20, {
        "...........",
        ".....F.....",
        "....FFF....",
        "....FBF....",
        ".....F.....",
        ".....F.....",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    {"cross box transparent", Props(lmCrossBox, true, 3), 20, {
        "...........",
        "...........",
        "..FFFFFFF..",
        "..FF...FF..",
        "..F.F.F.F..",
        "..F..F..F..",
        "..F.F.F.F..",
        "..FF...FF..",
        "..FFFFFFF..",
        "...........",
        "...........",
    }},
    {"cross box filled", Props(lmCrossBox, false, 3), 20, {
        "...........",
        "...........",
        "..BBBBBBB..",
        "..BFFFFFB..",
        "..BFFBFFB..",
        "..BFBFBFB..",
        "..BFFBFFB..",
        "..BFFFFFB..",
        "..BBBBBBB..",
        "...........",
        "...........",
    }},
    {"spade transparent", Props(lmSpade, true, 3), 20, {
        "...........",
        "...........",
        ".....F.....",
        "....F.F....",
        "...F...F...",
        "..F.....F..",
        "...F...F...",
        "....F.F....",
        ".....F.....",
        "...........",
        "...........",
    }},
    {"spade filled", Props(lmSpade, false, 3), 20, {
        "...........",
        "...........",
        ".....F.....",
        "....FBF....",
        "...FBBBF...",
        "..FBBBBBF..",
        "...FBBBF...",
        "....FBF....",
        ".....F.....",
        "...........",
        "...........",
    }},
    {"user defined", Props(lmUserDef, false, 3), 20, {
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
    }},
    // Any other kind: the fixed 9-pixel cross, whatever the size and transparency.
    {"kind 9", Props(static_cast<TLandMarkElement>(9), false, 3), 20, {
        "...........",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        ".FFFFFFFFF.",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        "...........",
    }},
    {"kind 200", Props(static_cast<TLandMarkElement>(200), true, 1), 20, {
        "...........",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        ".FFFFFFFFF.",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        ".....F.....",
        "...........",
    }},
};
// clang-format on

TEST(LandMarkSymbols, KindsDrawTheirPixels) {
  for (const TSymbolCase& c : kSymbolCases) {
    TBitmap bitmap(40, 40, pf15bit);
    DrawLandMarkSymbol(bitmap.Canvas(), {20, c.Y}, c.Symbol);
    EXPECT_EQ(Window(bitmap, {20, c.Y}), c.Expected) << c.Name;
  }
}

// The larger cross: a 3-pixel BG halo one pixel beyond each arm, the FG cross over it.
TEST(LandMarkSymbols, CrossHaloOfSizeSeven) {
  TBitmap bitmap(40, 40, pf15bit);
  const int32_t x = 20, y = 19;
  DrawLandMarkSymbol(bitmap.Canvas(), {x, y}, Props(lmCross, false, 7));
  for (int32_t py = 0; py < 40; ++py) {
    for (int32_t px = 0; px < 40; ++px) {
      const int32_t dx = std::abs(px - x), dy = std::abs(py - y);
      const bool fg = (dx == 0 && dy <= 7) || (dy == 0 && dx <= 7);
      const bool halo = (dx <= 1 && dy <= 8) || (dy <= 1 && dx <= 8);
      const TColor expected = fg ? kFG : halo ? kBG : kWhite;
      ASSERT_EQ(bitmap.Canvas().Pixel(px, py), expected) << px << "," << py;
    }
  }
}

TEST(LandMarkSymbols, TriangleApexFollowsTheDirection) {
  const struct {
    int32_t Direction;
    TPoint Apex;
  } cases[] = {{0, {20, 13}}, {90, {27, 20}}, {180, {20, 27}}, {270, {13, 20}}};
  for (const auto& c : cases) {
    TBitmap bitmap(40, 40, pf15bit);
    DrawLandMarkSymbol(bitmap.Canvas(), {20, 20}, Props(lmTriangle, true, 7, c.Direction));
    EXPECT_EQ(bitmap.Canvas().Pixel(c.Apex.X, c.Apex.Y), kFG) << c.Direction;
    // Nothing lies beyond the apex along the direction.
    const TPoint beyond{c.Apex.X + (c.Apex.X - 20) / 7, c.Apex.Y + (c.Apex.Y - 20) / 7};
    EXPECT_EQ(bitmap.Canvas().Pixel(beyond.X, beyond.Y), kWhite) << c.Direction;
  }
}

TEST(LandMarkSymbols, HighlightReplacesColoursAndTransparency) {
  TBitmap own(40, 40, pf15bit), highlighted(40, 40, pf15bit);
  const TSymbolProperties symbol{lmSquare, 2, 0x123456, 0x654321, true, 0, 0};
  DrawHighlightedLandMark(highlighted.Canvas(), {20, 20}, symbol,
                          TLandMarkHighlight{kFG, kBG, false});
  DrawLandMarkSymbol(own.Canvas(), {20, 20}, Props(lmSquare, false, 2));
  EXPECT_EQ(Window(highlighted, {20, 20}), Window(own, {20, 20}));
  const TLandMarkHighlight defaults;
  EXPECT_EQ(defaults.FGColor, 0xFF0000u);
  EXPECT_EQ(defaults.BGColor, 0x00FFFFu);
  EXPECT_FALSE(defaults.Transparent);
}

// ---- captions ----------------------------------------------------------------------------------

struct TBox {
  int32_t Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;  // inclusive
  bool Empty() const { return Right < Left; }
};

// Bounding box of the pixels that are not white.
TBox InkBox(const TBitmap& Bitmap) {
  TBox box;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      if (Bitmap.Canvas().Pixel(x, y) == kWhite) continue;
      box.Left = std::min(box.Left, x), box.Right = std::max(box.Right, x);
      box.Top = std::min(box.Top, y), box.Bottom = std::max(box.Bottom, y);
    }
  }
  return box;
}

int CountColour(const TBitmap& Bitmap, TColor Colour) {
  int n = 0;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    for (int32_t x = 0; x < Bitmap.Width(); ++x) n += Bitmap.Canvas().Pixel(x, y) == Colour;
  }
  return n;
}

TLMTextProperties Caption(const std::string& Text, TAlignment H, TVerticalAlignment V,
                          int32_t Direction = 0, bool Transparent = false) {
  TLMTextProperties c;
  c.Text = Text;
  c.Size = 10;
  c.FontName = "DejaVu Sans";
  c.FGColor = 0x000000;
  c.BGColor = kBG;
  c.Transparent = Transparent;
  c.Direction = Direction;
  c.HAlignment = H;
  c.VAlignment = V;
  return c;
}

// Text width and height in the caption's font, as the caption measures them.
TPoint Extent(const TLMTextProperties& C) {
  TBitmap scratch(1, 1, pf15bit);
  TCanvas& canvas = scratch.Canvas();
  canvas.SetFontSize(C.Size);
  canvas.SetFontStyles(C.FontStyles);
  canvas.SetFontName(C.FontName);
  const std::string text = C.Text.ToString();
  return {canvas.TextWidth(text), canvas.TextHeight(text)};
}

// Level captions: the background cell lies at anchor - (a * (w div 2), b * (h div 2)).
TEST(LandMarkCaptions, NineAlignmentsPlaceTheCell) {
  const TAlignment horizontal[] = {taLeftJustify, taCenter, taRightJustify};
  const TVerticalAlignment vertical[] = {vaTop, vaCenter, vaBottom};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      TBitmap bitmap(120, 80, pf15bit);
      TLMTextProperties c = Caption("Hgw", horizontal[a], vertical[b]);
      c.dx = 3;
      c.dy = -4;
      DrawLandMarkCaption(bitmap.Canvas(), {60, 40}, c);
      const TPoint e = Extent(c);
      const TBox box = InkBox(bitmap);
      const int32_t left = 63 - a * (e.X / 2), top = 36 - b * (e.Y / 2);
      EXPECT_EQ(box.Left, left) << a << b;
      EXPECT_EQ(box.Top, top) << a << b;
      EXPECT_EQ(box.Right, left + e.X - 1) << a << b;
      EXPECT_EQ(box.Bottom, top + e.Y - 1) << a << b;
    }
  }
}

TEST(LandMarkCaptions, CentredBelowAndBottomRightCorner) {
  TBitmap below(120, 80, pf15bit);
  TLMTextProperties c = Caption("Landmark", taCenter, vaTop);
  c.dy = 8;
  DrawLandMarkCaption(below.Canvas(), {60, 20}, c);
  const TPoint e = Extent(c);
  const TBox box = InkBox(below);
  EXPECT_EQ(box.Top, 28);
  EXPECT_EQ(box.Left, 60 - e.X / 2);
  EXPECT_LE(std::abs((box.Left + box.Right + 1) - 2 * 60), 1);  // centred to the half pixel

  // A text of even width and height ends exactly at the anchor.
  TLMTextProperties even = Caption("", taRightJustify, vaBottom);
  for (const char* text : {"Ab", "Abc", "Abcd", "Abcde"}) {
    for (int32_t size = 8; size <= 14; ++size) {
      TLMTextProperties t = even;
      t.Text = std::string(text);
      t.Size = size;
      const TPoint te = Extent(t);
      if (te.X % 2 == 0 && te.Y % 2 == 0 && even.Text.Length == 0) even = t;
    }
  }
  ASSERT_GT(even.Text.Length, 0);
  TBitmap corner(120, 80, pf15bit);
  even.dx = -5;
  even.dy = 6;
  DrawLandMarkCaption(corner.Canvas(), {60, 30}, even);
  const TBox cell = InkBox(corner);
  EXPECT_EQ(cell.Right, 54);  // the corner (55, 36) is the first pixel outside the cell
  EXPECT_EQ(cell.Bottom, 35);
}

// Rotated captions turn counter-clockwise about the text's top-left corner; the alignment moves
// that corner so that the anchor keeps its place on the rotated text.
TEST(LandMarkCaptions, RotatedCellsAroundTheAnchor) {
  const TPoint e = Extent(Caption("Hgw", taLeftJustify, vaTop));
  const int32_t w = e.X, h = e.Y;
  const struct {
    int32_t Direction;
    TAlignment H;
    TVerticalAlignment V;
    TBox Cell;  // expected, inclusive, for the anchor (60, 60)
  } cases[] = {
      // Reads upwards from the anchor.
      {90, taLeftJustify, vaTop, {60, 60 - w, 60 + h - 1, 59}},
      {90,
       taRightJustify,
       vaBottom,
       {60 - 2 * (h / 2), 60 - w + 2 * (w / 2), 59 - 2 * (h / 2) + h, 59 + 2 * (w / 2)}},
      {180, taLeftJustify, vaTop, {60 - w, 60 - h, 59, 59}},
      {270, taLeftJustify, vaTop, {60 - h, 60, 59, 60 + w - 1}},
      {270, taCenter, vaCenter, {60 - h + h / 2, 60 - w / 2, 59 + h / 2, 59 + w - w / 2}},
  };
  for (const auto& c : cases) {
    TBitmap bitmap(120, 120, pf15bit);
    DrawLandMarkCaption(bitmap.Canvas(), {60, 60}, Caption("Hgw", c.H, c.V, c.Direction));
    const TBox box = InkBox(bitmap);
    // Rotated cells are filled by the painter's polygon rule: allow one pixel at each edge.
    EXPECT_NEAR(box.Left, c.Cell.Left, 1) << c.Direction << " " << c.H << c.V;
    EXPECT_NEAR(box.Top, c.Cell.Top, 1) << c.Direction << " " << c.H << c.V;
    EXPECT_NEAR(box.Right, c.Cell.Right, 1) << c.Direction << " " << c.H << c.V;
    EXPECT_NEAR(box.Bottom, c.Cell.Bottom, 1) << c.Direction << " " << c.H << c.V;
  }
}

// At 90 degrees the text reads upwards: its first letter lies at the bottom of the cell.
TEST(LandMarkCaptions, NinetyDegreesReadsUpwards) {
  TBitmap bitmap(60, 120, pf15bit);
  DrawLandMarkCaption(bitmap.Canvas(), {20, 100}, Caption("W....", taLeftJustify, vaTop, 90, true));
  const TBox ink = InkBox(bitmap);
  ASSERT_FALSE(ink.Empty());
  int lower = 0, upper = 0;  // ink below and above the middle of the text
  const int32_t middle = (ink.Top + ink.Bottom) / 2;
  for (int32_t y = ink.Top; y <= ink.Bottom; ++y) {
    for (int32_t x = ink.Left; x <= ink.Right; ++x) {
      if (bitmap.Canvas().Pixel(x, y) != kWhite) (y > middle ? lower : upper)++;
    }
  }
  EXPECT_GT(lower, 2 * upper);  // the wide W comes first, the dots after it
  EXPECT_GE(ink.Left, 20);
  EXPECT_LE(ink.Bottom, 99);
}

TEST(LandMarkCaptions, TransparencyColoursAndCanvasState) {
  TBitmap opaque(120, 40, pf15bit), clear(120, 40, pf15bit);
  TLMTextProperties c = Caption("Hgw", taLeftJustify, vaTop);
  c.FGColor = kFG;
  c.FontStyles = fstBold;
  DrawLandMarkCaption(opaque.Canvas(), {10, 10}, c);
  c.Transparent = true;
  DrawLandMarkCaption(clear.Canvas(), {10, 10}, c);
  EXPECT_GT(CountColour(opaque, kBG), 50);
  EXPECT_EQ(CountColour(clear, kBG), 0);
  EXPECT_GT(CountColour(clear, kFG), 10);
  // The canvas keeps the caption's font and brush.
  const TCanvas& canvas = clear.Canvas();
  EXPECT_EQ(canvas.FontSize(), 10);
  EXPECT_EQ(canvas.FontStyles(), fstBold);
  EXPECT_EQ(canvas.FontColor(), kFG);
  EXPECT_EQ(canvas.BrushColor(), kBG);
  EXPECT_EQ(canvas.BrushStyle(), bsClear);
  EXPECT_EQ(opaque.Canvas().BrushStyle(), bsSolid);
}

TEST(LandMarkCaptions, NothingForEmptyTextsOrUnknownAlignments) {
  TBitmap bitmap(120, 40, pf15bit);
  DrawLandMarkCaption(bitmap.Canvas(), {10, 10}, Caption("", taLeftJustify, vaTop));
  EXPECT_EQ(bitmap.Canvas().FontSize(), 8);  // an empty caption does not touch the canvas
  DrawLandMarkCaption(bitmap.Canvas(), {10, 10}, Caption("Hgw", static_cast<TAlignment>(3), vaTop));
  DrawLandMarkCaption(bitmap.Canvas(), {10, 10},
                      Caption("Hgw", taCenter, static_cast<TVerticalAlignment>(7)));
  EXPECT_TRUE(InkBox(bitmap).Empty());
  EXPECT_EQ(bitmap.Canvas().FontSize(), 10);  // the font was set all the same
}

// A level caption after a rotated one is written level.
TEST(LandMarkCaptions, LevelAfterRotated) {
  TBitmap bitmap(120, 120, pf15bit);
  DrawLandMarkCaption(bitmap.Canvas(), {60, 100}, Caption("Hgw", taLeftJustify, vaTop, 90, true));
  TBitmap level(120, 120, pf15bit);
  DrawLandMarkCaption(bitmap.Canvas(), {10, 10}, Caption("Hgw", taLeftJustify, vaTop));
  DrawLandMarkCaption(level.Canvas(), {10, 10}, Caption("Hgw", taLeftJustify, vaTop));
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      ASSERT_EQ(bitmap.Canvas().Pixel(x, y), level.Canvas().Pixel(x, y)) << x << "," << y;
    }
  }
}

// ---- the cached painter -----------------------------------------------------------------------

// A ground of varied colours, so that blended text pixels depend on what lies below them.
void Texture(TBitmap& Bitmap) {
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      Bitmap.Canvas().SetPixel(x, y, static_cast<TColor>((x * 0x0B0305 + y * 0x050B11) & 0xFFFFFF));
    }
  }
}

struct TCanvasState {
  TColor Pen, Brush, Font;
  TBrushStyle BrushStyle;
  TPoint PenPos;
  int32_t FontSize;
  uint8_t Styles;
  std::string FontName;
  double Angle;
  friend bool operator==(const TCanvasState&, const TCanvasState&) = default;
};

TCanvasState StateOf(const TCanvas& C) {
  return {C.PenColor(), C.BrushColor(), C.FontColor(), C.BrushStyle(), C.PenPos(),
          C.FontSize(), C.FontStyles(), C.FontName(),  C.FontAngle()};
}

// Landmarks of every kind, size, direction and caption layout, some at the edges or outside the
// bitmap, drawn by the functions and by one painter; a second round draws them again from the
// painter's caches.
TEST(LandMarkPainter, SamePixelsAndStateAsTheCanvasDrawing) {
  const char* texts[] = {"Landmark 47", "WAVE fjord", "x", "\xC3\x84rger 1252", "Wy"};
  const char* fonts[] = {"DejaVu Sans", "DejaVu Serif"};
  for (TPixelFormat format : {pf15bit, pf32bit}) {
    TLandMarkPainter painter;
    for (int round = 0; round < 2; ++round) {
      TBitmap reference(160, 120, format), cached(160, 120, format);
      Texture(reference);
      Texture(cached);
      uint32_t seed = 12345;
      const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
      };
      for (int i = 0; i < 400; ++i) {
        const TPoint at{static_cast<int32_t>(next(200)) - 20, static_cast<int32_t>(next(160)) - 20};
        const TSymbolProperties symbol{static_cast<TLandMarkElement>(next(11)),
                                       static_cast<int32_t>(next(12)),
                                       static_cast<TColor>(next(1u << 24)),
                                       static_cast<TColor>(next(1u << 24)),
                                       next(2) == 1,
                                       static_cast<int32_t>(next(72)) * 5 - 20,
                                       static_cast<int32_t>(next(30))};
        TLMTextProperties caption =
            Caption(texts[next(5)], static_cast<TAlignment>(next(3)),
                    static_cast<TVerticalAlignment>(next(3)),
                    next(3) == 0 ? static_cast<int32_t>(next(24)) * 15 : 0, next(2) == 1);
        caption.FontName = fonts[next(2)];
        caption.Size = 7 + static_cast<int32_t>(next(6));
        caption.FontStyles = static_cast<uint8_t>(next(16));
        caption.FGColor = static_cast<TColor>(next(1u << 24));
        caption.BGColor = static_cast<TColor>(next(1u << 24));
        caption.dx = static_cast<int32_t>(next(21)) - 10;
        caption.dy = static_cast<int32_t>(next(21)) - 10;
        if (next(10) == 0) {
          const TLandMarkHighlight highlight{0xFF0000, 0x00FFFF, next(2) == 1};
          DrawHighlightedLandMark(reference.Canvas(), at, symbol, highlight);
          painter.DrawHighlighted(cached.Canvas(), at, symbol, highlight);
        } else {
          DrawLandMarkSymbol(reference.Canvas(), at, symbol);
          painter.DrawSymbol(cached.Canvas(), at, symbol);
          ASSERT_EQ(StateOf(reference.Canvas()), StateOf(cached.Canvas())) << i;
          DrawLandMarkCaption(reference.Canvas(), at, caption);
          painter.DrawCaption(cached.Canvas(), at, caption);
        }
        ASSERT_EQ(StateOf(reference.Canvas()), StateOf(cached.Canvas())) << i;
        ASSERT_TRUE(reference.Image() == cached.Image())
            << "format " << format << " round " << round << " landmark " << i;
      }
    }
  }
}

// Captions turned by every whole degree, in both fonts, on a textured ground: the painter's
// glyph masks against the canvas's TextOut. The text has kerned pairs and a ligature.
TEST(LandMarkPainter, TurnedCaptionsAtEveryDegree) {
  TLandMarkPainter painter;
  int64_t differing = 0, pixels = 0;
  int largest = 0;
  for (const char* font : {"DejaVu Sans", "DejaVu Serif"}) {
    for (int32_t direction = 1; direction < 360; ++direction) {
      TBitmap reference(90, 90, pf15bit), cached(90, 90, pf15bit);
      Texture(reference);
      Texture(cached);
      TLMTextProperties caption =
          Caption("Wavy office 47", taCenter, vaCenter, direction, direction % 2 == 1);
      caption.FontName = font;
      caption.Size = 7 + direction % 5;
      caption.FontStyles = static_cast<uint8_t>(direction % 4);
      caption.FGColor = static_cast<TColor>(direction * 0x0A0B0C);
      DrawLandMarkCaption(reference.Canvas(), {45, 45}, caption);
      painter.DrawCaption(cached.Canvas(), {45, 45}, caption);
      for (int32_t y = 0; y < 90; ++y) {
        for (int32_t x = 0; x < 90; ++x) {
          const TColor p = reference.Canvas().Pixel(x, y), q = cached.Canvas().Pixel(x, y);
          ++pixels;
          if (p == q) continue;
          ++differing;
          for (int shift = 0; shift < 24; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                 static_cast<int>((q >> shift) & 0xFF)));
          }
        }
      }
    }
  }
  EXPECT_EQ(differing, 0) << "of " << pixels << ", largest channel difference " << largest;
}

// Fonts at the largest size the glyph masks take (the glyph's reach is then the scratch area's
// whole side): the same pixels as the canvas, and under ASan no read outside the scratch.
TEST(LandMarkPainter, CaptionsAtTheLargestKeptFontSize) {
  TLandMarkPainter painter;
  for (const int32_t size : {44, 46, 47, 48, 49}) {
    for (const int32_t direction : {0, 45, 200}) {
      SCOPED_TRACE(testing::Message() << size << " pt, " << direction << " degrees");
      TBitmap reference(400, 400, pf15bit), cached(400, 400, pf15bit);
      Texture(reference);
      Texture(cached);
      TLMTextProperties caption = Caption("Wg@", taCenter, vaCenter, direction, true);
      caption.FontName = "DejaVu Sans";
      caption.Size = size;
      DrawLandMarkCaption(reference.Canvas(), {200, 200}, caption);
      painter.DrawCaption(cached.Canvas(), {200, 200}, caption);
      EXPECT_TRUE(reference.Image() == cached.Image());
    }
  }
}

// A budget far below what the captions and their colours need: what is kept stays within it,
// and captions drawn after older ones were given up still have the canvas's pixels.
TEST(LandMarkPainter, KeepsWithinItsBudget) {
  TLandMarkPainter painter(size_t{256} << 10);
  TBitmap reference(200, 100, pf15bit), cached(200, 100, pf15bit);
  for (int i = 0; i < 3000; ++i) {
    TLMTextProperties caption =
        Caption("Point " + std::to_string(i), taLeftJustify, vaTop, i % 3 == 0 ? i % 360 : 0);
    caption.FGColor = static_cast<TColor>(0x203040 * (i % 5));  // a blend table each
    const TPoint at{20 + i % 160, 20 + i % 60};
    DrawLandMarkCaption(reference.Canvas(), at, caption);
    painter.DrawCaption(cached.Canvas(), at, caption);
    ASSERT_LE(painter.Bytes(), size_t{256} << 10) << i;
  }
  EXPECT_GT(painter.Bytes(), size_t{128} << 10);
  EXPECT_TRUE(reference.Image() == cached.Image());
}

// ---- sizes from hostile files --------------------------------------------------------------

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// Symbols of any Size and Length (a landmark file holds any 32-bit value) draw only what falls on
// the 40 x 40 bitmap, in time bounded by it. Where the shape's edges are level, upright or at 45
// degrees the expected pixels are exact, also when the landmark lies two billion pixels away;
// shapes that cover the bitmap fill it.
TEST(LandMarkSymbols, HugeSizesDrawTheirPixelsOnTheBitmap) {
  using TExpected = std::function<char(int32_t px, int32_t py)>;
  const TExpected allBG = [](int32_t, int32_t) { return 'B'; };
  const TExpected allWhite = [](int32_t, int32_t) { return '.'; };
  // Cross at (20, 20): FG arms over the bitmap, a BG halo one pixel either side unless transparent.
  const auto cross = [](bool halo) {
    return [halo](int32_t px, int32_t py) {
      if (px == 20 || py == 20) return 'F';
      return halo && (std::abs(px - 20) <= 1 || std::abs(py - 20) <= 1) ? 'B' : '.';
    };
  };
  // Spade whose right corner is (20, 20): d = 0 on its two edges there, d < 0 inside.
  const auto spade = [](bool filled) {
    return [filled](int32_t px, int32_t py) {
      const int32_t d = px - 20 + std::abs(py - 20);
      return d == 0 ? 'F' : d < 0 && filled ? 'B' : '.';
    };
  };
  // Cross box centred on (20, 20): its diagonals px = py and px + py = 40.
  const auto crossBox = [](bool filled) {
    return [filled](int32_t px, int32_t py) {
      return px == py || px + py == 40 ? 'F' : filled ? 'B' : '.';
    };
  };
  // A filled square whose right edge is column 20: the BG outline there, the FG box one inside.
  const TExpected squareEdge = [](int32_t px, int32_t) {
    return px > 20 ? '.' : px == 19 ? 'F' : 'B';
  };
  const struct {
    const char* Name;
    TSymbolProperties Symbol;
    int64_t X, Y;  // the landmark, relative to (20, 20) minus Size where Shifted
    bool Shifted;
    TExpected Expected;
  } cases[] = {
      {"cross 1e8", Props(lmCross, false, 100'000'000), 20, 20, false, cross(true)},
      {"cross max", Props(lmCross, false, kMaxInt), 20, 20, false, cross(true)},
      {"cross min", Props(lmCross, false, kMinInt), 20, 20, false, cross(true)},
      {"cross max transparent", Props(lmCross, true, kMaxInt), 20, 20, false, cross(false)},
      {"square 1e9", Props(lmSquare, false, 1'000'000'000), 20, 20, false, allBG},
      {"square min", Props(lmSquare, false, kMinInt), 20, 20, false, allBG},
      {"square max transparent", Props(lmSquare, true, kMaxInt), 20, 20, false, allWhite},
      {"square edge 1e9", Props(lmSquare, false, 1'000'000'000), 20, 20, true, squareEdge},
      {"square edge max", Props(lmSquare, false, kMaxInt), 20, 20, true, squareEdge},
      {"triangle 1e9", Props(lmTriangle, false, 1'000'000'000), 20, 20, false, allBG},
      {"triangle max", Props(lmTriangle, false, kMaxInt, 77), 20, 20, false, allBG},
      {"triangle min", Props(lmTriangle, false, kMinInt, 200), 20, 20, false, allBG},
      {"triangle max transparent", Props(lmTriangle, true, kMaxInt), 20, 20, false, allWhite},
      {"circle 1e9", Props(lmCircle, false, 1'000'000'000), 20, 20, false, allBG},
      {"circle max", Props(lmCircle, false, kMaxInt), 20, 20, false, allBG},
      {"circle min", Props(lmCircle, false, kMinInt), 20, 20, false, allBG},
      {"circle max transparent", Props(lmCircle, true, kMaxInt), 20, 20, false, allWhite},
      {"cross box max", Props(lmCrossBox, false, kMaxInt), 20, 20, false, crossBox(true)},
      {"cross box 1e9 transparent", Props(lmCrossBox, true, 1'000'000'000), 20, 20, false,
       crossBox(false)},
      {"spade 1e8", Props(lmSpade, false, 100'000'000), 20, 20, true, spade(true)},
      {"spade max", Props(lmSpade, false, kMaxInt), 20, 20, true, spade(true)},
      {"spade max transparent", Props(lmSpade, true, kMaxInt), 20, 20, true, spade(false)},
      // Shafts to the right and to the left; the heads lie far away.
      {"arrow from, shaft max", Props(lmArrowFrom, false, 3, 90, kMaxInt), 20, 20, false,
       [](int32_t px, int32_t py) { return py == 20 && px >= 20 ? 'F' : '.'; }},
      {"arrow to, shaft min", Props(lmArrowTo, true, 0, 90, kMinInt), 20, 20, false,
       [](int32_t px, int32_t py) { return py == 20 && px < 20 ? 'F' : '.'; }},
      {"arrow from, barbs max", Props(lmArrowFrom, false, kMaxInt, 90, 0), 20, 20, false, nullptr},
      {"arrow to, barbs max", Props(lmArrowTo, false, kMaxInt, 0, 0), 20, 20, false, nullptr},
      {"arrow to, barbs min", Props(lmArrowTo, true, kMinInt, 0, kMaxInt), 20, 20, false, nullptr},
  };
  for (const auto& c : cases) {
    const TPoint at{static_cast<int32_t>(c.Shifted ? c.X - c.Symbol.Size : c.X),
                    static_cast<int32_t>(c.Y)};
    for (const bool painted : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (painted ? ", painter" : ", canvas"));
      TBitmap bitmap(40, 40, pf15bit);
      TLandMarkPainter painter;
      if (painted) {
        painter.DrawSymbol(bitmap.Canvas(), at, c.Symbol);
      } else {
        DrawLandMarkSymbol(bitmap.Canvas(), at, c.Symbol);
      }
      if (!c.Expected) {
        // Barbs reaching far: the head's point is drawn, a pixel 15 up the wedge of a head
        // pointing up (arrow to, direction 0) is filled, one beside it is not.
        EXPECT_EQ(bitmap.Canvas().Pixel(20, 20), kFG);
        if (c.Symbol.Kind == lmArrowTo && !c.Symbol.Transparent) {
          EXPECT_EQ(bitmap.Canvas().Pixel(20, 5), kBG);
          EXPECT_EQ(bitmap.Canvas().Pixel(5, 5), kWhite);
        }
        continue;
      }
      int wrong = 0;
      for (int32_t py = 0; py < 40; ++py) {
        for (int32_t px = 0; px < 40; ++px) {
          const TColor p = bitmap.Canvas().Pixel(px, py);
          const char got = p == kFG ? 'F' : p == kBG ? 'B' : p == kWhite ? '.' : '?';
          if (got != c.Expected(px, py) && ++wrong <= 3) {
            ADD_FAILURE() << "pixel " << px << "," << py << " is " << got << ", expected "
                          << c.Expected(px, py);
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Captions of hostile size, offset and direction: no arithmetic leaves its range, a caption whose
// anchor lies billions of pixels away draws nothing, and the largest font fills the bitmap with
// its background cell (its glyphs start far below the top-left corner).
TEST(LandMarkCaptions, HostileSizesAndOffsets) {
  const struct {
    const char* Name;
    int32_t Size, Dx, Dy, Direction;
    bool Blank;  // nothing on the bitmap
  } cases[] = {
      {"dx max", 10, kMaxInt, 0, 0, true},
      {"dx min", 10, kMinInt, 0, 30, true},
      {"dy max", 10, 0, kMaxInt, 0, true},
      {"dy min, direction max", 10, 0, kMinInt, kMaxInt, true},
      {"size max", kMaxInt, -30, -30, 0, false},
  };
  for (const auto& c : cases) {
    for (const bool painted : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (painted ? ", painter" : ", canvas"));
      TBitmap bitmap(40, 40, pf15bit);
      TLMTextProperties caption = Caption("Hg", taLeftJustify, vaTop, c.Direction);
      caption.Size = c.Size;
      caption.dx = c.Dx;
      caption.dy = c.Dy;
      TLandMarkPainter painter;
      if (painted) {
        painter.DrawCaption(bitmap.Canvas(), {20, 20}, caption);
      } else {
        DrawLandMarkCaption(bitmap.Canvas(), {20, 20}, caption);
      }
      EXPECT_EQ(CountColour(bitmap, c.Blank ? kWhite : kBG), 40 * 40);
    }
  }
}

// The caption masks are bounded: a long caption at 200 points turned 45 degrees, whose mask would
// be a square of some 25 000 pixels a side, is drawn as the canvas draws it without any large
// allocation, and the same again from the painter's caches.
TEST(LandMarkPainter, LargeTurnedCaptionsNeedNoLargeAllocation) {
  TLMTextProperties caption = Caption(std::string(80, 'W'), taCenter, vaCenter, 45);
  caption.Size = 200;
  TBitmap reference(300, 200, pf15bit);
  DrawLandMarkCaption(reference.Canvas(), {150, 100}, caption);
  TBitmap cached(300, 200, pf15bit);
  TLandMarkPainter painter;
  {
    const TFailingAllocations refuse(size_t{32} << 20);
    EXPECT_NO_THROW(painter.DrawCaption(cached.Canvas(), {150, 100}, caption));
    EXPECT_TRUE(reference.Image() == cached.Image());
    EXPECT_NO_THROW(painter.DrawCaption(cached.Canvas(), {150, 100}, caption));
  }
  EXPECT_TRUE(reference.Image() == cached.Image());
  EXPECT_GT(CountColour(cached, kBG), 1000);
}

// A 1000-point caption on a map: adding it and painting raise nothing, and it is drawn.
TEST(LandMarkPainter, ThousandPointCaptionOnTheMap) {
  TGeoMap map;
  map.resize(120, 90);
  map.show();
  TBitmap image(200, 100);
  map.SetMapBitmap(image);
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(0.0, 0.0, 0, 0);
  map.AddCalibPoint(0.0, 2.0, 200, 0);
  map.AddCalibPoint(-1.0, 0.0, 0, 100);
  TLandMark lm = map.LandMarkDefault();
  lm.Caption.Transparent = false;
  lm.Caption.BGColor = kBG;
  lm.Caption.Direction = 30;
  map.SetLandMarkDefault(lm);
  EXPECT_NO_THROW(map.AddLandMark(-0.45, 0.6, 0.0, std::string(80, 'M'), 1000, kFG));
  EXPECT_NO_THROW(map.Paint());
  EXPECT_GT(CountColour(map.FrontBuffer(), kBG), 100);
}

// ---- a sheet to look at
// --------------------------------------------------------------------------

// Every kind (and one out-of-range kind) in both transparency cases on a grey ground, with captions
// turned in steps of 45 degrees below them; written as symbols_sheet.png beside the test program,
// every pixel doubled.
TEST(LandMarkSheet, WritesEveryKindAndRotatedCaptions) {
  TBitmap sheet(560, 330, pf15bit);
  TCanvas& canvas = sheet.Canvas();
  canvas.SetBrushColor(0xC0C0C0);
  canvas.FillRect(0, 0, 560, 330);
  for (int kind = 0; kind <= 9; ++kind) {
    for (int transparent = 0; transparent < 2; ++transparent) {
      const TPoint at{30 + 55 * kind, 30 + 60 * transparent};
      DrawLandMarkSymbol(
          canvas, at,
          {static_cast<TLandMarkElement>(kind), 9, 0xFF0000, 0x00FFFF, transparent == 1, 30, 20});
    }
  }
  for (int step = 0; step < 8; ++step) {
    const TPoint at{40 + 65 * step, 240};
    DrawLandMarkSymbol(canvas, at, {lmCross, 3, 0x0000FF, 0xFFFFFF, true, 0, 0});
    TLMTextProperties c = Caption("Label " + std::to_string(45 * step), taLeftJustify, vaCenter,
                                  45 * step, step % 2 == 1);
    c.FGColor = 0x000080;
    c.BGColor = 0xFFFFFF;
    DrawLandMarkCaption(canvas, at, c);
  }
  // What a person looks for on the sheet, first each symbol's extent in its outline colour about
  // its point (S 9, Length 20, Direction 30): the triangle's vertices (4, -8), (4, 8), (-9, 0); the
  // arrows' far end (10, -17); filled square and box drawn inside a ring of the fill colour; the
  // circle one short at the right and bottom; the unknown kind the small cross; lmUserDef nothing.
  const auto colourBox = [&](TColor Colour, TBox Within) {
    TBox box;
    for (int32_t y = Within.Top; y <= Within.Bottom; ++y) {
      for (int32_t x = Within.Left; x <= Within.Right; ++x) {
        if (canvas.Pixel(x, y) != Colour) continue;
        box.Left = std::min(box.Left, x), box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y), box.Bottom = std::max(box.Bottom, y);
      }
    }
    return box;
  };
  const TBox kExtents[10][2] = {  // {filled, transparent}, relative to the symbol's point
      {{-9, -9, 9, 9}, {-9, -9, 9, 9}},     {{-8, -8, 8, 8}, {-9, -9, 9, 9}},
      {{-9, -8, 4, 8}, {-9, -8, 4, 8}},     {{-9, -9, 8, 8}, {-9, -9, 8, 8}},
      {{0, -17, 10, 0}, {0, -17, 10, 0}},   {{0, -17, 10, 0}, {0, -17, 10, 0}},
      {{-8, -8, 8, 8}, {-9, -9, 9, 9}},     {{-9, -9, 9, 9}, {-9, -9, 9, 9}},
      {},                                   {{-4, -4, 4, 4}, {-4, -4, 4, 4}},
  };
  for (int kind = 0; kind <= 9; ++kind) {
    for (int transparent = 0; transparent < 2; ++transparent) {
      const TPoint at{30 + 55 * kind, 30 + 60 * transparent};
      const TBox box = colourBox(0xFF0000, {at.X - 25, at.Y - 25, at.X + 25, at.Y + 25});
      const TBox& e = kExtents[kind][transparent];
      if (e.Empty()) {
        EXPECT_TRUE(box.Empty()) << "kind " << kind << " transparent " << transparent;
        continue;
      }
      EXPECT_EQ(box.Left - at.X, e.Left) << "kind " << kind << " transparent " << transparent;
      EXPECT_EQ(box.Top - at.Y, e.Top) << "kind " << kind << " transparent " << transparent;
      EXPECT_EQ(box.Right - at.X, e.Right) << "kind " << kind << " transparent " << transparent;
      EXPECT_EQ(box.Bottom - at.Y, e.Bottom) << "kind " << kind << " transparent " << transparent;
    }
  }
  // The level and the squarely turned captions have a white cell: left-justified and centred
  // across the text, it turns about the anchor's side of the text.
  const TPoint e = Extent(Caption("Label 0", taLeftJustify, vaCenter));
  for (int step = 0; step < 8; step += 2) {
    const TPoint at{40 + 65 * step, 240};
    const std::string text = "Label " + std::to_string(45 * step);
    const TPoint te = Extent(Caption(text, taLeftJustify, vaCenter));
    ASSERT_EQ(te.Y, e.Y);
    const int32_t w = te.X, h = te.Y, hh = h / 2;
    const TBox cells[] = {{at.X, at.Y - hh, at.X + w - 1, at.Y - hh + h - 1},
                          {at.X - hh, at.Y - w, at.X - hh + h - 1, at.Y - 1},
                          {at.X - w, at.Y + hh - h, at.X - 1, at.Y + hh - 1},
                          {at.X + hh - h, at.Y, at.X + hh - 1, at.Y + w - 1}};
    const TBox& cell = cells[step / 2];
    const TBox box =
        colourBox(0xFFFFFF, {cell.Left - 3, cell.Top - 3, cell.Right + 3, cell.Bottom + 3});
    EXPECT_EQ(box.Left, cell.Left) << text;
    EXPECT_EQ(box.Top, cell.Top) << text;
    EXPECT_EQ(box.Right, cell.Right) << text;
    EXPECT_EQ(box.Bottom, cell.Bottom) << text;
  }
  const QString path = QCoreApplication::applicationDirPath() + "/symbols_sheet.png";
  // Doubled pixel for pixel, so that single pixels can be seen.
  ASSERT_TRUE(sheet.Image()
                  .scaled(2 * 560, 2 * 330, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                  .save(path));
  EXPECT_GT(CountColour(sheet, 0xFF0000), 100);
}

}  // namespace
