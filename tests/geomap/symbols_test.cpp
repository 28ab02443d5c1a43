// Landmark symbols, captions and the highlighted landmark on small 15-bit bitmaps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "KVL_geomap_symbols.h"
#include "TBitmap.h"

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
