// The viewer's own marks over the map, drawn after the control's data: the pixel that waits for
// its coordinates, and each calibration point's residual vector, from the clicked pixel toward
// the fitted one, lengthened by a factor so that errors of a pixel or two can be seen.
#pragma once

#include <optional>
#include <vector>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_types.h"

class TCanvas;
class TGeoMap;

struct CalibrationOverlay {
  struct Vector {
    TPoint Pixel;              // the clicked pixel, map image pixels
    TCalibResidual Residual;   // stored minus fitted pixel
    bool Suspect = false;      // ringed
  };
  std::optional<TPoint> Pending;  // map image pixels
  std::vector<Vector> Vectors;
  double Scale = 1.0;  // drawn length per pixel of residual
};

inline constexpr TColor kPendingColor = 0x00FF00FF;   // magenta, 0x00BBGGRR
inline constexpr TColor kResidualColor = 0x000000FF;  // red

// Draws Overlay on Canvas, a picture of the control's view (control pixels). The residual vectors
// show only while the control shows the calibration marks.
void DrawCalibrationOverlay(const TGeoMap& Map, TCanvas& Canvas, const CalibrationOverlay& Overlay);
