/*
 * Accumulates weighted sums of the first four powers of deviations from a mean and turns them into
 * skewness and excess kurtosis. Callers must pass deviations, not raw values, as DeviationSums
 * does. Core divides the third and fourth moments by powers of the standard deviation taken with n
 * - 1. Sample applies the bias correction to Core's result. FSpread, set when any deviation
 * differs from the first, decides whether there is a shape at all.
 */
#include "KVL_shape.h"

#include <cmath>

namespace {

constexpr int64_t kMinMomentCount = 2;
constexpr int64_t kMinSampleCount = 4;

}  // namespace

void TDeviationSums::Add(long double D, int64_t Count) {
  // A count of zero or less adds nothing, so a block without absent positions leaves the sums
  // untouched.
  if (Count <= 0) return;
  if (FN == 0) {
    FFirst = D;
  } else if (D != FFirst) {
    FSpread = true;
  }
  const auto w = static_cast<long double>(Count);
  const long double d2 = D * D;
  FS1 += w * D;
  FS2 += w * d2;
  FS3 += w * d2 * D;
  FS4 += w * d2 * d2;
  FN += Count;
}

bool TDeviationSums::Core(TShape& Shape) const {
  if (FN < kMinMomentCount || !FSpread) return false;
  const auto n = static_cast<long double>(FN);
  // FS1 is 0 up to rounding; subtracting its square keeps FS2 a proper sum about the mean.
  const long double s = std::sqrt((FS2 - FS1 * FS1 / n) / (n - 1));
  if (!(s > 0)) return false;  // also when rounding left a NaN
  Shape.Skewness = static_cast<double>(FS3 / n / (s * s * s));
  Shape.Kurtosis = static_cast<double>(FS4 / n / (s * s * s * s) - 3);
  return true;
}

TShape TDeviationSums::Moments() const {
  TShape shape;
  Core(shape);
  return shape;
}

TShape TDeviationSums::Sample() const {
  TShape core;
  // Requiring four values keeps n - 1, n - 2 and n - 3 in the corrections from being zero.
  if (FN < kMinSampleCount || !Core(core)) return {};
  const auto n = static_cast<double>(FN);
  TShape shape;
  shape.Kurtosis = (core.Kurtosis + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) -
                   3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
  shape.Skewness = core.Skewness * n * n / ((n - 1) * (n - 2));
  return shape;
}

TDeviationSums DeviationSums(std::span<const double> Values) {
  TDeviationSums sums;
  if (Values.empty()) return sums;
  long double total = 0;
  for (double v : Values) total += v;
  const long double mean = total / static_cast<long double>(Values.size());
  for (double v : Values) sums.Add(static_cast<double>(v - mean));
  return sums;
}
