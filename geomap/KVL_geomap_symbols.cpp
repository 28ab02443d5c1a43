#include "KVL_geomap_symbols.h"

#include <QGlyphRun>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "KVL_angles.h"
#include "KVL_geomap_pixels.h"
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

constexpr double kBarbAngle = 20.0 * kPi / 180.0;  // barbs either side of the shaft

struct TPoint64 {
  int64_t X = 0, Y = 0;
  friend bool operator==(const TPoint64&, const TPoint64&) = default;
};

// The canvas takes 32-bit coordinates; a symbol's geometry reaches it cut to the square
// |x|, |y| <= kCoordLimit, far beyond any bitmap. Rectangles and level or upright lines cut there
// keep every pixel they draw on a bitmap; a slanted line keeps its direction to within a
// billionth; a circle keeps its centre and shrinks to the square, which changes nothing on a
// bitmap around its centre. The work is bounded by the bitmap: lines and fills are clipped to it.
constexpr int64_t kCoordLimit = int64_t{1} << 30;

class TWideCanvas {
 public:
  explicit TWideCanvas(TCanvas& Canvas) : FCanvas(Canvas) {}

  void SetPenColor(TColor Colour) { FCanvas.SetPenColor(Colour); }
  void SetBrushColor(TColor Colour) { FCanvas.SetBrushColor(Colour); }
  void SetBrushStyle(TBrushStyle Style) { FCanvas.SetBrushStyle(Style); }

  void MoveTo(TPoint64 P) {
    FPos = P;
    FCanvas.MoveTo(Clamp(P.X), Clamp(P.Y));
  }
  void LineTo(TPoint64 Q);
  void Line(TPoint64 P, TPoint64 Q) {
    MoveTo(P);
    LineTo(Q);
  }
  void Rectangle(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom) {
    FCanvas.Rectangle(Clamp(Left), Clamp(Top), Clamp(Right), Clamp(Bottom));
  }
  // DrawRectOutline; its sides are level or upright, so cutting the corners keeps every pixel.
  void RectOutline(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom) {
    DrawRectOutline(FCanvas, Clamp(Left), Clamp(Top), Clamp(Right), Clamp(Bottom));
    FPos = {Left, Top};
  }
  void Circle(TPoint64 Centre, int64_t S);
  void FilledPolygon(std::initializer_list<TPoint64> Points);

 private:
  static int32_t Clamp(int64_t V) {
    return static_cast<int32_t>(std::clamp(V, -kCoordLimit, kCoordLimit));
  }
  static bool Inside(TPoint64 P) {
    return std::abs(P.X) <= kCoordLimit && std::abs(P.Y) <= kCoordLimit;
  }

  TCanvas& FCanvas;
  TPoint64 FPos;  // where the pen is, which the canvas holds only inside the square
};

