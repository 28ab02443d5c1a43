#include "KVL_geomap_symbols.h"

#include <QGlyphRun>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "KVL_angles.h"
#include "TBitmap.h"

namespace {

// Half text extents to move the anchor by: 0 for left / top, 1 for centre, 2 for right / bottom;
// -1 for a value outside the enumeration, which draws no text.
int AlignmentSteps(TAlignment Alignment) {
  switch (Alignment) {
    case taLeftJustify: return 0;
    case taCenter: return 1;
    case taRightJustify: return 2;
  }
  return -1;
}

int AlignmentSteps(TVerticalAlignment Alignment) {
  switch (Alignment) {
    case vaTop: return 0;
    case vaCenter: return 1;
    case vaBottom: return 2;
  }
  return -1;
}

// Nearest integer, a half going to the even neighbour (the default rounding mode).
int32_t Round(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

constexpr double kBarbAngle = 20.0 * kPi / 180.0;  // barbs either side of the shaft

void Line(TCanvas& Canvas, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
  Canvas.MoveTo(X0, Y0);
  Canvas.LineTo(X1, Y1);
}

// The open square outline from (x - S, y - S) round to itself.
void SquareOutline(TCanvas& Canvas, int32_t x, int32_t y, int32_t S) {
  Canvas.MoveTo(x - S, y - S);
  Canvas.LineTo(x - S, y + S);
  Canvas.LineTo(x + S, y + S);
  Canvas.LineTo(x + S, y - S);
  Canvas.LineTo(x - S, y - S);
}

// The filled box of lmSquare and lmCrossBox: the outline in the fill colour, then the box drawn
// one pixel inside it with the line colour and the fill.
void FilledSquare(TCanvas& Canvas, int32_t x, int32_t y, int32_t S, TColor FG, TColor BG) {
  Canvas.SetPenColor(BG);
  SquareOutline(Canvas, x, y, S);
  Canvas.SetPenColor(FG);
  Canvas.SetBrushColor(BG);
  Canvas.Rectangle(x - S + 1, y - S + 1, x + S, y + S);
}

int64_t FloorDiv(int64_t A, int64_t B) {
  const int64_t q = A / B;
  return (A % B != 0 && (A < 0) != (B < 0)) ? q - 1 : q;
}
int64_t CeilDiv(int64_t A, int64_t B) { return -FloorDiv(-A, B); }

// A filled convex polygon as the desktop draws it: the brush on every pixel inside or on the
// outline, then the pen along the closed outline through every vertex, traced with LineTo so that
// it is the transparent symbol's outline pixel for pixel. Pixels are sampled at their integer
// coordinates; an inside pixel then never lies beyond the rasterised outline, nor is one missed
// between outline and fill. The pen position stays where it was, as after Polygon.
void FilledPolygon(TCanvas& Canvas, std::initializer_list<TPoint> Points) {
  const TPoint* begin = Points.begin();
  const size_t n = Points.size();
  int32_t top = begin->Y, bottom = begin->Y;
  for (const TPoint& p : Points) top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
  for (int32_t y = top; y <= bottom; ++y) {
    int64_t left = INT64_MAX, right = INT64_MIN;
    for (size_t k = 0; k < n; ++k) {
      const TPoint a = begin[k], b = begin[(k + 1) % n];
      if (y < std::min(a.Y, b.Y) || y > std::max(a.Y, b.Y)) continue;
      if (a.Y == b.Y) {
        left = std::min<int64_t>({left, a.X, b.X});
        right = std::max<int64_t>({right, a.X, b.X});
        continue;
      }
      // x = a.X + (y - a.Y) (b.X - a.X) / (b.Y - a.Y), kept exact as a fraction.
      const int64_t num = int64_t{a.X} * (b.Y - a.Y) + int64_t{y - a.Y} * (b.X - a.X);
      const int64_t den = int64_t{b.Y} - a.Y;
      left = std::min(left, CeilDiv(num, den));
      right = std::max(right, FloorDiv(num, den));
    }
    if (left <= right) {
      Canvas.FillRect(static_cast<int32_t>(left), y, static_cast<int32_t>(right + 1), y + 1);
    }
  }
  const TPoint penPos = Canvas.PenPos();
  Canvas.MoveTo(begin->X, begin->Y);
  for (size_t k = 1; k < n; ++k) Canvas.LineTo(begin[k].X, begin[k].Y);
  Canvas.LineTo(begin->X, begin->Y);
  Canvas.MoveTo(penPos.X, penPos.Y);
}

void Cross(TCanvas& Canvas, int32_t x, int32_t y, int32_t S) {
  Line(Canvas, x, y - S, x, y + S + 1);
  Line(Canvas, x - S, y, x + S + 1, y);
}

// What a symbol draws, relative to its landmark: the normalised kind (any unknown kind becomes
// kDefaultCross), the size and, for the triangle and the arrows, the rounded points. The points
// hold offsets from the landmark because rounding x + S sin(...) as a whole depends on the
// landmark's own position (a half goes to the even neighbour).
constexpr uint8_t kDefaultCross = lmUserDef + 1;

struct TShape {
  uint8_t Kind = kDefaultCross;
  bool Transparent = false;
  int32_t S = 0;
  TPoint P[3];  // triangle: p1 ... p3; arrows: far end of the shaft, barb ends b1, b2
  friend bool operator==(const TShape&, const TShape&) = default;
};

TShape ShapeOf(TPoint At, const TSymbolProperties& Symbol) {
  TShape shape;
  shape.Kind = Symbol.Kind <= lmUserDef ? static_cast<uint8_t>(Symbol.Kind) : kDefaultCross;
  if (shape.Kind == kDefaultCross || shape.Kind == lmUserDef) return shape;
  shape.Transparent = Symbol.Transparent;
  shape.S = Symbol.Size;
  const int32_t x = At.X, y = At.Y, S = Symbol.Size, L = Symbol.Length;
  const double phi = Symbol.Direction * kPi / 180.0;
  if (shape.Kind == lmTriangle) {
    const double theta[3] = {0.0, 2.0 * kPi / 3.0, -2.0 * kPi / 3.0};
    for (int k = 0; k < 3; ++k) {
      shape.P[k] = {Round(x + S * std::sin(phi + theta[k])) - x,
                    Round(y - S * std::cos(phi + theta[k])) - y};
    }
  } else if (shape.Kind == lmArrowFrom || shape.Kind == lmArrowTo) {
    // The far end of the shaft rounds the sum; the barbs round only their offsets.
    shape.P[0] = {Round(x + L * std::sin(phi)) - x, Round(y - L * std::cos(phi)) - y};
    // ArrowFrom's barbs point back towards the landmark, ArrowTo's towards the far end.
    const int32_t sign = shape.Kind == lmArrowFrom ? -1 : 1;
    shape.P[1] = {sign * Round(S * std::sin(phi + kBarbAngle)),
                  -sign * Round(S * std::cos(phi + kBarbAngle))};
    shape.P[2] = {sign * Round(S * std::sin(phi - kBarbAngle)),
                  -sign * Round(S * std::cos(phi - kBarbAngle))};
  }
  return shape;
}

// The symbol's pen and brush calls on the canvas, landmark at At.
void DrawShape(TCanvas& Canvas, TPoint At, TColor FG, TColor BG, const TShape& Shape) {
  const int32_t x = At.X, y = At.Y, S = Shape.S;
  const bool transparent = Shape.Transparent;
  const auto point = [&](int k) { return TPoint{x + Shape.P[k].X, y + Shape.P[k].Y}; };
  switch (Shape.Kind) {
    case lmCross:
      if (!transparent) {
        Canvas.SetPenColor(BG);
        for (int32_t dx = -1; dx <= 1; ++dx) {
          for (int32_t dy = -1; dy <= 1; ++dy) Cross(Canvas, x + dx, y + dy, S);
        }
      }
      Canvas.SetPenColor(FG);
      Cross(Canvas, x, y, S);
      break;
    case lmSquare:
      if (transparent) {
        Canvas.SetPenColor(FG);
        SquareOutline(Canvas, x, y, S);
      } else {
        FilledSquare(Canvas, x, y, S, FG, BG);
      }
      break;
    case lmTriangle: {
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      const TPoint p1 = point(0), p2 = point(1), p3 = point(2);
      if (transparent) {
        Canvas.MoveTo(p1.X, p1.Y);
        Canvas.LineTo(p2.X, p2.Y);
        Canvas.LineTo(p3.X, p3.Y);
        Canvas.LineTo(p1.X, p1.Y);
      } else {
        FilledPolygon(Canvas, {p1, p2, p3});
      }
      break;
    }
    case lmCircle:
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      if (transparent) Canvas.SetBrushStyle(bsClear);
      Canvas.Ellipse(x - S, y - S, x + S, y + S);
      break;
    case lmArrowFrom:
    case lmArrowTo: {
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      const bool from = Shape.Kind == lmArrowFrom;
      const TPoint head = from ? point(0) : At;
      const TPoint tail = from ? At : point(0);
      const TPoint b1{head.X + Shape.P[1].X, head.Y + Shape.P[1].Y};
      const TPoint b2{head.X + Shape.P[2].X, head.Y + Shape.P[2].Y};
      Line(Canvas, tail.X, tail.Y, head.X, head.Y);
      if (transparent) {
        Canvas.LineTo(b1.X, b1.Y);
        Line(Canvas, head.X, head.Y, b2.X, b2.Y);
      } else {
        FilledPolygon(Canvas, {head, b1, b2});
      }
      break;
    }
    case lmCrossBox:
      if (transparent) {
        Canvas.SetPenColor(FG);
        SquareOutline(Canvas, x, y, S);
        Canvas.LineTo(x + S, y + S);
        Line(Canvas, x - S, y + S, x + S, y - S);
      } else {
        FilledSquare(Canvas, x, y, S, FG, BG);
        Line(Canvas, x - S + 1, y + S - 1, x + S, y - S);
        Line(Canvas, x + S - 1, y + S - 1, x - S, y - S);
      }
      break;
    case lmSpade:
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      if (transparent) {
        Canvas.MoveTo(x, y - S);
        Canvas.LineTo(x + S, y);
        Canvas.LineTo(x, y + S);
        Canvas.LineTo(x - S, y);
        Canvas.LineTo(x, y - S);
      } else {
        FilledPolygon(Canvas, {{x + S, y}, {x, y + S}, {x - S, y}, {x, y - S}});
      }
      break;
    case lmUserDef:
      break;
    default:
      Canvas.SetPenColor(FG);
      Line(Canvas, x - 4, y, x + 5, y);
      Line(Canvas, x, y - 4, x, y + 5);
      break;
  }
}

}  // namespace

void DrawLandMarkSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol) {
  DrawShape(Canvas, At, Symbol.FGColor, Symbol.BGColor, ShapeOf(At, Symbol));
}

