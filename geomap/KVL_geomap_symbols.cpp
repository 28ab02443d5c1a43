#include "KVL_geomap_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

namespace {

// Nearest integer, a half going to the even neighbour (the default rounding mode).
int32_t Round(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

constexpr double kBarbAngle = 20.0 * std::numbers::pi / 180.0;  // barbs either side of the shaft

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

}  // namespace

void DrawLandMarkSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol) {
  const int32_t x = At.X, y = At.Y, S = Symbol.Size, L = Symbol.Length;
  const TColor FG = Symbol.FGColor, BG = Symbol.BGColor;
  const bool transparent = Symbol.Transparent;
  const double phi = Symbol.Direction * std::numbers::pi / 180.0;
  switch (Symbol.Kind) {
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
        Canvas.SetPenColor(BG);
        SquareOutline(Canvas, x, y, S);
        Canvas.SetPenColor(FG);
        Canvas.SetBrushColor(BG);
        Canvas.Rectangle(x - S + 1, y - S + 1, x + S, y + S);
      }
      break;
    case lmTriangle: {
      Canvas.SetPenColor(FG);
      Canvas.SetBrushColor(BG);
      TPoint p[3];
      const double theta[3] = {0.0, 2.0 * std::numbers::pi / 3.0, -2.0 * std::numbers::pi / 3.0};
      for (int k = 0; k < 3; ++k) {
        p[k] = {Round(x + S * std::sin(phi + theta[k])), Round(y - S * std::cos(phi + theta[k]))};
      }
      if (transparent) {
        Canvas.MoveTo(p[0].X, p[0].Y);
        Canvas.LineTo(p[1].X, p[1].Y);
        Canvas.LineTo(p[2].X, p[2].Y);
        Canvas.LineTo(p[0].X, p[0].Y);
      } else {
        FilledPolygon(Canvas, {p[0], p[1], p[2]});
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
      // The far end of the shaft rounds the sum; the barbs round only their offsets.
      const TPoint far{Round(x + L * std::sin(phi)), Round(y - L * std::cos(phi))};
      const bool from = Symbol.Kind == lmArrowFrom;
      const TPoint head = from ? far : TPoint{x, y};
      const TPoint tail = from ? TPoint{x, y} : far;
      // ArrowFrom's barbs point back towards the landmark, ArrowTo's towards the far end.
      const int32_t sign = from ? -1 : 1;
      const TPoint b1{head.X + sign * Round(S * std::sin(phi + kBarbAngle)),
                      head.Y - sign * Round(S * std::cos(phi + kBarbAngle))};
      const TPoint b2{head.X + sign * Round(S * std::sin(phi - kBarbAngle)),
                      head.Y - sign * Round(S * std::cos(phi - kBarbAngle))};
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
        Canvas.SetPenColor(BG);
        SquareOutline(Canvas, x, y, S);
        Canvas.SetPenColor(FG);
        Canvas.SetBrushColor(BG);
        Canvas.Rectangle(x - S + 1, y - S + 1, x + S, y + S);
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
  const int a = Caption.HAlignment == taLeftJustify    ? 0
                : Caption.HAlignment == taCenter       ? 1
                : Caption.HAlignment == taRightJustify ? 2
                                                       : -1;
  const int b = Caption.VAlignment == vaTop      ? 0
                : Caption.VAlignment == vaCenter ? 1
                : Caption.VAlignment == vaBottom ? 2
                                                 : -1;
  if (a < 0 || b < 0) return;
  const std::string text = Caption.Text.ToString();
  const int32_t hw = Canvas.TextWidth(text) / 2, hh = Canvas.TextHeight(text) / 2;
  const double theta = Caption.Direction * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  Canvas.TextOut(At.X + Caption.dx + Round(-a * hw * c - b * hh * s),
                 At.Y + Caption.dy + Round(a * hw * s - b * hh * c), text);
}