void TWideCanvas::LineTo(TPoint64 Q) {
  const TPoint64 P = FPos;
  FPos = Q;
  if (Inside(P) && Inside(Q)) {
    FCanvas.LineTo(static_cast<int32_t>(Q.X), static_cast<int32_t>(Q.Y));
    return;
  }
  // The part of the line inside the square (Liang-Barsky); ends that lie outside it are cut.
  const double dx = static_cast<double>(Q.X - P.X), dy = static_cast<double>(Q.Y - P.Y);
  double t0 = 0.0, t1 = 1.0;
  const auto cut = [&](double Start, double Delta) {
    const double limit = static_cast<double>(kCoordLimit);
    if (Delta == 0.0) return std::abs(Start) <= limit;
    double a = (-limit - Start) / Delta, b = (limit - Start) / Delta;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  if (cut(static_cast<double>(P.X), dx) && cut(static_cast<double>(P.Y), dy)) {
    FCanvas.MoveTo(Clamp(RoundPixel64(P.X + t0 * dx)), Clamp(RoundPixel64(P.Y + t0 * dy)));
    FCanvas.LineTo(Clamp(RoundPixel64(P.X + t1 * dx)), Clamp(RoundPixel64(P.Y + t1 * dy)));
  }
  FCanvas.MoveTo(Clamp(Q.X), Clamp(Q.Y));
}

void TWideCanvas::Circle(TPoint64 Centre, int64_t S) {
  const int64_t room = kCoordLimit - std::max(std::abs(Centre.X), std::abs(Centre.Y));
  if (room <= 0) return;  // a centre that far lies outside any control: left out
  if (std::abs(S) > room) S = S < 0 ? -room : room;
  FCanvas.Ellipse(Clamp(Centre.X - S), Clamp(Centre.Y - S), Clamp(Centre.X + S),
                  Clamp(Centre.Y + S));
}

__extension__ typedef __int128 TWide;  // products of two 35-bit extents

TWide FloorDiv(TWide A, TWide B) {
  const TWide q = A / B;
  return (A % B != 0 && (A < 0) != (B < 0)) ? q - 1 : q;
}
TWide CeilDiv(TWide A, TWide B) { return -FloorDiv(-A, B); }

// A filled convex polygon as the desktop draws it: the brush on every pixel inside or on the
// outline, then the pen along the closed outline through every vertex, traced with LineTo so that
// it is the transparent symbol's outline pixel for pixel. Pixels are sampled at their integer
// coordinates; an inside pixel then never lies beyond the rasterised outline, nor is one missed
// between outline and fill. Only the rows and columns of the bitmap are filled. The pen position
// stays where it was, as after Polygon.
void TWideCanvas::FilledPolygon(std::initializer_list<TPoint64> Points) {
  const TPoint64* begin = Points.begin();
  const size_t n = Points.size();
  int64_t top = begin->Y, bottom = begin->Y;
  for (const TPoint64& p : Points) top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, int64_t{FCanvas.Height()} - 1);
  const int64_t width = FCanvas.Width();
  for (int64_t y = top; y <= bottom; ++y) {
    TWide left = std::numeric_limits<int64_t>::max(), right = std::numeric_limits<int64_t>::min();
    for (size_t k = 0; k < n; ++k) {
      const TPoint64 a = begin[k], b = begin[(k + 1) % n];
      if (y < std::min(a.Y, b.Y) || y > std::max(a.Y, b.Y)) continue;
      if (a.Y == b.Y) {
        left = std::min<TWide>({left, a.X, b.X});
        right = std::max<TWide>({right, a.X, b.X});
        continue;
      }
      // x = a.X + (y - a.Y) (b.X - a.X) / (b.Y - a.Y), kept exact as a fraction.
      const TWide num = TWide{a.X} * (b.Y - a.Y) + TWide{y - a.Y} * (b.X - a.X);
      const TWide den = TWide{b.Y} - a.Y;
      left = std::min(left, CeilDiv(num, den));
      right = std::max(right, FloorDiv(num, den));
    }
    left = std::max<TWide>(left, 0);
    right = std::min<TWide>(right, width - 1);
    if (left <= right) {
      FCanvas.FillRect(static_cast<int32_t>(left), static_cast<int32_t>(y),
                       static_cast<int32_t>(right + 1), static_cast<int32_t>(y + 1));
    }
  }
  const TPoint penPos = FCanvas.PenPos();
  const TPoint64 widePos = FPos;
  MoveTo(*begin);
  for (size_t k = 1; k < n; ++k) LineTo(begin[k]);
  LineTo(*begin);
  FPos = widePos;
  FCanvas.MoveTo(penPos.X, penPos.Y);
}

// The open square outline from (x - S, y - S) round to itself.
void SquareOutline(TWideCanvas& Canvas, int64_t x, int64_t y, int64_t S) {
  Canvas.RectOutline(x - S, y - S, x + S, y + S);
}

// The filled box of lmSquare and lmCrossBox: the outline in the fill colour, then the box drawn
// one pixel inside it with the line colour and the fill.
void FilledSquare(TWideCanvas& Canvas, int64_t x, int64_t y, int64_t S, TColor FG, TColor BG) {
  Canvas.SetPenColor(BG);
  SquareOutline(Canvas, x, y, S);
  Canvas.SetPenColor(FG);
  Canvas.SetBrushColor(BG);
  Canvas.Rectangle(x - S + 1, y - S + 1, x + S, y + S);
}

void Cross(TWideCanvas& Canvas, int64_t x, int64_t y, int64_t S) {
  Canvas.Line({x, y - S}, {x, y + S + 1});
  Canvas.Line({x - S, y}, {x + S + 1, y});
}

