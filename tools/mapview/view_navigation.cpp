#include "view_navigation.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>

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
  Map.PushZoomHistory();
  Map.SetSuppressPaint(false);
}

bool ZoomHistoryCursor::Back(TGeoMap& Map) {
  if (FIndex <= 1 - TGeoMap::kZoomHistorySize) return false;
  const TPoint topLeft = Map.TopLeft();
  const double mag = Map.Magnification();
  Map.ZoomHistory(FIndex - 1);
  // A slot never filled leaves the view as it was.
  if (Map.TopLeft() == topLeft && Map.Magnification() == mag) return false;
  --FIndex;
  return true;
}

bool ZoomHistoryCursor::Forward(TGeoMap& Map) {
  if (FIndex >= 0) return false;
  ++FIndex;
  Map.ZoomHistory(FIndex);
  return true;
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
  return true;
}
