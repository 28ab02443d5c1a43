// The overlay that the renderer draws over the map image when ShowGraticule is not sgNone: the
// graticule of the calibration model (parallels and meridians), the UTM grid and the calibration
// point marks. It draws on any TCanvas and needs no Qt.
#pragma once

#include <cstdint>

#include "KVL_canvas.h"
#include "KVL_colors.h"
#include "KVL_geomap_types.h"

class TGeoCalibration;
class TMapViewport;

// The renderer's settings that decide what the overlay draws.
struct TGraticuleStyle {
  TShowGrat ShowGraticule = sgNone;
  double GratLineDist = 0.0;          // degrees between graticule lines; 0 = automatic
  double UTMGridDist = 0.0;           // metres between UTM grid lines; 0 = automatic
  TColor ColorGraticule = clBlue;     // pen of graticule and UTM grid lines
  TColor ColorCalibPoints = clRed;    // pen of the calibration point marks
};

// Draws the graticule, the UTM grid and the calibration point marks of the calibration's model for
// the view, in that order (under cmParabolicIp: each calibration line's curve followed by its
// marks). Canvas is the control's picture: its pixel (0, 0) is the control's top-left pixel, and
// View gives TopLeft (map image pixels), Magnification (control pixels per map image pixel) and
// ControlSize (control pixels). MapImage is the map image's size in map image pixels
// (MapImgWidth x MapImgHeight). Leaves the pen colour changed; draws in the canvas's pen style and
// mode. Draws nothing under cmUndefined or sgNone, for an empty control or map image, or for a
// magnification outside TMapViewport's range. A family of parallel lines (parallels, meridians,
// northings, eastings) that would stand more than two to a control pixel across the larger of the
// control and the map as drawn is left out, as is one without a spacing (an extent of 0).
void DrawGraticule(TCanvas& Canvas, const TGeoCalibration& Calibration, const TMapViewport& View,
                   TImageSize MapImage, const TGraticuleStyle& Style);

// One calibration point mark centred on the control pixel Center: a cross and a diamond of
// radius 8 in Color, a white diamond of radius 9 and a diamond of radius 10 in Color.
void DrawCalibMark(TCanvas& Canvas, TPoint Center, TColor Color);