// What a symbol draws, relative to its landmark: the normalised kind (any unknown kind becomes
// kDefaultCross), the size and, for the triangle and the arrows, the rounded points. The points
// hold offsets from the landmark because rounding x + S sin(...) as a whole depends on the
// landmark's own position (a half goes to the even neighbour).
constexpr uint8_t kDefaultCross = lmUserDef + 1;

struct TShape {
  uint8_t Kind = kDefaultCross;
  bool Transparent = false;
  int64_t S = 0;
  TPoint64 P[3];  // triangle: p1 ... p3; arrows: far end of the shaft, barb ends b1, b2
  friend bool operator==(const TShape&, const TShape&) = default;
};

TShape ShapeOf(TPoint At, const TSymbolProperties& Symbol) {
  TShape shape;
  shape.Kind = Symbol.Kind <= lmUserDef ? static_cast<uint8_t>(Symbol.Kind) : kDefaultCross;
  if (shape.Kind == kDefaultCross || shape.Kind == lmUserDef) return shape;
  shape.Transparent = Symbol.Transparent;
  shape.S = Symbol.Size;
  const int64_t x = At.X, y = At.Y;
  const double S = Symbol.Size, L = Symbol.Length;
  const double phi = Symbol.Direction * kPi / 180.0;
  if (shape.Kind == lmTriangle) {
    const double theta[3] = {0.0, 2.0 * kPi / 3.0, -2.0 * kPi / 3.0};
    for (int k = 0; k < 3; ++k) {
      shape.P[k] = {RoundPixel64(x + S * std::sin(phi + theta[k])) - x,
                    RoundPixel64(y - S * std::cos(phi + theta[k])) - y};
    }
  } else if (shape.Kind == lmArrowFrom || shape.Kind == lmArrowTo) {
    // The far end of the shaft rounds the sum; the barbs round only their offsets.
    shape.P[0] = {RoundPixel64(x + L * std::sin(phi)) - x, RoundPixel64(y - L * std::cos(phi)) - y};
    // ArrowFrom's barbs point back towards the landmark, ArrowTo's towards the far end.
    const int64_t sign = shape.Kind == lmArrowFrom ? -1 : 1;
    shape.P[1] = {sign * RoundPixel64(S * std::sin(phi + kBarbAngle)),
                  -sign * RoundPixel64(S * std::cos(phi + kBarbAngle))};
    shape.P[2] = {sign * RoundPixel64(S * std::sin(phi - kBarbAngle)),
                  -sign * RoundPixel64(S * std::cos(phi - kBarbAngle))};
  }
  return shape;
}

