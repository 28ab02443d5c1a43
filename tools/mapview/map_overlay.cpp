#include "map_overlay.h"

#include <cmath>

#include "KVL_canvas.h"
#include "KVL_geomap.h"

namespace {

constexpr int32_t kPendingArm = 9;    // control pixels from the centre of the cross
constexpr int32_t kPendingRing = 5;   // radius of the ring in the middle
constexpr int32_t kSuspectRing = 12;  // radius of the ring about a suspect point
constexpr int32_t kPenWidth = 2;

bool MarksShown(TShowGrat Show) {
  return Show == sgPoints || Show == sgPointsAndLines || Show == sgPointsAndUTMGrid;
}

// Map image pixel (with fractions) to control pixel.
TPoint ToControl(const TGeoMap& Map, double X, double Y) {
  const double mag = Map.Magnification();
  return TPoint{static_cast<int32_t>(std::lround((X - Map.TopLeft().X) * mag)),
                static_cast<int32_t>(std::lround((Y - Map.TopLeft().Y) * mag))};
}

void Ring(TCanvas& Canvas, TPoint Centre, int32_t Radius) {
  Canvas.Ellipse(Centre.X - Radius, Centre.Y - Radius, Centre.X + Radius + 1,
                 Centre.Y + Radius + 1);
}

}  // namespace

void DrawCalibrationOverlay(const TGeoMap& Map, TCanvas& Canvas,
                            const CalibrationOverlay& Overlay) {
  Canvas.SetPenWidth(kPenWidth);
  Canvas.SetPenStyle(psSolid);
  Canvas.SetPenMode(pmCopy);
  Canvas.SetBrushStyle(bsClear);
  if (MarksShown(Map.ShowGraticule())) {
    Canvas.SetPenColor(kResidualColor);
    for (const CalibrationOverlay::Vector& v : Overlay.Vectors) {
      const TPoint from = ToControl(Map, v.Pixel.X, v.Pixel.Y);
      const TPoint to = ToControl(Map, v.Pixel.X - Overlay.Scale * double(v.Residual.dx),
                                  v.Pixel.Y - Overlay.Scale * double(v.Residual.dy));
      Canvas.MoveTo(from.X, from.Y);
      Canvas.LineTo(to.X, to.Y);
      if (v.Suspect) Ring(Canvas, from, kSuspectRing);
    }
  }
  if (Overlay.Pending) {
    const TPoint at = ToControl(Map, Overlay.Pending->X, Overlay.Pending->Y);
    Canvas.SetPenColor(kPendingColor);
    Canvas.MoveTo(at.X - kPendingArm, at.Y);
    Canvas.LineTo(at.X + kPendingArm + 1, at.Y);
    Canvas.MoveTo(at.X, at.Y - kPendingArm);
    Canvas.LineTo(at.X, at.Y + kPendingArm + 1);
    Ring(Canvas, at, kPendingRing);
  }
}
