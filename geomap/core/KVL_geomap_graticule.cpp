#include "KVL_geomap_graticule.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "KVL_geobasics.h"
#include "KVL_geomap_calibration.h"
#include "KVL_geomap_pixels.h"
#include "KVL_geomap_viewport.h"
#include "KVL_math2_curvefit.h"
#include "KVL_sline.h"
#include "KVL_univconst.h"

namespace {

constexpr int32_t kMarkArm = 8;          // half length of the mark's cross, control pixels
constexpr int32_t kMarkInnerRadius = 8;  // the three diamonds of a mark
constexpr int32_t kMarkHaloRadius = 9;
constexpr int32_t kMarkOuterRadius = 10;
constexpr int32_t kMinFitPoints = 3;  // a parabola needs three points
constexpr double kGridAutoDivisions = 10.0;  // the automatic UTM spacing divides the extent so
constexpr double kMinAutoGridSpacing = 1.0;  // metres

// Bound on the lines of one family: two per control pixel across the larger of the control and
// the map image as drawn, plus a few. A denser family would only paint a solid block, and the
// bound keeps a tiny spacing (or a spacing lost in the rounding of large values) from looping
// for ever.
constexpr double kLinesPerPixel = 2.0;
constexpr double kSpareLines = 16.0;

// What a point-based model needs before its lines are drawn, and how finely it draws them.
struct TModelRule {
  int32_t MinPoints = 0;
  int32_t ParallelSegments = 0;
  int32_t MeridianSegments = 0;
};

std::optional<TModelRule> RuleOf(TCalibModel Model) {
  switch (Model) {
    case cmBiquadraticPn: return TModelRule{6, 100, 100};
    case cmConicConformal: return TModelRule{3, 100, 1};  // meridians are straight
    case cmMillerCylindrical: return TModelRule{3, 100, 100};
    case cmEquiRect: return TModelRule{3, 10, 10};
    case cmUTM: return TModelRule{3, 10, 10};
    default: return std::nullopt;
  }
}

bool ShowsLines(TShowGrat Show) { return Show == sgLines || Show == sgPointsAndLines; }
bool ShowsUTMGrid(TShowGrat Show) { return Show == sgUTMGrid || Show == sgPointsAndUTMGrid; }
bool ShowsMarks(TShowGrat Show, TCalibModel Model) {
  return Show == sgPoints || Show == sgPointsAndLines ||
         (Model == cmUTM && Show == sgPointsAndUTMGrid);
}

// The view as the overlay needs it.
struct TView {
  TPoint TopLeft;
  double Mag = 0.0;
  TImageSize Control;
  TImageSize Image;

  // MapImageToControl for positions that may lie beyond the 32-bit range.
  TPoint ToControl(double x, double y) const {
    return TPoint{RoundPixel((x - TopLeft.X) * Mag), RoundPixel((y - TopLeft.Y) * Mag)};
  }
  TPoint ToControl(TPoint p) const { return ToControl(double(p.X), double(p.Y)); }
  double LineLimit() const {
    const double control = double(Control.Width) + Control.Height;
    const double image = (double(Image.Width) + Image.Height) * Mag;
    return kLinesPerPixel * std::max(control, image) + kSpareLines;
  }
};

// Calls Draw(G) for G = Trunc(Start·f) / f, then G + 1/f, ... while G < Bound: Trunc drops the
// fraction toward zero, so the first line may lie on either side of Start. A family whose count
// is not finite or above Limit draws nothing; the counter also ends a loop whose step is lost in
// the rounding of G.
template <typename TDraw>
void ForEachLine(double Start, double f, double Bound, double Limit, TDraw Draw) {
  const double step = 1.0 / f;
  double g = std::trunc(Start * f) / f;
  const double count = std::ceil((Bound - g) * f);
  if (!std::isfinite(count) || count > Limit) return;
  const auto maxLines = static_cast<int64_t>(count) + 1;
  for (int64_t n = 0; g < Bound && n <= maxLines; ++n) {
    Draw(g);
    g += step;
  }
}

// Graticule lines per degree: 1 / GratLineDist, or automatically the power of ten that puts one
// to ten lines across the extent (one degree apart from one degree on). An extent of 0 has no
// automatic spacing (0).
double LinesPerDegree(double Extent, double GratLineDist) {
  if (GratLineDist > 0.0) return 1.0 / GratLineDist;
  double d = std::fabs(Extent);
  if (!(d > 0.0) || !std::isfinite(d)) return 0.0;
  double f = 1.0;
  while (d < 1.0) {  // at most some 330 rounds, down to the smallest double
    f *= 10.0;
    d *= 10.0;
  }
  return f;
}

// UTM grid lines per metre: 1 / UTMGridDist, or automatically a nice tenth of the northing
// extent, never closer than one metre.
double LinesPerMetre(double NorthingExtent, double UTMGridDist) {
  if (UTMGridDist > 0.0) return 1.0 / UTMGridDist;
  double f = 1.0 / NiceNumber(std::fabs(NorthingExtent) / kGridAutoDivisions);
  if (f > 1.0 / kMinAutoGridSpacing) f = 1.0 / kMinAutoGridSpacing;
  return f;
}

// MoveTo and LineTo over points that may be missing: a missing point lifts the pen, and the next
// point starts a new piece.
class TPenPath {
 public:
  explicit TPenPath(TCanvas& Canvas) : FCanvas(Canvas) {}
  void Start(std::optional<TPoint> P) {
    FDown = P.has_value();
    if (P) FCanvas.MoveTo(P->X, P->Y);
  }
  void To(std::optional<TPoint> P) {
    if (!P) {
      FDown = false;
    } else if (FDown) {
      FCanvas.LineTo(P->X, P->Y);
    } else {
      Start(P);
    }
  }