// The symbol's pen and brush calls on the canvas, landmark at At.
void DrawShape(TCanvas& Target, TPoint At, TColor FG, TColor BG, const TShape& Shape) {
  TWideCanvas Canvas(Target);
  const int64_t x = At.X, y = At.Y, S = Shape.S;
  const bool transparent = Shape.Transparent;
  const auto point = [&](int k) { return TPoint64{x + Shape.P[k].X, y + Shape.P[k].Y}; };
  switch (Shape.Kind) {
    case lmCross:
      if (!transparent) {
        Canvas.SetPenColor(BG);
        for (int64_t dx = -1; dx <= 1; ++dx) {
          for (int64_t dy = -1; dy <= 1; ++dy) Cross(Canvas, x + dx, y + dy, S);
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
      const TPoint64 p1 = point(0), p2 = point(1), p3 = point(2);
      if (transparent) {
        Canvas.MoveTo(p1);
        Canvas.LineTo(p2);
        Canvas.LineTo(p3);
        Canvas.LineTo(p1);
      } else {
        Canvas.FilledPolygon({p1, p2, p3});
      }
      break;
    }
    case lmCircle:
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      if (transparent) Canvas.SetBrushStyle(bsClear);
      Canvas.Circle({x, y}, S);
      break;
    case lmArrowFrom:
    case lmArrowTo: {
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      const bool from = Shape.Kind == lmArrowFrom;
      const TPoint64 head = from ? point(0) : TPoint64{x, y};
      const TPoint64 tail = from ? TPoint64{x, y} : point(0);
      const TPoint64 b1{head.X + Shape.P[1].X, head.Y + Shape.P[1].Y};
      const TPoint64 b2{head.X + Shape.P[2].X, head.Y + Shape.P[2].Y};
      Canvas.Line(tail, head);
      if (transparent) {
        Canvas.LineTo(b1);
        Canvas.Line(head, b2);
      } else {
        Canvas.FilledPolygon({head, b1, b2});
      }
      break;
    }
    case lmCrossBox:
      if (transparent) {
        Canvas.SetPenColor(FG);
        SquareOutline(Canvas, x, y, S);
        Canvas.LineTo({x + S, y + S});
        Canvas.Line({x - S, y + S}, {x + S, y - S});
      } else {
        FilledSquare(Canvas, x, y, S, FG, BG);
        Canvas.Line({x - S + 1, y + S - 1}, {x + S, y - S});
        Canvas.Line({x + S - 1, y + S - 1}, {x - S, y - S});
      }
      break;
    case lmSpade:
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      if (transparent) {
        Canvas.MoveTo({x, y - S});
        Canvas.LineTo({x + S, y});
        Canvas.LineTo({x, y + S});
        Canvas.LineTo({x - S, y});
        Canvas.LineTo({x, y - S});
      } else {
        Canvas.FilledPolygon({{x + S, y}, {x, y + S}, {x - S, y}, {x, y - S}});
      }
      break;
    case lmUserDef:
      break;
    default:
      Canvas.SetPenColor(FG);
      Canvas.Line({x - 4, y}, {x + 5, y});
      Canvas.Line({x, y - 4}, {x, y + 5});
      break;
  }
}

// The symbol in the highlight's colours and transparency.
TSymbolProperties HighlightedSymbol(const TSymbolProperties& Symbol,
                                    const TLandMarkHighlight& Highlight) {
  TSymbolProperties highlighted = Symbol;
  highlighted.FGColor = Highlight.FGColor;
  highlighted.BGColor = Highlight.BGColor;
  highlighted.Transparent = Highlight.Transparent;
  return highlighted;
}

}  // namespace

void DrawLandMarkSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol) {
  DrawShape(Canvas, At, Symbol.FGColor, Symbol.BGColor, ShapeOf(At, Symbol));
}

void DrawHighlightedLandMark(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol,
                             const TLandMarkHighlight& Highlight) {
  DrawLandMarkSymbol(Canvas, At, HighlightedSymbol(Symbol, Highlight));
}

