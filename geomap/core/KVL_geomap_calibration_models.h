// Helpers that the calibration models share between their fits (KVL_geomap_calibration_models.cpp)
// and their conversions (KVL_geomap_calibration_conversion.cpp).
#pragma once

// Miller's cylindrical projection: Mercator's formula applied to kMillerLatitudeFactor times the
// latitude, with the northing divided by the same factor.
inline constexpr double kMillerLatitudeFactor = 0.4;
// Miller's northing term ln(tan(pi/4 + 0.4 phi)) of a latitude in degrees.
double MillerNorthingTerm(double LatDeg);
// The latitude in degrees whose MillerNorthingTerm is Term.
double MillerLatitude(double Term);