void DrawHighlightedLandMark(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol,
                             const TLandMarkHighlight& Highlight) {
  TSymbolProperties highlighted = Symbol;
  highlighted.FGColor = Highlight.FGColor;
  highlighted.BGColor = Highlight.BGColor;
  highlighted.Transparent = Highlight.Transparent;
  DrawLandMarkSymbol(Canvas, At, highlighted);
}

void DrawLandMarkCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption) {
  if (Caption.Text.Length == 0) return;
  Canvas.SetBrushColor(Caption.BGColor);
  Canvas.SetFontColor(Caption.FGColor);
  Canvas.SetFontSize(Caption.Size);
  Canvas.SetFontStyles(Caption.FontStyles);
  Canvas.SetFontName(Caption.FontName);
  Canvas.SetBrushStyle(Caption.Transparent ? bsClear : bsSolid);
  // A caption without rotation is written level, whatever an earlier caption left.
  Canvas.SetFontAngle(Caption.Direction);
  const int a = AlignmentSteps(Caption.HAlignment);
  const int b = AlignmentSteps(Caption.VAlignment);
  if (a < 0 || b < 0) return;
  const std::string text = Caption.Text.ToString();
  const int32_t hw = Canvas.TextWidth(text) / 2, hh = Canvas.TextHeight(text) / 2;
  const double theta = Caption.Direction * kPi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  Canvas.TextOut(At.X + Caption.dx + Round(-a * hw * c - b * hh * s),
                 At.Y + Caption.dy + Round(a * hw * s - b * hh * c), text);
}