// The TextOut point of a caption whose text is 2 Hw (+1) wide and 2 Hh (+1) high, aligned by
// A and B half extents; false when the text cannot reach the canvas (dx and dy may put it
// anywhere in 64 bits).
bool CaptionOrigin(const TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption, int A,
                   int B, int32_t Hw, int32_t Hh, TPoint& Origin) {
  const double theta = Caption.Direction * kPi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const int64_t x = int64_t{At.X} + Caption.dx + RoundPixel64(-A * Hw * c - B * Hh * s);
  const int64_t y = int64_t{At.Y} + Caption.dy + RoundPixel64(A * Hw * s - B * Hh * c);
  // The turned text with its overhanging glyphs lies within this distance of its TextOut point.
  const int64_t reach = 2 * (int64_t{Hw} + 2 * int64_t{Hh}) + 4;
  if (x + reach < 0 || x - reach >= Canvas.Width() || y + reach < 0 ||
      y - reach >= Canvas.Height()) {
    return false;
  }
  Origin = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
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
  TPoint at;
  if (CaptionOrigin(Canvas, At, Caption, a, b, hw, hh, at)) Canvas.TextOut(at.X, at.Y, text);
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
// Captions whose region (the cell with a margin, or the circle a turned one turns in) is larger
// are drawn through the canvas: making a mask costs about 10 bytes and some work per pixel of it.
constexpr int64_t kMaxMaskPixels = int64_t{1} << 21;
constexpr int64_t kMaxMaskSide = 16384;  // offsets within a mask are 16-bit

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
    h = h * 1000003u + static_cast<uint64_t>(S.S);
    for (const TPoint64& p : S.P)
      h = (h * 1000003u + static_cast<uint64_t>(p.X)) * 31u + static_cast<uint64_t>(p.Y);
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
  // The scratch bitmap of the sprites; captions make theirs for each mask and let it go.
  std::unique_ptr<TBitmap> SpriteScratch;

  const TSprite& SpriteOf(const TShape& Shape);
  const TCaptionMask& CaptionOf(const std::string& Key, const TLMTextProperties& Caption,
                                bool Antialiased);
  // Fills Mask's layers (Exact when they reproduce the text), leaving them empty for captions
  // drawn through the canvas; std::bad_alloc when the scratch images cannot be had.
  void MakeLayers(TCaptionMask& Mask, const TLMTextProperties& Caption, const std::string& Text,
                  const QFont& Font, bool Antialiased);
  std::string Key;                   // DrawCaption's key buffer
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
  int32_t reach = static_cast<int32_t>(std::abs(Shape.S) + 2);
  for (const TPoint64& p : Shape.P) {
    reach = std::max(reach, static_cast<int32_t>(std::abs(p.X) + std::abs(p.Y) + 2));
  }
  reach = std::max(reach, 6);  // the fixed cross
  const int32_t side = 2 * reach + 1;
  if (!SpriteScratch) {
    SpriteScratch = std::make_unique<TBitmap>(2 * kSpriteReach + 1, 2 * kSpriteReach + 1);
  }
  TQtCanvas& canvas = SpriteScratch->Canvas();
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
// whole: a caption they do not reproduce exactly (underlined or struck-out ones always), one
// whose region exceeds kMaxMaskPixels, and one whose scratch images cannot be had are marked and
// drawn through the canvas.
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
  try {
    MakeLayers(mask, Caption, Text, m.Font(), Antialiased);
  } catch (const std::bad_alloc&) {
    // Short of memory for the scratch images: the canvas draws this caption.
    mask.Exact = false;
    mask.Ink = {};
    mask.Cell = {};
    mask.Coverage = {};
  }
  CaptionBytes += mask.Bytes() + Key.size();
  return Captions.emplace(Key, std::move(mask)).first->second;
}

