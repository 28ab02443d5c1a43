// Moving the view beyond what the control's own mouse modes do: zooming about a point (the mouse
// wheel) and walking back and forward through the control's zoom history.
#pragma once

#include <QObject>

#include "KVL_geomap_types.h"

class TGeoMap;

// Multiplies the magnification by Factor (clamped to the control's limits), keeping the map pixel
// under the control point Control where it is (as far as the view, confined to the image when the
// control confines panning, allows), and stores the new view in the zoom history.
void ZoomAbout(TGeoMap& Map, TPoint Control, double Factor);

// A position in the zoom history: 0 is the view last stored, -1 the one before. A view stored
// anew (by a zoom or a pan) makes that view the position again. Stepping passes over stored views
// equal to the one shown.
class ZoomHistoryCursor {
 public:
  // True when there was an older view to go to.
  bool Back(TGeoMap& Map);
  // True when there was a newer view to go to.
  bool Forward(TGeoMap& Map);
  void Reset() { FIndex = 0; }
  int Index() const { return FIndex; }

 private:
  int FIndex = 0;
};

// Turns the wheel over the map into ZoomAbout, a notch at a time.
class WheelZoom : public QObject {
  Q_OBJECT

 public:
  WheelZoom(TGeoMap& Map, ZoomHistoryCursor& Cursor);
  static constexpr double kNotchFactor = 1.25;

 signals:
  void Zoomed();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TGeoMap& FMap;
  ZoomHistoryCursor& FCursor;
};