// ---- TLandMarkPainter --------------------------------------------------------------------------

namespace {

// Marker colours of the scratch drawings that record which pixels a symbol writes.
constexpr TColor kMarkFG = 0x0000FF, kMarkBG = 0x00FF00, kMarkNone = 0x000000;
constexpr TColor kSentinelPen = 0x010203, kSentinelBrush = 0x030201;
constexpr TPoint kSentinelPos{-1000000, -1000000};
constexpr int32_t kSpriteReach = 60;   // symbols reaching farther are drawn through the canvas
constexpr size_t kMaxSprites = 32768;  // shapes differ by size, direction and length
constexpr size_t kMaxCaptionBytes = size_t{64} << 20;  // pixels kept for captions, about 64 MB

enum TRole : uint8_t { roNone, roFG, roBG };

// A run of pixels [X0, X1) on row Y, offsets from the anchor.
struct TRun {
  int16_t Y, X0, X1;
  uint8_t Role;   // symbols: roFG or roBG
  uint32_t Data;  // captions: index of the run's first coverage byte
};

// What a symbol leaves on the canvas besides its pixels.
struct TSprite {
  std::vector<TRun> Runs;
  TRole Pen = roNone;                // the final pen colour
  bool SetsBrush = false;            // the brush colour becomes BG ...
  TBrushStyle BrushStyle = bsSolid;  // ... with this style
  bool MovesPen = false;
  TPoint PenOffset;  // final pen position relative to the landmark
};

struct TShapeHash {
  size_t operator()(const TShape& S) const {
    size_t h = S.Kind * 31u + S.Transparent;
    h = h * 1000003u + static_cast<uint32_t>(S.S);
    for (const TPoint& p : S.P)
      h = (h * 1000003u + static_cast<uint32_t>(p.X)) * 31u + static_cast<uint32_t>(p.Y);
    return h;
  }
};

// A caption's text as it lies around the TextOut point: coverage of the glyphs (0 ... 255) and the
// background cell, both as runs.
struct TCaptionMask {
  int32_t HalfWidth = 0, HalfHeight = 0;  // text width div 2, height div 2
  int32_t OddWidth = 0, OddHeight = 0;    // the remainders
  std::vector<TRun> Ink;                  // Data indexes Coverage
  std::vector<TRun> Cell;                 // the pixels the solid background fills
  std::vector<uint8_t> Coverage;
  bool Exact = false;  // false: the layers do not reproduce the text, the canvas draws it
  size_t Bytes() const {
    return Coverage.size() + (Ink.size() + Cell.size()) * sizeof(TRun) + sizeof(*this);
  }
};

// RGB555 storage of a colour as the canvas writes it (each channel truncated to 5 bits), and the
// 8-bit channels Qt blends with (5 bits widened as v << 3 | v >> 2).
uint16_t Pack555(uint32_t R, uint32_t G, uint32_t B) {
  return static_cast<uint16_t>((R >> 3) << 10 | (G >> 3) << 5 | (B >> 3));
}
uint32_t Widen5(uint32_t V) { return V << 3 | V >> 2; }
uint32_t Red(TColor C) { return C & 0xFF; }
uint32_t Green(TColor C) { return (C >> 8) & 0xFF; }
uint32_t Blue(TColor C) { return (C >> 16) & 0xFF; }
uint32_t NativeOf(bool Is555, TColor C) {
  return Is555 ? Pack555(Red(C), Green(C), Blue(C))
               : 0xFF000000u | Red(C) << 16 | Green(C) << 8 | Blue(C);
}

// The raster engine's blend of a glyph's coverage A (1 ... 254) over an 8-bit channel D, on the
// 8-bit-per-channel formats it handles generically (the 15-bit bitmaps among them):
// (S A + D (255 - A)) / 255 rounded to nearest. Checked pixel by pixel against the engine.
uint32_t BlendGlyph(uint32_t S, uint32_t D, uint32_t A) {
  return (S * A + D * (255 - A) + 127) / 255;
}

// The 5-bit result of blending one colour's channels at every coverage over every 5-bit
// destination value: BlendGlyph widened and truncated as the engine stores 15-bit pixels.
struct TGlyphBlend {
  uint8_t Out[256][3][32];  // [coverage][red, green, blue][destination]
  explicit TGlyphBlend(TColor Colour) {
    const uint32_t source[3] = {Red(Colour), Green(Colour), Blue(Colour)};
    for (uint32_t a = 0; a < 256; ++a) {
      for (int c = 0; c < 3; ++c) {
        for (uint32_t d = 0; d < 32; ++d) {
          Out[a][c][d] = static_cast<uint8_t>(BlendGlyph(source[c], Widen5(d), a) >> 3);
        }
      }
    }
  }
};

}  // namespace