void TLandMarkPainter::TCaches::MakeLayers(TCaptionMask& Mask, const TLMTextProperties& Caption,
                                           const std::string& Text, const QFont& Font,
                                           bool Antialiased) {
  const int32_t direction = Caption.Direction;
  if (Font.underline() || Font.strikeOut()) return;
  const int64_t width = 2 * int64_t{Mask.HalfWidth} + Mask.OddWidth;
  const int64_t height = 2 * int64_t{Mask.HalfHeight} + Mask.OddHeight;
  // The region the text can touch around its TextOut point (Origin within the region): the cell
  // with a margin of a line for overhanging glyphs, or the circle it turns in.
  const int64_t margin = height + 2;
  const int64_t turn = static_cast<int64_t>(std::ceil(std::hypot(width, height))) + margin;
  const bool level = direction == 0;
  const int64_t regionWidth = level ? width + 2 * margin : 2 * turn;
  const int64_t regionHeight = level ? height + 2 * margin : 2 * turn;
  if (regionWidth > kMaxMaskSide || regionHeight > kMaxMaskSide ||
      regionWidth * regionHeight > kMaxMaskPixels) {
    return;
  }
  const auto rw = static_cast<int32_t>(regionWidth), rh = static_cast<int32_t>(regionHeight);
  const auto ox = static_cast<int32_t>(level ? margin : turn);
  const auto oy = ox;
  const QRect region(0, 0, rw, rh);
  // The cell: with a solid white brush the exactly white pixels (a glyph pixel of full coverage
  // outside the cell counts too, which changes nothing: the text covers it).
  {
    TBitmap scratch(rw, rh);
    TQtCanvas& canvas = scratch.Canvas();
    canvas.SetTextAntialiasing(Antialiased);
    canvas.SetFontSize(Caption.Size);
    canvas.SetFontStyles(Caption.FontStyles);
    canvas.SetFontName(Caption.FontName);
    canvas.SetFontAngle(direction);
    canvas.SetFontColor(0xFFFFFF);
    canvas.SetBrushColor(0x000000);
    canvas.FillRect(0, 0, rw, rh);
    canvas.SetBrushColor(0xFFFFFF);
    canvas.TextOut(ox, oy, Text);
    canvas.EndPainting();
    for (int32_t y = 0; y < rh; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(canvas.Target().constScanLine(y));
      for (int32_t x = 0; x < rw;) {
        if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
          ++x;
          continue;
        }
        int32_t end = x + 1;
        while (end < rw && (row[end] & 0xFFFFFF) == 0xFFFFFF) ++end;
        Mask.Cell.push_back({static_cast<int16_t>(y - oy), static_cast<int16_t>(x - ox),
                             static_cast<int16_t>(end - ox), roBG, 0});
        x = end;
      }
    }
  }
  // The glyphs white on black in an 8-bit-per-channel format that the engine blends as it blends
  // the 15-bit bitmaps (the 32-bit device format may blend text differently): the red channel is
  // the coverage. First the text whole as the canvas writes it, the reference for the layers.
  QImage coverage(rw, rh, QImage::Format_RGB888);
  if (coverage.isNull()) throw std::bad_alloc();
  QPainter painter(&coverage);
  painter.setFont(Font);
  QTransform place;
  place.translate(ox, oy);
  if (!level) place.rotate(-direction);
  const auto paint = [&](const QRect& Area, auto&& Draw) {
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(Area, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setTransform(place);
    painter.setPen(Qt::white);
    Draw(painter);
  };
  QStaticText staticText(QString::fromStdString(Text));
  staticText.setTextFormat(Qt::PlainText);
  staticText.setPerformanceHint(QStaticText::AggressiveCaching);
  staticText.prepare(QTransform(), Font);
  paint(region, [&](QPainter& p) { p.drawStaticText(QPointF(0, 0), staticText); });
  std::vector<uint8_t> whole(static_cast<size_t>(rw) * rh);
  for (int32_t y = 0; y < rh; ++y) {
    const uchar* row = coverage.constScanLine(y);
    for (int32_t x = 0; x < rw; ++x) whole[static_cast<size_t>(y) * rw + x] = row[3 * x];
  }
  // One layer per glyph, from the same layout, each painted and read within its own box (with a
  // margin for antialiasing and emboldening), so that the work grows with the text's area.
  QTextLayout layout(QString::fromStdString(Text), Font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  const int32_t bleed = 2 + static_cast<int32_t>(height / 4);
  std::vector<uint8_t> composite(whole.size(), 0);
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
      QGlyphRun single = run;
      single.setGlyphIndexes({glyphs[g]});
      single.setPositions({positions[g]});
      single.setBoundingRect(QRectF());  // measured from the glyph, not the run
      const QRect area =
          place.mapRect(single.boundingRect()).toAlignedRect().adjusted(-bleed, -bleed, bleed,
                                                                         bleed) &
          region;
      if (area.isEmpty()) continue;
      paint(area, [&](QPainter& p) { p.drawGlyphRun(QPointF(0, 0), single); });
      for (int32_t y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = coverage.constScanLine(y);
        uint8_t* acc = &composite[static_cast<size_t>(y) * rw];
        const auto dy = static_cast<int16_t>(y - oy);
        for (int32_t x = area.left(); x <= area.right();) {
          if (row[3 * x] == 0) {
            ++x;
            continue;
          }
          int32_t end = x + 1;
          while (end <= area.right() && row[3 * end] != 0) ++end;
          Mask.Ink.push_back({dy, static_cast<int16_t>(x - ox), static_cast<int16_t>(end - ox),
                              roFG, static_cast<uint32_t>(Mask.Coverage.size())});
          for (int32_t i = x; i < end; ++i) {
            const uint32_t a = row[3 * i];
            Mask.Coverage.push_back(static_cast<uint8_t>(a));
            acc[i] = static_cast<uint8_t>(a == 255 ? 255 : BlendGlyph(255, acc[i], a));
          }
          x = end;
        }
      }
    }
  }
  Mask.Exact = composite == whole;
  if (!Mask.Exact) {
    Mask.Ink = {};
    Mask.Cell = {};
    Mask.Coverage = {};
  }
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
                    std::all_of(std::begin(shape.P), std::end(shape.P), [](const TPoint64& p) {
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
  DrawSymbol(Canvas, At, HighlightedSymbol(Symbol, Highlight));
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
  TPoint at;
  if (!CaptionOrigin(*canvas, At, Caption, a, b, mask.HalfWidth, mask.HalfHeight, at)) return;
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
