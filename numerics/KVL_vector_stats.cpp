// Moment statistics of vectors: sum, mean and variance, geometric and harmonic means, skewness
// and kurtosis, centring and standardising.
#include <cmath>

#include "KVL_shape.h"
#include "KVL_vector.h"

namespace {

// Mean of x[low .. high] (1-based), summed in extended precision.
template <typename T>
long double RangeMean(const T* x, int32_t low, int32_t high) {
  long double sum = 0;
  for (int32_t i = low; i <= high; ++i) sum += x[i - 1];
  return sum / (high - low + 1);
}

// Deviation sums of x[low .. high] (1-based) about their mean, the deviations kept in extended
// precision.
template <typename T>
TDeviationSums RangeDeviations(const T* x, int32_t low, int32_t high) {
  TDeviationSums sums;
  const long double mean = RangeMean(x, low, high);
  for (int32_t i = low; i <= high; ++i) sums.Add(x[i - 1] - mean);
  return sums;
}

// The vector statistics take the shape of four values or more only.
constexpr int32_t kMinShapeCount = 4;

}  // namespace

template <typename T>
T TVectorCore<T>::Sum(int32_t LowElem, int32_t HighElem) const {
  ClampRange(LowElem, HighElem, FNElem);
  using Accum = typename TVectorTraits<T>::Accum;
  Accum sum{0};
  for (int32_t i = LowElem; i <= HighElem; ++i) sum = ArithAdd(sum, Accum(FVec[i - 1]));
  return static_cast<T>(sum);
}

template <typename T>
void TVectorCore<T>::MeanVar(int32_t LowElem, int32_t HighElem, double& Mean,
                             double& Variance) const {
  ClampRange(LowElem, HighElem, FNElem);
  const int32_t n = HighElem - LowElem + 1;
  const long double mean = RangeMean(FVec.data(), LowElem, HighElem);
  Mean = static_cast<double>(mean);
  // Fewer than three elements give no useful spread estimate; 1 is the neutral value callers
  // divide by, the same convention as the matrix block statistics.
  if (n < 3) {
    Variance = 1.0;
    return;
  }
  // Deviations from the mean of a first pass: the one-pass sum(x^2) - sum(x)^2 / n cancels
  // catastrophically for data far from zero (three values near 1e9 that differ by 1 come out
  // with a variance of 0 or hundreds), and it can go negative.
  long double squares = 0;
  for (int32_t i = LowElem; i <= HighElem; ++i) {
    const long double d = FVec[i - 1] - mean;
    squares += d * d;
  }
  Variance = static_cast<double>(squares / (n - 1));
}

template <typename T>
double TVectorCore<T>::GeometricMean(int32_t LowElem, int32_t HighElem) const {
  ClampRange(LowElem, HighElem, FNElem);
  bool hasZero = false;
  long double logSum = 0;
  for (int32_t i = LowElem; i <= HighElem; ++i) {
    const T x = FVec[i - 1];
    if (x < 0)
      throw EKVLVectorError(ComponentMessage(Name(), "negative argument passed to GeometricMean"));
    if (x == 0)
      hasZero = true;
    else
      logSum += std::log(static_cast<long double>(x));
  }
  if (hasZero) return 0.0;
  return static_cast<double>(std::exp(logSum / (HighElem - LowElem + 1)));
}

template <typename T>
double TVectorCore<T>::HarmonicMean(int32_t LowElem, int32_t HighElem) const {
  ClampRange(LowElem, HighElem, FNElem);
  long double reciprocalSum = 0;
  for (int32_t i = LowElem; i <= HighElem; ++i) {
    const T x = FVec[i - 1];
    if (x <= 0)
      throw EKVLVectorError(
          ComponentMessage(Name(), "negative or zero argument passed to HarmonicMean"));
    reciprocalSum += 1.0L / x;
  }
  return static_cast<double>((HighElem - LowElem + 1) / reciprocalSum);
}

template <typename T>
void TVectorCore<T>::SkewKurt(int32_t LowElem, int32_t HighElem, double& Skewness,
                              double& Kurtosis) const {
  ClampRange(LowElem, HighElem, FNElem);
  TShape shape;
  if (HighElem - LowElem + 1 >= kMinShapeCount)
    shape = RangeDeviations(FVec.data(), LowElem, HighElem).Moments();
  Skewness = shape.Skewness;
  Kurtosis = shape.Kurtosis;
}

template <typename T>
void TVectorCore<T>::SkewKurtSample(int32_t LowElem, int32_t HighElem, double& Skewness,
                                    double& Kurtosis) const {
  ClampRange(LowElem, HighElem, FNElem);
  const TShape shape = RangeDeviations(FVec.data(), LowElem, HighElem).Sample();
  Skewness = shape.Skewness;
  Kurtosis = shape.Kurtosis;
}

double TVector::MeanCenter() {
  double mean = 0, variance = 0;
  MeanVar(1, FNElem, mean, variance);
  for (double& x : FVec) x -= mean;
  return mean;
}

void TVector::Standardize(double& mean, double& stddev) {
  double variance = 0;
  MeanVar(1, FNElem, mean, variance);
  stddev = std::sqrt(variance);
  if (stddev > 0)
    for (double& x : FVec) x = (x - mean) / stddev;
}

#define VELMO_INSTANTIATE_VECTOR_STATS(T)                                                      \
  template T TVectorCore<T>::Sum(int32_t, int32_t) const;                                       \
  template void TVectorCore<T>::MeanVar(int32_t, int32_t, double&, double&) const;              \
  template double TVectorCore<T>::GeometricMean(int32_t, int32_t) const;                        \
  template double TVectorCore<T>::HarmonicMean(int32_t, int32_t) const;                         \
  template void TVectorCore<T>::SkewKurt(int32_t, int32_t, double&, double&) const;             \
  template void TVectorCore<T>::SkewKurtSample(int32_t, int32_t, double&, double&) const;

VELMO_INSTANTIATE_VECTOR_STATS(double)
VELMO_INSTANTIATE_VECTOR_STATS(int32_t)