struct TLandMarkPainter::TCaches {
  std::unordered_map<TShape, TSprite, TShapeHash> Sprites;
  std::unordered_map<std::string, TCaptionMask> Captions;
  size_t CaptionBytes = 0;
  std::unique_ptr<TBitmap> Scratch;

  TBitmap& ScratchOfSize(int32_t Side) {
    if (!Scratch || Scratch->Width() < Side) Scratch = std::make_unique<TBitmap>(Side, Side);
    return *Scratch;
  }
  const TSprite& SpriteOf(const TShape& Shape);
  const TCaptionMask& CaptionOf(const std::string& Key, const TLMTextProperties& Caption,
                                bool Antialiased);
  std::string Key;                   // DrawCaption's key buffer
  QImage Coverage;                   // CaptionOf's scratch for glyph coverage
  std::unique_ptr<TBitmap> Measure;  // CaptionOf's canvas for text extents
  std::unordered_map<TColor, std::unique_ptr<TGlyphBlend>> Blends;  // by text colour

  const TGlyphBlend& BlendOf(TColor Colour) {
    auto& blend = Blends[Colour & 0xFFFFFF];
    if (!blend) {
      if (Blends.size() > 256) {  // 24 KB each
        Blends.clear();
        return *(Blends[Colour & 0xFFFFFF] = std::make_unique<TGlyphBlend>(Colour));
      }
      blend = std::make_unique<TGlyphBlend>(Colour);
    }
    return *blend;
  }
};

