#include "view_navigation.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "KVL_geomap.h"

void ZoomAbout(TGeoMap& Map, TPoint Control, double Factor) {
  const double oldMag = Map.Magnification();
  const double newMag =
      std::clamp(oldMag * Factor, TGeoMap::kMinMagnification, TGeoMap::kMaxMagnification);
  // The map position under the point, in map image pixels with fractions.
  const double mapX = Map.TopLeft().X + Control.X / oldMag;
  const double mapY = Map.TopLeft().Y + Control.Y / oldMag;
  Map.SetSuppressPaint(true);
  Map.SetMagnification(newMag);
  Map.SetTopLeft(TPoint{static_cast<int32_t>(std::lround(mapX - Control.X / newMag)),
                        static_cast<int32_t>(std::lround(mapY - Control.Y / newMag))});
  // As a drag does: a zoomed-out view does not show beyond the image, or the next drag jumps.
  if (Map.ConfinePanToMapImage()) Map.PanMapToFillWindow();
  Map.PushZoomHistory();
  Map.SetSuppressPaint(false);
}

namespace {

// Steps from Index toward Last (inclusive) through the zoom history and stops at the first view
// that differs from the one shown: the control stores a view on every release in pan mode, so a
// plain click stores the unchanged view again. The index of that view, or none (with the view
// as it was) when every view on the way equals the one shown or was never stored.
std::optional<int> StepToOtherView(TGeoMap& Map, int Index, int Last, int Step) {
  const TPoint topLeft = Map.TopLeft();
  const double mag = Map.Magnification();
  Map.SetSuppressPaint(true);
  std::optional<int> found;
  for (int i = Index; !found && (Step < 0 ? i >= Last : i <= Last); i += Step) {
    Map.ZoomHistory(i);
    if (Map.TopLeft() != topLeft || Map.Magnification() != mag) found = i;
  }
  Map.SetSuppressPaint(false);  // repaints
  return found;
}

}  // namespace

bool ZoomHistoryCursor::Back(TGeoMap& Map) {
  // The view shown may not be the one stored at the index (a view set without storing it):
  // then the stored one is the step back.
  const std::optional<int> found = StepToOtherView(Map, FIndex, 1 - TGeoMap::kZoomHistorySize, -1);
  if (found) FIndex = *found;
  return found.has_value();
}

bool ZoomHistoryCursor::Forward(TGeoMap& Map) {
  const std::optional<int> found = StepToOtherView(Map, FIndex + 1, 0, 1);
  if (found) FIndex = *found;
  return found.has_value();
}

WheelZoom::WheelZoom(TGeoMap& Map, ZoomHistoryCursor& Cursor)
    : QObject(&Map), FMap(Map), FCursor(Cursor) {
  Map.installEventFilter(this);
}

bool WheelZoom::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != &FMap || Event->type() != QEvent::Wheel) return false;
  const auto* wheel = static_cast<QWheelEvent*>(Event);
  const double notches = wheel->angleDelta().y() / 120.0;
  if (notches == 0.0) return true;
  const QPoint at = wheel->position().toPoint();
  ZoomAbout(FMap, TPoint{at.x(), at.y()}, std::pow(kNotchFactor, notches));
  FCursor.Reset();
  emit Zoomed();
  return true;
}
