// Rounding of real positions to pixels: every conversion, view and drawing routine of the map
// control rounds through these, so that a position lands on the same pixel wherever it is taken.
// Rounding is half to even (the default rounding mode).
#pragma once

#include <cstdint>

// Largest pixel coordinate a conversion returns, in either direction (pixels). Finite results
// beyond it are clamped, so that sums and products of pixel coordinates stay far from the 32-bit
// limits.
inline constexpr double kMaxPixelCoord = 1.0e9;

// Round half to even, clamped to ±kMaxPixelCoord. Returns false, with Pixel untouched, when Value
// is not finite.
bool RealToPixel(double Value, int32_t& Pixel);

// Round half to even of a value that is expected to be finite; not finite gives 0.
int32_t RoundPixel(double Value);

// Round half to even in 64 bits, unclamped, for geometry that adds sizes of up to 2^31 pixels to
// a position before it is cut to the canvas (landmark symbols). Value must be finite.
int64_t RoundPixel64(double Value);

// An integral pixel extent or position (already rounded, or computed in 64 bits) brought into
// the 32-bit range of the canvas; infinities go to the nearer limit. Value must not be NaN.
int32_t ClampToInt32(double Value);
