#include "KVL_geomap_pixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool RealToPixel(double Value, int32_t& Pixel) {
  if (!std::isfinite(Value)) return false;
  Pixel = static_cast<int32_t>(std::nearbyint(std::clamp(Value, -kMaxPixelCoord, kMaxPixelCoord)));
  return true;
}

int32_t RoundPixel(double Value) {
  int32_t pixel = 0;
  RealToPixel(Value, pixel);
  return pixel;
}

int64_t RoundPixel64(double Value) { return static_cast<int64_t>(std::nearbyint(Value)); }

int32_t ClampToInt32(double Value) {
  return static_cast<int32_t>(std::clamp<double>(Value, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}
