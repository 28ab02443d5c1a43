#include "KVL_geomap_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "KVL_angles.h"
#include "CanvasCaches.h"
#include "KVL_geomap_pixels.h"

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

namespace {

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

// The caption drawn through the canvas, or with the text from Caches when they can write it.
// The font is only set when it changes: setting it costs more than drawing a kept caption.
void DrawCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption,
                 TCanvasCaches* Caches) {
  if (Caption.Text.Length == 0) return;
  Canvas.SetBrushColor(Caption.BGColor);
  Canvas.SetFontColor(Caption.FGColor);
  if (Canvas.FontSize() != std::max(Caption.Size, 1)) Canvas.SetFontSize(Caption.Size);
  if (Canvas.FontStyles() != Caption.FontStyles) Canvas.SetFontStyles(Caption.FontStyles);
  if (Canvas.FontName() != Caption.FontName) Canvas.SetFontName(Caption.FontName);
  Canvas.SetBrushStyle(Caption.Transparent ? bsClear : bsSolid);
  // A caption without rotation is written level, whatever an earlier caption left.
  if (Canvas.FontAngle() != Caption.Direction) Canvas.SetFontAngle(Caption.Direction);
  const int a = AlignmentSteps(Caption.HAlignment);
  const int b = AlignmentSteps(Caption.VAlignment);
  if (a < 0 || b < 0) return;
  const std::string_view text(Caption.Text.Chars.data(), Caption.Text.Length);
  int32_t width = 0, height = 0;
  const bool kept = Caches != nullptr && Caches->MeasureText(Canvas, text, width, height);
  if (!kept) {
    width = Canvas.TextWidth(std::string(text));
    height = Canvas.TextHeight(std::string(text));
  }
  TPoint at;
  if (!CaptionOrigin(Canvas, At, Caption, a, b, width / 2, height / 2, at)) return;
  if (kept) {
    Caches->DrawText(Canvas, at.X, at.Y, text);
  } else {
    Canvas.TextOut(at.X, at.Y, std::string(text));
  }
}

}  // namespace

void DrawLandMarkCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption) {
  DrawCaption(Canvas, At, Caption, nullptr);
}

// ---- TLandMarkPainter --------------------------------------------------------------------------

namespace {

constexpr int32_t kSpriteReach = 60;  // symbols reaching farther are drawn through the canvas

void DrawKeptShape(TCanvas& Canvas, TPoint Origin, TColor FG, TColor BG, const void* Shape) {
  DrawShape(Canvas, Origin, FG, BG, *static_cast<const TShape*>(Shape));
}

// The shape's fields packed into 61 bits: the kind in 4, transparency in 1 and a byte each for the
// size and offsets, which fit as a kept shape reaches at most kSpriteReach pixels.
uint64_t ShapeKey(const TShape& Shape) {
  static_assert(kSpriteReach <= INT8_MAX && kDefaultCross < 16);
  uint64_t key = uint64_t{Shape.Kind} << 1 | Shape.Transparent;
  const auto append = [&key](int64_t V) { key = key << 8 | static_cast<uint8_t>(V); };
  append(Shape.S);
  for (const TPoint64& p : Shape.P) append(p.X), append(p.Y);
  return key;
}

}  // namespace

TLandMarkPainter::TLandMarkPainter(size_t Budget)
    : FCaches(std::make_unique<TCanvasCaches>(Budget)) {}
TLandMarkPainter::~TLandMarkPainter() = default;

void TLandMarkPainter::Clear() { FCaches->Clear(); }
void TLandMarkPainter::SetBudget(size_t Bytes) { FCaches->SetBudget(Bytes); }
size_t TLandMarkPainter::Bytes() const { return FCaches->Bytes(); }

void TLandMarkPainter::DrawSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol) {
  const TShape shape = ShapeOf(At, Symbol);
  int64_t reach = std::max<int64_t>(std::abs(shape.S) + 2, 6);  // 6: the fixed cross
  for (const TPoint64& p : shape.P) reach = std::max(reach, std::abs(p.X) + std::abs(p.Y) + 2);
  if (reach <= kSpriteReach) {
    if (FCaches->DrawShape(Canvas, At, ShapeKey(shape), static_cast<int32_t>(reach),
                           Symbol.FGColor, Symbol.BGColor, DrawKeptShape, &shape)) {
      return;
    }
  }
  DrawShape(Canvas, At, Symbol.FGColor, Symbol.BGColor, shape);
}

void TLandMarkPainter::DrawHighlighted(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol,
                                       const TLandMarkHighlight& Highlight) {
  DrawSymbol(Canvas, At, HighlightedSymbol(Symbol, Highlight));
}

void TLandMarkPainter::DrawCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption) {
  ::DrawCaption(Canvas, At, Caption, FCaches.get());
}
