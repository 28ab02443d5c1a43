// Coordinates as people type them: "47.5", "-9.25", "47 30 15.5", "47°30'15.5\" N", "9 15 W".
#pragma once

#include <QString>
#include <optional>

// Degrees from decimal degrees or degrees, minutes and seconds (separated by blanks or the marks
// ° ' "), with an optional leading sign or trailing hemisphere letter (N E positive, S W
// negative). Minutes and seconds must lie in 0 ... 60. None for anything else.
std::optional<double> ParseDegrees(const QString& Text);

// A plain decimal number (northing, easting), '.' as the decimal point; none for anything else.
std::optional<double> ParseNumber(const QString& Text);