// Draws the shape once on the scratch bitmap in marker colours and keeps its pixels as runs and
// its effect on pen and brush.
const TSprite& TLandMarkPainter::TCaches::SpriteOf(const TShape& Shape) {
  if (auto found = Sprites.find(Shape); found != Sprites.end()) return found->second;
  if (Sprites.size() >= kMaxSprites) Sprites.clear();
  int32_t reach = std::abs(Shape.S) + 2;
  for (const TPoint& p : Shape.P) reach = std::max(reach, std::abs(p.X) + std::abs(p.Y) + 2);
  reach = std::max(reach, 6);  // the fixed cross
  const int32_t side = 2 * reach + 1;
  TQtCanvas& canvas = ScratchOfSize(2 * kSpriteReach + 1).Canvas();
  canvas.SetBrushColor(kMarkNone);
  canvas.FillRect(0, 0, side, side);
  canvas.SetPenColor(kSentinelPen);
  canvas.SetBrushColor(kSentinelBrush);
  canvas.SetBrushStyle(bsClear);
  canvas.MoveTo(kSentinelPos.X, kSentinelPos.Y);
  const TPoint origin{reach, reach};
  DrawShape(canvas, origin, kMarkFG, kMarkBG, Shape);
  TSprite sprite;
  sprite.Pen = canvas.PenColor() == kMarkFG ? roFG : canvas.PenColor() == kMarkBG ? roBG : roNone;
  sprite.SetsBrush = canvas.BrushColor() == kMarkBG;
  sprite.BrushStyle = canvas.BrushStyle();
  sprite.MovesPen = !(canvas.PenPos() == kSentinelPos);
  sprite.PenOffset = {canvas.PenPos().X - origin.X, canvas.PenPos().Y - origin.Y};
  const QImage& image = canvas.Target();  // the painter paints synchronously: no need to end it
  const QRgb fg = 0xFF000000u | Red(kMarkFG) << 16, bg = 0xFF000000u | Green(kMarkBG) << 8;
  for (int32_t y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int32_t x = 0; x < side;) {
      const uint8_t role = row[x] == fg ? roFG : row[x] == bg ? roBG : roNone;
      int32_t end = x + 1;
      while (end < side && row[end] == row[x]) ++end;
      if (role != roNone) {
        sprite.Runs.push_back({static_cast<int16_t>(y - origin.Y),
                               static_cast<int16_t>(x - origin.X),
                               static_cast<int16_t>(end - origin.X), role, 0});
      }
      x = end;
    }
  }
  return Sprites.emplace(Shape, std::move(sprite)).first->second;
}

