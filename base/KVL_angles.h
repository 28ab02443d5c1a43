// Angle units shared by the geodesy, the numerics and the map control.
#pragma once

#include <numbers>

inline constexpr double kPi = std::numbers::pi;
inline constexpr long double kPiExtended = std::numbers::pi_v<long double>;

// Degrees to radians in extended precision (the UTM series need it); as a double for the
// calibration models.
inline constexpr long double kDegToRad = kPiExtended / 180.0L;
inline constexpr double kRadPerDeg = kPi / 180.0;
// Radians to degrees.
inline constexpr double kRadToDeg = 57.29577951308232;