 private:
  TCanvas& FCanvas;
  bool FDown = false;
};

// Parallels and meridians of a point-based model, from corner to corner of the map's extent.
void DrawRegularGraticule(TCanvas& Canvas, const TGeoCalibration& Calibration, const TView& View,
                          const TGraticuleStyle& Style, const TModelRule& Rule) {
  const TCornerArray& c = Calibration.CalibData().Corners;
  const double latMin = std::min(c[gcoBottomLeft].Latit, c[gcoBottomRight].Latit);
  const double latMax = std::max(c[gcoTopLeft].Latit, c[gcoTopRight].Latit);
  const double longMin = std::min(c[gcoTopLeft].Longit, c[gcoBottomLeft].Longit);
  const double longMax = std::max(c[gcoTopRight].Longit, c[gcoBottomRight].Longit);
  // The conversion's validity is not asked: it fails only for a position whose pixel is not
  // finite, and that point lifts the pen.
  const auto at = [&](double lat, double lon) -> std::optional<TPoint> {
    int32_t x = 0, y = 0;
    if (!Calibration.CalcPixelCoords(lat, lon, x, y)) return std::nullopt;
    return View.ToControl(TPoint{x, y});
  };
  Canvas.SetPenColor(Style.ColorGraticule);
  TPenPath path(Canvas);
  const double limit = View.LineLimit();
  ForEachLine(latMin, LinesPerDegree(latMax - latMin, Style.GratLineDist), latMax, limit,
              [&](double g) {
                const int32_t n = Rule.ParallelSegments;
                path.Start(at(g, longMin));
                for (int32_t i = 1; i <= n; ++i) path.To(at(g, longMin + (longMax - longMin) * i / n));
              });
  ForEachLine(longMin, LinesPerDegree(longMax - longMin, Style.GratLineDist), longMax, limit,
              [&](double g) {
                const int32_t n = Rule.MeridianSegments;
                path.Start(at(latMin, g));
                for (int32_t i = 1; i <= n; ++i) path.To(at(latMin + (latMax - latMin) * i / n, g));
              });
}

// Lines of constant northing and easting of the UTM calibration, clipped to the map image.
void DrawUTMGrid(TCanvas& Canvas, const TGeoCalibration& Calibration, const TView& View,
                 const TGraticuleStyle& Style) {
  struct TUTM {
    double N = 0.0;
    double E = 0.0;
  };
  const TCalibData& data = Calibration.CalibData();
  const auto utm = [&](TCorners corner) {
    int zone = 0;
    TUTM u;
    LatLongToUTM(data.Ellipsoid, data.Corners[corner].Latit, data.Corners[corner].Longit, zone,
                 u.E, u.N);
    return u;
  };
  const TUTM bl = utm(gcoBottomLeft), br = utm(gcoBottomRight), tl = utm(gcoTopLeft),
             tr = utm(gcoTopRight);
  const double f = LinesPerMetre(tl.N - bl.N, Style.UTMGridDist);
  // The lines run over the range of all four corners: on a map that is not drawn north up, the
  // left corners alone would leave a corner of the image without grid lines.
  const double minN = std::min({bl.N, br.N, tl.N, tr.N});
  const double maxN = std::max({bl.N, br.N, tl.N, tr.N});
  const double minE = std::min({bl.E, br.E, tl.E, tr.E});
  const double maxE = std::max({bl.E, br.E, tl.E, tr.E});
  const int32_t w = View.Image.Width;
  const int32_t h = View.Image.Height;
  // The map image in control pixels, where the view shows it.
  const double left = -double(View.TopLeft.X) * View.Mag;
  const double top = -double(View.TopLeft.Y) * View.Mag;
  const double right = (double(w) - View.TopLeft.X) * View.Mag;
  const double bottom = (double(h) - View.TopLeft.Y) * View.Mag;
  TSLine line;
  const auto drawClipped = [&](TPoint p1, TPoint p2) {
    if (!line.LineFrom2Points(p1.X, p1.Y, p2.X, p2.Y)) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!line.ClipBox(left, top, right, bottom, x1, y1, x2, y2)) return;
    Canvas.MoveTo(RoundPixel(x1), RoundPixel(y1));
    Canvas.LineTo(RoundPixel(x2), RoundPixel(y2));
  };
  Canvas.SetPenColor(Style.ColorGraticule);
  const double limit = View.LineLimit();
  // Northings run one spacing past the northernmost corner, eastings stop below the easternmost.
  ForEachLine(minN, f, maxN + 1.0 / f, limit, [&](double g) {
    const auto y0 = Calibration.RowOnNorthing(0, g);
    const auto y1 = Calibration.RowOnNorthing(w, g);
    if (y0 && y1) drawClipped(View.ToControl(TPoint{0, *y0}), View.ToControl(TPoint{w, *y1}));
  });
  ForEachLine(minE, f, maxE, limit, [&](double g) {
    const auto x0 = Calibration.ColumnOnEasting(0, g);
    const auto x1 = Calibration.ColumnOnEasting(h, g);
    if (x0 && x1) drawClipped(View.ToControl(TPoint{*x0, 0}), View.ToControl(TPoint{*x1, h}));
  });
}