// Keeps the caption as the raster engine writes it: each glyph's coverage (0 ... 255) as a layer of
// its own, in drawing order, so that where glyphs overlap the pixel is blended once per glyph as
// the engine does; and the background cell. The layers are checked against the text written
// whole: a caption they do not reproduce exactly (underlined or struck-out ones always) is marked
// and drawn through the canvas.
const TCaptionMask& TLandMarkPainter::TCaches::CaptionOf(const std::string& Key,
                                                         const TLMTextProperties& Caption,
                                                         bool Antialiased) {
  if (auto found = Captions.find(Key); found != Captions.end()) return found->second;
  if (CaptionBytes > kMaxCaptionBytes) {
    Captions.clear();
    CaptionBytes = 0;
  }
  const std::string Text = Caption.Text.ToString();
  if (!Measure) Measure = std::make_unique<TBitmap>(1, 1);
  TQtCanvas& m = Measure->Canvas();
  m.SetTextAntialiasing(Antialiased);
  m.SetFontSize(Caption.Size);
  m.SetFontStyles(Caption.FontStyles);
  m.SetFontName(Caption.FontName);
  const int32_t width = m.TextWidth(Text), height = m.TextHeight(Text);
  TCaptionMask mask;
  mask.HalfWidth = width / 2;
  mask.HalfHeight = height / 2;
  mask.OddWidth = width % 2;
  mask.OddHeight = height % 2;
  const QFont font = m.Font();
  if (font.underline() || font.strikeOut()) {
    CaptionBytes += mask.Bytes() + Key.size();
    return Captions.emplace(Key, std::move(mask)).first->second;
  }
  // Room for the text turned any way about the centre, and for glyphs reaching beyond the cell.
  const int32_t reach = width + 2 * height + 4;
  const int32_t side = 2 * reach + 1;
  // The region the text can touch: the cell with a margin of a line for overhanging glyphs, or the
  // circle it turns in.
  const int32_t margin = height + 2;
  const int32_t turn = static_cast<int32_t>(std::ceil(std::hypot(width, height))) + margin;
  const int32_t xLo = reach - (Caption.Direction == 0 ? margin : turn);
  const int32_t xHi = reach + (Caption.Direction == 0 ? width + margin : turn);
  const int32_t yLo = reach - (Caption.Direction == 0 ? margin : turn);
  const int32_t yHi = reach + (Caption.Direction == 0 ? height + margin : turn);
  TBitmap& scratch = ScratchOfSize(side);
  TQtCanvas& canvas = scratch.Canvas();
  canvas.SetTextAntialiasing(Antialiased);
  canvas.SetFontSize(Caption.Size);
  canvas.SetFontStyles(Caption.FontStyles);
  canvas.SetFontName(Caption.FontName);
  canvas.SetFontAngle(Caption.Direction);
  canvas.SetFontColor(0xFFFFFF);
  // The cell: with a solid white brush the exactly white pixels (a glyph pixel of full coverage
  // outside the cell counts too, which changes nothing: the text covers it).
  canvas.SetBrushColor(0x000000);
  canvas.FillRect(xLo, yLo, xHi, yHi);
  canvas.SetBrushColor(0xFFFFFF);
  canvas.TextOut(reach, reach, Text);
  for (int32_t y = yLo; y < yHi; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(canvas.Target().constScanLine(y));
    for (int32_t x = xLo; x < xHi;) {
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
        ++x;
        continue;
      }
      int32_t end = x + 1;
      while (end < xHi && (row[end] & 0xFFFFFF) == 0xFFFFFF) ++end;
      mask.Cell.push_back({static_cast<int16_t>(y - reach), static_cast<int16_t>(x - reach),
                           static_cast<int16_t>(end - reach), roBG, 0});
      x = end;
    }
  }
  // The glyphs white on black in an 8-bit-per-channel format that the engine blends as it blends
  // the 15-bit bitmaps (the 32-bit device format may blend text differently): the red channel is
  // the coverage. First the text whole as the canvas writes it, the reference for the layers.
  if (Coverage.width() < side) Coverage = QImage(side, side, QImage::Format_RGB888);
  QImage& coverageImage = Coverage;
  QPainter painter(&coverageImage);
  painter.setFont(font);
  const auto paint = [&](auto&& Draw) {
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(xLo, yLo, xHi - xLo, yHi - yLo), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(reach, reach);
    if (Caption.Direction != 0) painter.rotate(-Caption.Direction);
    painter.setPen(Qt::white);
    Draw(painter);
  };
  QStaticText staticText(QString::fromStdString(Text));
  staticText.setTextFormat(Qt::PlainText);
  staticText.setPerformanceHint(QStaticText::AggressiveCaching);
  staticText.prepare(QTransform(), font);
  paint([&](QPainter& p) { p.drawStaticText(QPointF(0, 0), staticText); });
  std::vector<uint8_t> whole(static_cast<size_t>(side) * side);
  for (int32_t y = yLo; y < yHi; ++y) {
    const uchar* row = coverageImage.constScanLine(y);
    for (int32_t x = xLo; x < xHi; ++x) whole[static_cast<size_t>(y) * side + x] = row[3 * x];
  }
  // One layer per glyph, from the same layout.
  QTextLayout layout(QString::fromStdString(Text), font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  std::vector<uint8_t> composite(whole.size(), 0);
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
      QGlyphRun single = run;
      single.setGlyphIndexes({glyphs[g]});
      single.setPositions({positions[g]});
      paint([&](QPainter& p) { p.drawGlyphRun(QPointF(0, 0), single); });
      for (int32_t y = yLo; y < yHi; ++y) {
        const uchar* row = coverageImage.constScanLine(y);
        uint8_t* acc = &composite[static_cast<size_t>(y) * side];
        const auto dy = static_cast<int16_t>(y - reach);
        for (int32_t x = xLo; x < xHi;) {
          if (row[3 * x] == 0) {
            ++x;
            continue;
          }
          int32_t end = x + 1;
          while (end < xHi && row[3 * end] != 0) ++end;
          mask.Ink.push_back({dy, static_cast<int16_t>(x - reach),
                              static_cast<int16_t>(end - reach), roFG,
                              static_cast<uint32_t>(mask.Coverage.size())});
          for (int32_t i = x; i < end; ++i) {
            const uint32_t a = row[3 * i];
            mask.Coverage.push_back(static_cast<uint8_t>(a));
            acc[i] = static_cast<uint8_t>(a == 255 ? 255 : BlendGlyph(255, acc[i], a));
          }
          x = end;
        }
      }
    }
  }
  mask.Exact = composite == whole;
  if (!mask.Exact) {
    mask.Ink.clear();
    mask.Cell.clear();
    mask.Coverage.clear();
  }
  CaptionBytes += mask.Bytes() + Key.size();
  return Captions.emplace(Key, std::move(mask)).first->second;
}

