// How well a calibration's points fit: whether the calibration can convert at all, and every
// point model that the points allow fitted side by side, with each point's residual and its
// leave-one-out error (the point predicted by the fit of the other points), so that a user sees
// which model suits the map and which point is suspect.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "KVL_geomap_calibration.h"

// The calibration points a point model needs before its parameters are determined: 6 for
// cmBiquadraticPn (six coefficients a direction), 3 for the others. 0 for cmParabolicIp (it
// works with lines) and cmUndefined.
int32_t MinCalibPoints(TCalibModel Model);

// True when the calibration's conversions mean something: a point model with at least
// MinCalibPoints points, cmParabolicIp with at least 2 parallels and 2 meridians of 3 or more
// points each. Never under cmUndefined.
bool CalibrationUsable(const TGeoCalibration& Calib);

// A leave-one-out error this many times the median of all of them marks its point as suspect,
// when it is also above kSuspectFloor: clicked pixels are whole, so errors of a pixel or so are
// rounding, however small the median.
inline constexpr double kSuspectRatio = 3.0;
inline constexpr double kSuspectFloor = 1.5;  // map image pixels

// One calibration point under one model.
struct TPointFit {
  // Stored minus fitted pixel (map image pixels) of the fit of all points; none when the point
  // has no fitted pixel.
  std::optional<TCalibResidual> Residual;
  // Distance (map image pixels) from the stored pixel to the one that the fit of the other
  // points gives for the point's coordinates; none when those points allow no fit or give no
  // pixel.
  std::optional<double> LeaveOneOut;
};

struct TModelFit {
  TCalibModel Model = cmUndefined;
  std::vector<TPointFit> Points;  // in the order of CalibData.CalQuads
  double Rms = 0.0;               // RmsResidual of the residuals present, map image pixels
  // Root mean square of the leave-one-out errors; none unless every point has one.
  std::optional<double> LeaveOneOutRms;
  // 1-based index of the point with the largest leave-one-out error when that error exceeds
  // kSuspectRatio times the median of them all and kSuspectFloor; 0 when no point stands out.
  int32_t Suspect = 0;
};

// Fits Data's calibration points under every point model that they allow and that takes their
// form of coordinates: cmUTM alone when Form is cmUTM (northings and eastings), otherwise
// cmBiquadraticPn, cmConicConformal, cmMillerCylindrical and cmEquiRect in that order, each from
// MinCalibPoints points on and only when its fit succeeds. Image is the map image's size.
// Cost: one fit a point and model, each over all points (the conic search about 500 line fits).
std::vector<TModelFit> CompareModels(const TCalibData& Data, TCalibModel Form, TImageSize Image);
