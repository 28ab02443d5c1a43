// Option values made of two numbers: "LO,HI", "LAT,LONG" and sizes "WxH".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace geomap {

// Two finite numbers separated by a comma (blanks allowed around it).
std::optional<std::pair<double, double>> ParseNumberPair(std::string_view text);
// "WxH" with whole numbers from 1 to Max.
std::optional<std::pair<int32_t, int32_t>> ParseSize(std::string_view text, int32_t Max);

}  // namespace geomap