TLandMarkPainter::TLandMarkPainter() : FCaches(std::make_unique<TCaches>()) {}
TLandMarkPainter::~TLandMarkPainter() = default;

void TLandMarkPainter::Clear() { FCaches = std::make_unique<TCaches>(); }

namespace {

// The canvas whose image the painter may write, or null when the canvas must draw itself.
TQtCanvas* DirectCanvas(TCanvas& Canvas) {
  auto* canvas = dynamic_cast<TQtCanvas*>(&Canvas);
  if (canvas == nullptr || canvas->Target().isNull()) return nullptr;
  return canvas;
}

template <typename TPixel>
void BlitRuns(QImage& Image, TPoint At, const std::vector<TRun>& Runs, uint32_t FG, uint32_t BG) {
  const int32_t w = Image.width(), h = Image.height();
  uchar* bits = Image.bits();  // one detach check for all runs
  const qsizetype stride = Image.bytesPerLine();
  for (const TRun& r : Runs) {
    const int64_t y = int64_t{At.Y} + r.Y;
    if (y < 0 || y >= h) continue;
    const int64_t x0 = std::max<int64_t>(int64_t{At.X} + r.X0, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{At.X} + r.X1, w);
    if (x0 >= x1) continue;
    auto* row = reinterpret_cast<TPixel*>(bits + y * stride);
    std::fill(row + x0, row + x1, static_cast<TPixel>(r.Role == roFG ? FG : BG));
  }
}

// Blends the glyph runs over a 15-bit image, as the raster engine does: full coverage writes the
// colour, partial coverage blends the widened channels and truncates them back.
void BlendInk555(QImage& Image, TPoint At, const TCaptionMask& Mask, const TGlyphBlend& Blend,
                 uint16_t Solid) {
  const int32_t w = Image.width(), h = Image.height();
  uchar* bits = Image.bits();
  const qsizetype stride = Image.bytesPerLine();
  for (const TRun& run : Mask.Ink) {
    const int64_t y = int64_t{At.Y} + run.Y;
    if (y < 0 || y >= h) continue;
    const int64_t first = int64_t{At.X} + run.X0;
    const int64_t x0 = std::max<int64_t>(first, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{At.X} + run.X1, w);
    auto* row = reinterpret_cast<uint16_t*>(bits + y * stride);
    const uint8_t* cov = Mask.Coverage.data() + run.Data - first;
    for (int64_t x = x0; x < x1; ++x) {
      const uint32_t a = cov[x];
      if (a == 255) {
        row[x] = Solid;
        continue;
      }
      const uint32_t d = row[x];
      const auto& out = Blend.Out[a];
      row[x] = static_cast<uint16_t>(out[0][(d >> 10) & 0x1F] << 10 | out[1][(d >> 5) & 0x1F] << 5 |
                                     out[2][d & 0x1F]);
    }
  }
}

}  // namespace

void TLandMarkPainter::DrawSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol) {
  const TShape shape = ShapeOf(At, Symbol);
  TQtCanvas* canvas = DirectCanvas(Canvas);
  const bool fits = std::abs(shape.S) + 2 <= kSpriteReach &&
                    std::all_of(std::begin(shape.P), std::end(shape.P), [](const TPoint& p) {
                      return std::abs(p.X) + std::abs(p.Y) + 2 <= kSpriteReach;
                    });
  if (canvas == nullptr || !fits || canvas->PenMode() != pmCopy || canvas->PenWidth() != 1 ||
      canvas->PenStyle() != psSolid) {
    DrawShape(Canvas, At, Symbol.FGColor, Symbol.BGColor, shape);
    return;
  }
  const TSprite& sprite = FCaches->SpriteOf(shape);
  QImage& image = canvas->Target();
  const bool is555 = image.format() == QImage::Format_RGB555;
  const uint32_t fg = NativeOf(is555, Symbol.FGColor), bg = NativeOf(is555, Symbol.BGColor);
  if (is555) {
    BlitRuns<uint16_t>(image, At, sprite.Runs, fg, bg);
  } else {
    BlitRuns<uint32_t>(image, At, sprite.Runs, fg, bg);
  }
  if (sprite.Pen != roNone)
    canvas->SetPenColor(sprite.Pen == roFG ? Symbol.FGColor : Symbol.BGColor);
  if (sprite.SetsBrush) {
    canvas->SetBrushColor(Symbol.BGColor);
    canvas->SetBrushStyle(sprite.BrushStyle);
  }
  if (sprite.MovesPen) canvas->MoveTo(At.X + sprite.PenOffset.X, At.Y + sprite.PenOffset.Y);
}