// A parabola fitted to a calibration line, drawn image pixel by image pixel across the control:
// a parallel gives the row from the column, a meridian the column from the row.
void DrawLineCurve(TCanvas& Canvas, const TView& View, const TCalibLine& Line, TCurveFit& Fit) {
  const bool parallel = Line.LineType == gtlParallel;
  Fit.Init();
  for (int32_t k = 1; k <= Line.NumPoints; ++k) {
    const TPoint p = Line.CalPoints[k];
    parallel ? Fit.EnterStatValue(p.X, p.Y) : Fit.EnterStatValue(p.Y, p.X);
  }
  double k0 = 0, k1 = 0, k2 = 0, quality = 0;
  Fit.CalcParabolFit(k0, k1, k2, quality);
  const auto at = [&](double t) -> std::optional<TPoint> {
    int32_t across = 0;
    if (!RealToPixel(k0 + k1 * t + k2 * t * t, across)) return std::nullopt;
    return parallel ? View.ToControl(t, across) : View.ToControl(across, t);
  };
  // t steps over whole image pixels; the magnification's lower bound bounds the steps.
  double t = parallel ? View.TopLeft.X : View.TopLeft.Y;
  const double end =
      (parallel ? View.Control.Width : View.Control.Height) / View.Mag + (parallel ? View.TopLeft.X
                                                                                 : View.TopLeft.Y);
  TPenPath path(Canvas);
  path.Start(at(t));
  std::optional<TPoint> last = at(t);
  while (t < end) {
    t += 1.0;
    const std::optional<TPoint> p = at(t);
    // Zoomed out, many steps land on one control pixel; a line to the pen's own position draws
    // nothing, so it is skipped.
    if (p && last && *p == *last) continue;
    path.To(p);
    last = p;
  }
}

