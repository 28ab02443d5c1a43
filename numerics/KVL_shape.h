// Skewness and excess kurtosis, one rule for the vectors, the matrix blocks and curve fitting:
// the third and fourth central moments over powers of the sample standard deviation, and the
// bias-corrected sample estimates derived from them. Values without spread have no shape; they
// give the neutral 0 for both, never the sample correction of that 0.
#pragma once

#include <cstdint>
#include <span>

struct TShape {
  double Skewness = 0;
  double Kurtosis = 0;
};

// Running sums of the powers of the deviations of a sample from its mean.
class TDeviationSums {
 public:
  // Count deviations of the value D (Count > 1 stands for repeated values, such as the absent
  // positions of a sparse matrix).
  void Add(long double D, int64_t Count = 1);

  int64_t Count() const { return FN; }
  // Moment skewness and excess kurtosis; both 0 for fewer than two values or no spread.
  TShape Moments() const;
  // The bias-corrected sample estimates; both 0 for fewer than four values or no spread.
  TShape Sample() const;

 private:
  // The moment values into Shape; false, leaving it, when the values have no spread.
  bool Core(TShape& Shape) const;

  int64_t FN = 0;
  long double FS1 = 0, FS2 = 0, FS3 = 0, FS4 = 0;
  long double FFirst = 0;
  // Whether two deviations differ: a test that rounding cannot fool, unlike a zero variance.
  bool FSpread = false;
};

// The deviation sums of Values about their mean (summed in extended precision), each deviation
// rounded to double as the matrix block statistics take them.
TDeviationSums DeviationSums(std::span<const double> Values);