void TLandMarkPainter::DrawHighlighted(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol,
                                       const TLandMarkHighlight& Highlight) {
  TSymbolProperties highlighted = Symbol;
  highlighted.FGColor = Highlight.FGColor;
  highlighted.BGColor = Highlight.BGColor;
  highlighted.Transparent = Highlight.Transparent;
  DrawSymbol(Canvas, At, highlighted);
}

void TLandMarkPainter::DrawCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption) {
  TQtCanvas* canvas = DirectCanvas(Canvas);
  // Only the 15-bit work bitmaps blend text as reproduced here (RGB32 targets blend differently).
  if (canvas == nullptr || Caption.Text.Length == 0 ||
      canvas->Target().format() != QImage::Format_RGB555) {
    DrawLandMarkCaption(Canvas, At, Caption);
    return;
  }
  // The canvas state the caption leaves; the font is only touched when it changes, as setting it
  // costs more than drawing a cached caption.
  canvas->SetBrushColor(Caption.BGColor);
  canvas->SetFontColor(Caption.FGColor);
  if (canvas->FontSize() != std::max(Caption.Size, 1)) canvas->SetFontSize(Caption.Size);
  if (canvas->FontStyles() != Caption.FontStyles) canvas->SetFontStyles(Caption.FontStyles);
  if (canvas->FontName() != Caption.FontName) canvas->SetFontName(Caption.FontName);
  canvas->SetBrushStyle(Caption.Transparent ? bsClear : bsSolid);
  if (canvas->FontAngle() != Caption.Direction) canvas->SetFontAngle(Caption.Direction);
  const int a = AlignmentSteps(Caption.HAlignment);
  const int b = AlignmentSteps(Caption.VAlignment);
  if (a < 0 || b < 0) return;
  const bool antialiased = canvas->TextAntialiasing();
  // The key: size, styles, direction, antialiasing, font name and text, in a buffer kept across
  // calls so that looking a caption up allocates nothing.
  std::string& key = FCaches->Key;
  key.clear();
  const int32_t numbers[] = {Caption.Size, Caption.FontStyles, Caption.Direction, antialiased};
  key.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
  key.append(Caption.FontName);
  key += '\0';
  key.append(Caption.Text.Chars.data(), Caption.Text.Length);
  const TCaptionMask& mask = FCaches->CaptionOf(key, Caption, antialiased);
  const double theta = Caption.Direction * kPi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const int32_t hw = mask.HalfWidth, hh = mask.HalfHeight;
  const TPoint at{At.X + Caption.dx + Round(-a * hw * c - b * hh * s),
                  At.Y + Caption.dy + Round(a * hw * s - b * hh * c)};
  if (!mask.Exact) {
    canvas->TextOut(at.X, at.Y, Caption.Text.ToString());
    return;
  }
  QImage& image = canvas->Target();
  if (!Caption.Transparent) {
    if (Caption.Direction == 0) {
      BlitRuns<uint16_t>(image, at, mask.Cell, 0, NativeOf(true, Caption.BGColor));
    } else {
      // A turned cell's edge pixels depend on where it lies (the corners are not on the pixel
      // grid), so it is filled as the canvas fills it, by the raster engine at its place.
      // A painter of its own over the same pixels (a second QImage on the image's memory), so
      // that the canvas's painter is not disturbed; ended at once, as the image may go.
      uchar* bits = image.bits();  // detaches first, so these are the pixels the canvas writes
      QImage view(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
      QPainter painter(&view);
      painter.translate(at.X, at.Y);
      painter.rotate(-Caption.Direction);
      painter.fillRect(
          QRect(0, 0, 2 * mask.HalfWidth + mask.OddWidth, 2 * mask.HalfHeight + mask.OddHeight),
          QColor(Red(Caption.BGColor), Green(Caption.BGColor), Blue(Caption.BGColor)));
    }
  }
  BlendInk555(image, at, mask, FCaches->BlendOf(Caption.FGColor),
              static_cast<uint16_t>(NativeOf(true, Caption.FGColor)));
}
