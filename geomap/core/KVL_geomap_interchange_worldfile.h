// World files (.jgw beside a JPEG map, .bpw beside a bitmap, .wld for either): the affine
// transform from image pixels to map coordinates as six lines of numbers, A, D, B, E, C, F:
//
//   X = A·col + B·row + C        X: longitude (cmEquiRect, degrees) or easting (cmUTM, metres)
//   Y = D·col + E·row + F        Y: latitude or northing
//
// where (col, row) are pixel indices and (0, 0) is the CENTRE of the upper-left pixel. Our map
// image pixel (x, y) is the upper-left corner of that pixel: the image reaches from (0, 0) to
// (width, height), which is where CalcExtentsAndResolution takes the corners. So col = x - 0.5
// and row = y - 0.5, and C, F are the coordinates of our pixel position (0.5, 0.5).
//
// A world file names no projection: under cmUTM the zone, the hemisphere and the ellipsoid stay
// with the calibration and must be given again when the file is read.
#pragma once

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"

struct TWorldFile {
  double A = 0.0;  // X per column
  double D = 0.0;  // Y per column
  double B = 0.0;  // X per row
  double E = 0.0;  // Y per row (negative for a north-up map)
  double C = 0.0;  // X of the centre of the upper-left pixel
  double F = 0.0;  // Y of the centre of the upper-left pixel
  friend bool operator==(const TWorldFile&, const TWorldFile&) = default;
};

// The world file of an affine calibration: cmEquiRect or cmUTM with three or more calibration
// points that do not all lie on one line of the image. Any other calibration is refused with a
// message saying why; nothing is approximated.
TInterchangeResult WorldFileFromCalibration(const TGeoCalibration& Calib, TWorldFile& World);
// The six lines, each number in the shortest text that reads back exactly.
std::string FormatWorldFile(const TWorldFile& World);
// Reads the six numbers (blank lines at the end ignored); refuses another number of lines, a line
// that is not one number, and a transform whose pixel axes are parallel.
TInterchangeResult ParseWorldFile(std::string_view Text, TWorldFile& World);

// Replaces Calib's calibration points by three that reproduce World exactly: the image corners
// (0, 0), (width, 0) and (0, height) of Image with their coordinates. Model is cmEquiRect or
// cmUTM (the UTM zone, hemisphere and ellipsoid must be set on Calib before); it is stored and the
// calibration recalculated. The calibration lines are removed; the map file name, caption and
// UTM settings are kept. Refused (Calib unchanged) for another model or an empty image size.
TInterchangeResult CalibrationFromWorldFile(const TWorldFile& World, TImageSize Image,
                                            TCalibModel Model, TGeoCalibration& Calib);