// Each calibration line's curve and its marks, line after line.
void DrawParabolicGraticule(TCanvas& Canvas, const TGeoCalibration& Calibration, const TView& View,
                            const TGraticuleStyle& Style) {
  const bool lines = ShowsLines(Style.ShowGraticule);
  const bool marks = ShowsMarks(Style.ShowGraticule, cmParabolicIp);
  const TCalibData& data = Calibration.CalibData();
  TCurveFit fit;
  for (int32_t l = 1; l <= data.NumCalLines; ++l) {
    const TCalibLine& line = data.CalLines[l];
    // A line of fewer points has no parabola; its marks are still drawn.
    if (lines && line.NumPoints >= kMinFitPoints) {
      Canvas.SetPenColor(Style.ColorGraticule);
      DrawLineCurve(Canvas, View, line, fit);
    }
    if (marks) {
      for (int32_t k = 1; k <= line.NumPoints; ++k) {
        DrawCalibMark(Canvas, View.ToControl(line.CalPoints[k]), Style.ColorCalibPoints);
      }
    }
  }
}

void Diamond(TCanvas& Canvas, TPoint C, int32_t r) {
  Canvas.MoveTo(C.X - r, C.Y);
  Canvas.LineTo(C.X, C.Y - r);
  Canvas.LineTo(C.X + r, C.Y);
  Canvas.LineTo(C.X, C.Y + r);
  Canvas.LineTo(C.X - r, C.Y);
}

}  // namespace

void DrawCalibMark(TCanvas& Canvas, TPoint Center, TColor Color) {
  // Far beyond any canvas, but with room for the mark's radius within 32 bits.
  const auto limit = static_cast<int32_t>(kMaxPixelCoord);
  const TPoint c{std::clamp(Center.X, -limit, limit), std::clamp(Center.Y, -limit, limit)};
  Canvas.SetPenColor(Color);
  Canvas.MoveTo(c.X - kMarkArm, c.Y);
  Canvas.LineTo(c.X + kMarkArm, c.Y);
  Canvas.MoveTo(c.X, c.Y - kMarkArm);
  Canvas.LineTo(c.X, c.Y + kMarkArm);
  Diamond(Canvas, c, kMarkInnerRadius);
  Canvas.SetPenColor(clWhite);
  Diamond(Canvas, c, kMarkHaloRadius);
  Canvas.SetPenColor(Color);
  Diamond(Canvas, c, kMarkOuterRadius);
}

void DrawGraticule(TCanvas& Canvas, const TGeoCalibration& Calibration, const TMapViewport& View,
                   TImageSize MapImage, const TGraticuleStyle& Style) {
  const TCalibModel model = Calibration.CalibModel();
  const TView view{View.TopLeft(), View.Magnification(), View.ControlSize(), MapImage};
  if (Style.ShowGraticule == sgNone || model == cmUndefined) return;
  // A view that shows nothing draws nothing; the magnification's range bounds the curve steps.
  if (!(view.Mag >= TMapViewport::kMinMagnification &&
        view.Mag <= TMapViewport::kMaxMagnification) ||
      view.Control.Width <= 0 || view.Control.Height <= 0 || view.Image.Width <= 0 ||
      view.Image.Height <= 0) {
    return;
  }
  if (model == cmParabolicIp) {
    DrawParabolicGraticule(Canvas, Calibration, view, Style);
    return;
  }
  const std::optional<TModelRule> rule = RuleOf(model);
  if (!rule) return;
  const TCalibData& data = Calibration.CalibData();
  const bool enoughPoints = data.NumCalQuads >= rule->MinPoints;
  if (ShowsLines(Style.ShowGraticule) && enoughPoints) {
    DrawRegularGraticule(Canvas, Calibration, view, Style, *rule);
  }
  if (model == cmUTM && ShowsUTMGrid(Style.ShowGraticule) && enoughPoints) {
    DrawUTMGrid(Canvas, Calibration, view, Style);
  }
  if (ShowsMarks(Style.ShowGraticule, model)) {
    for (int32_t i = 1; i <= data.NumCalQuads; ++i) {
      const TCalQuad& q = data.CalQuads[i];
      DrawCalibMark(Canvas, view.ToControl(TPoint{q.MapX, q.MapY}), Style.ColorCalibPoints);
    }
  }
}
