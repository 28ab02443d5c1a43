/*
 * Keeps (x, y) pairs in two parallel column vectors alongside extended-precision running sums of
 * their powers, reciprocals and logarithms. EnterStatValue widens the extremes, adds the pair's
 * terms to the sums, appends the pair to the store and marks every cache stale. RemoveStatValue
 * subtracts the same terms and closes the gap. The means, standard deviations and correlation are
 * read from the sums alone. The straight-line and parabola fits recompute their own sums about the
 * column means from the stored pairs. SphericalDistance applies the spherical law of cosines.
 */
#include "KVL_math2_curvefit.h"

#include <algorithm>
#include <cmath>

#include "KVL_angles.h"

namespace {

// Rows of the pair store at creation and the step by which it grows.
constexpr int32_t kDataRowStep = 1000;
// Starting values of the extremes, so that the first pair replaces them.
constexpr double kNoMinimum = 1.7e308;
constexpr double kNoMaximum = -1.7e308;
// A value of at most this magnitude has no usable reciprocal ...
constexpr long double kTiny = 1e-30L;
// ... and this stands in for it.
constexpr long double kBig = 1.7e38L;

// The bound is inclusive, so both 0 and exactly 1e-30 count as tiny.
bool IsTiny(long double v) { return std::fabs(v) <= kTiny; }

// sqrt(|(sumsq - sum²/n) / (n - 1)|): the sample standard deviation from running sums.
double StdDevFromSums(long double sum, long double sumsq, int32_t n) {
  // Divides by n - 1, so callers pass n >= 3. The fabs keeps a rounding result slightly below zero
  // out of sqrt. Example: 1, 2, 3 give sum 6 and sumsq 14; 14 - 36/3 = 2, then 2/2 = 1, so the
  // result is 1.
  return static_cast<double>(std::sqrt(std::fabs((sumsq - sum * sum / n) / (n - 1))));
}

// Mean of the values, summed in extended precision.
double MeanOf(std::span<const double> Values) {
  // Values must not be empty, because the division by its size has no guard; the shown callers
  // check the count first.
  long double sum = 0;
  for (double v : Values) sum += v;
  return static_cast<double>(sum / static_cast<long double>(Values.size()));
}

}  // namespace

TCurveFit::TCurveFit(TComponent* AOwner)
    : TComponent(AOwner), FDataX(kDataRowStep, 0.0), FDataY(kDataRowStep, 0.0) {
  // The store already holds 1000 zero rows; Init resets the sums, extremes, flags and caches.
  Init();
}

void TCurveFit::Init() {
  FSums = TCurveFitSums{};
  FNumData = 0;
  std::fill(FDataX.begin(), FDataX.end(), 0.0);
  std::fill(FDataY.begin(), FDataY.end(), 0.0);
  // With these sentinels the first TrackExtremes replaces them; with no pairs, MinX reads 1.7e308.
  FMinX = FMinY = kNoMinimum;
  FMaxX = FMaxY = kNoMaximum;
  FErrIndic = 0;
  FPSplineFQ = 0;
  InvalidateCaches();
}

void TCurveFit::InvalidateCaches() {
  FSplineValid = false;
  FPenSplineValid = false;
  FKendallValid = false;
}

template <bool Remove>
void TCurveFit::AccumulateSums(double x, double y) {
  auto add = [](long double& Sum, long double Term) {
    if constexpr (Remove) {
      Sum -= Term;
    } else {
      Sum += Term;
    }
  };
  TCurveFitSums& s = FSums;
  const long double X = x;
  const long double Y = y;
  const long double diff = X - Y;
  add(s.sumx, X);
  add(s.sumy, Y);
  add(s.sumxq, X * X);
  add(s.sumyq, Y * Y);
  add(s.sumDiff, diff);
  add(s.SumDiffq, diff * diff);
  add(s.sumxy, X * Y);
  add(s.sumx2y, X * X * Y);
  add(s.sumxy2, X * Y * Y);
  add(s.sumx3, X * X * X);
  add(s.sumy3, Y * Y * Y);
  add(s.sumx4, X * X * X * X);
  add(s.sumy4, Y * Y * Y * Y);

  // One reciprocal each, multiplied out: division is the slowest operation of the x87 unit.
  const bool xTiny = IsTiny(X);
  // For x = 0, rx is 1.7e38, so sum1byx grows by 1.7e38 and sum1byxq by about 2.89e76.
  const long double rx = xTiny ? kBig : 1 / X;
  if (!IsTiny(Y)) {
    const long double ry = 1 / Y;
    add(s.sum1byy, ry);
    add(s.sum1byyq, ry * ry);
    add(s.sumxbyy, X * ry);
    add(s.sum1byxy, rx * ry);
  } else {
    FErrIndic |= dfYTinyOrZero;
    add(s.sum1byy, kBig);
    add(s.sum1byyq, kBig * kBig);
    add(s.sumxbyy, kBig * X);
    // When both are tiny, 1/(x·y) gets kBig rather than kBig squared.
    add(s.sum1byxy, xTiny ? kBig : kBig * rx);
  }
  if (xTiny) FErrIndic |= dfXTiny;
  add(s.sum1byx, rx);
  add(s.sum1byxq, rx * rx);
  add(s.sumybyx, rx * Y);

  // The logarithms of the double values in double precision (a quarter of the cost of the
  // extended ones); only their sums need the extended range and precision.
  const long double lny = y > 0 ? std::log(y) : 0;
  if (x > 0) {
    const long double lnx = std::log(x);
    add(s.sumlnx, lnx);
    add(s.sumlnxq, lnx * lnx);
    add(s.sumylnx, Y * lnx);
    add(s.sumxlnx, X * lnx);
    // This is an exact test, unlike IsTiny: y = 1e-40 still adds ln x / y, while the branch above
    // already flagged it.
    if (y != 0) {
      add(s.sumlnxbyy, lnx / Y);
    } else {
      FErrIndic |= dfYTinyOrZero;
    }
    if (y > 0) {
      add(s.sumlnxlny, lnx * lny);
    } else {
      FErrIndic |= dfYNotPositive;
    }
  } else {
    FErrIndic |= dfXNotPositive;
  }
  if (y > 0) {
    add(s.sumlny, lny);
    add(s.sumlnyq, lny * lny);
    add(s.sumxlny, X * lny);
    add(s.sumxqlny, X * X * lny);
  } else {
    FErrIndic |= dfYNotPositive;
  }
}

// Explicit instantiations, because the template body lives in this file.
template void TCurveFit::AccumulateSums<false>(double x, double y);
template void TCurveFit::AccumulateSums<true>(double x, double y);

void TCurveFit::TrackExtremes(double x, double y) {
  FMinX = std::min(FMinX, x);
  FMinY = std::min(FMinY, y);
  FMaxX = std::max(FMaxX, x);
  FMaxY = std::max(FMaxY, y);
}

void TCurveFit::EnterStatValue(double x, double y) {
  TrackExtremes(x, y);
  AccumulateSums<false>(x, y);
  ++FNumData;
  // Example: the 1000th pair fits; the 1001st makes FNumData 1001 > 1000, so both columns grow to
  // 2000 rows.
  if (DataCapacity() < FNumData) {
    // std::vector grows its memory geometrically; the store's row count grows by the step.
    FDataX.resize(FDataX.size() + kDataRowStep, 0.0);
    FDataY.resize(FDataY.size() + kDataRowStep, 0.0);
  }
  FDataX[static_cast<size_t>(FNumData - 1)] = x;
  FDataY[static_cast<size_t>(FNumData - 1)] = y;
  InvalidateCaches();
}

void TCurveFit::RemoveStatValue(int32_t ix) {
  // The caches are cleared before the index check, so even an ignored index invalidates them.
  InvalidateCaches();
  if (ix < 1 || ix > FNumData) return;
  const auto row = static_cast<size_t>(ix - 1);
  // The sums are corrected from the stored values before the shift overwrites that row.
  AccumulateSums<true>(FDataX[row], FDataY[row]);
  const auto end = static_cast<size_t>(FNumData);
  // The destination lies before the source, which std::copy allows for overlapping ranges.
  std::copy(FDataX.begin() + row + 1, FDataX.begin() + end, FDataX.begin() + row);
  std::copy(FDataY.begin() + row + 1, FDataY.begin() + end, FDataY.begin() + row);
  --FNumData;
}

double TCurveFit::DataX(int32_t ix) const {
  return ix >= 1 && ix <= FNumData ? FDataX[static_cast<size_t>(ix - 1)] : 0.0;
}

double TCurveFit::DataY(int32_t ix) const {
  return ix >= 1 && ix <= FNumData ? FDataY[static_cast<size_t>(ix - 1)] : 0.0;
}

// ---- descriptive statistics --------------------------------------------------------------------

double TCurveFit::MeanX() const {
  return FNumData > 0 ? static_cast<double>(FSums.sumx / FNumData) : 0.0;
}

double TCurveFit::MeanY() const {
  return FNumData > 0 ? static_cast<double>(FSums.sumy / FNumData) : 0.0;
}

double TCurveFit::MeanDiff() const {
  return FNumData > 0 ? static_cast<double>(FSums.sumDiff / FNumData) : 0.0;
}

double TCurveFit::StdDevX() const {
  return FNumData >= 3 ? StdDevFromSums(FSums.sumx, FSums.sumxq, FNumData) : 0.0;
}

double TCurveFit::StdDevY() const {
  return FNumData >= 3 ? StdDevFromSums(FSums.sumy, FSums.sumyq, FNumData) : 0.0;
}

double TCurveFit::StdDevDiff() const {
  return FNumData >= 3 ? StdDevFromSums(FSums.sumDiff, FSums.SumDiffq, FNumData) : 0.0;
}

double TCurveFit::CorrCoeff() const {
  const TCurveFitSums& s = FSums;
  const int32_t n = FNumData;
  // A sum of squares of 0 means every value is 0.
  if (n < 3 || s.sumxq <= 0 || s.sumyq <= 0) return 0.0;
  const auto sxx = static_cast<double>(s.sumxq - s.sumx * s.sumx / n);
  const auto syy = static_cast<double>(s.sumyq - s.sumy * s.sumy / n);
  if (sxx == 0 || syy == 0) return 0.0;
  // r = Sxy / sqrt(Sxx·Syy), with all three taken about the means; fabs guards the product against
  // rounding.
  return static_cast<double>((s.sumxy - s.sumx * s.sumy / n) / std::sqrt(std::fabs(sxx * syy)));
}

void TCurveFit::CalcStatistics(int32_t& NumData, double& MeanX, double& MeanY, double& StdevX,
                               double& StdevY, double& MeanDiff, double& StdevDiff,
                               double& rxy) const {
  NumData = FNumData;
  MeanX = this->MeanX();
  MeanY = this->MeanY();
  MeanDiff = this->MeanDiff();
  StdevX = StdDevX();
  StdevY = StdDevY();
  StdevDiff = StdDevDiff();
  rxy = CorrCoeff();
}

// ---- straight line and parabola ----------------------------------------------------------------

void TCurveFit::ColumnMeans(double& MeanX, double& MeanY) const {
  MeanX = MeanOf(ColumnX());
  MeanY = MeanOf(ColumnY());
}

// The sums are taken about the means, which keeps them well conditioned for data far from the
// origin (map coordinates in metres, for instance).
TStraightLineFit FitStraightLine(std::span<const double> X, std::span<const double> Y) {
  // The length check comes first, so mismatched spans raise that message even when they are short.
  if (X.size() != Y.size()) throw EKVLMath2Error("FitStraightLine: X and Y differ in length");
  if (X.size() < 2) throw EKVLMath2Error("CalcLinFit: not enough data points");
  const double n = static_cast<double>(X.size());
  const double xm = MeanOf(X);
  const double ym = MeanOf(Y);
  // sx and sy are nearly 0 about the means, but they are kept so that rounding in the means is
  // absorbed by the formulas.
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const double u = X[i] - xm;
    const double v = Y[i] - ym;
    sx += u;
    sy += v;
    sxx += u * u;
    syy += v * v;
    sxy += u * v;
  }
  TStraightLineFit fit;
  const double det = n * sxx - sx * sx;
  // det is 0 when every x is equal, e.g. x = 2, 2 gives u = 0 and sxx = 0; the fit is then
  // returned with all zeros.
  if (det == 0) return fit;
  fit.K = (n * sxy - sx * sy) / det;
  // The line v = K·u + D' maps back to y = K·(x - xm) + D' + ym, hence the - K·xm + ym.
  fit.D = (sxx * sy - sx * sxy) / det - fit.K * xm + ym;
  const double q = syy - sy * sy / n;
  // This is explained sum of squares over total sum of squares about the mean of v.
  fit.FitQual = q != 0 ? (sy * fit.D + fit.K * sxy - sy * sy / n) / q : 1.0;
  return fit;
}

void TCurveFit::CalcLinFit(double& k, double& d, double& FitQual) const {
  // The outputs are zeroed first, so a caller that catches the exception from FitStraightLine sees
  // zeros.
  k = d = FitQual = 0;
  const TStraightLineFit fit = FitStraightLine(ColumnX(), ColumnY());
  k = fit.K;
  d = fit.D;
  FitQual = fit.FitQual;
}

void TCurveFit::CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) const {
  k0 = k1 = k2 = FitQual = 0;
  const int32_t n = FNumData;
  if (n < 3) throw EKVLMath2Error("CalcParabolFit: not enough data points");
  double xm = 0;
  double ym = 0;
  ColumnMeans(xm, ym);
  double su = 0, sv = 0, suu = 0, svv = 0, suv = 0, su2v = 0, su3 = 0, su4 = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double u = FDataX[static_cast<size_t>(i)] - xm;
    const double v = FDataY[static_cast<size_t>(i)] - ym;
    su += u;
    sv += v;
    suu += u * u;
    svv += v * v;
    suv += u * v;
    su2v += u * u * v;
    su3 += u * u * u;
    su4 += u * u * u * u;
  }
  // These are the normal equations of v = a0 + a1·u + a2·u², eliminated down to 2×2; a zero
  // determinant gives a2 = 0, and c = 0 gives a1 = 0.
  const double c = n * suu - su * su;
  const double dd = n * su2v - suu * sv;
  const double e = n * su3 - suu * su;
  const double f = n * suv - su * sv;
  const double g = n * su4 - suu * suu;
  const double a2 = c * g != e * e ? (c * dd - e * f) / (c * g - e * e) : 0.0;
  const double a1 = c != 0 ? (f - e * a2) / c : 0.0;
  const double a0 = (sv - a1 * su - a2 * suu) / n;
  k2 = a2;
  // Expanding a2·(x - xm)² + a1·(x - xm) + a0 + ym gives these coefficients in powers of x.
  k1 = a1 - 2 * a2 * xm;
  k0 = xm * xm * a2 + a0 - xm * a1 + ym;
  const double q = svv - sv * sv / n;
  // This is r² in the centred variables; 1 when y has no spread.
  FitQual = q != 0 ? (sv * a0 + a1 * suv + a2 * su2v - sv * sv / n) / q : 1.0;
}

// ---- great-circle distance ---------------------------------------------------------------------

double SphericalDistance(double R, double Lat1, double Lon1, double Lat2, double Lon2) {
  // w is the cosine of the central angle. For identical points w = cos²φ + sin²φ = 1, but rounding
  // can push it just past 1 and make acos NaN, hence the clamp.
  const long double toRad = kDegToRad;
  const long double phi1 = Lat1 * toRad;
  const long double phi2 = Lat2 * toRad;
  const long double w = std::cos(phi1) * std::cos(phi2) * std::cos((Lon1 - Lon2) * toRad) +
                        std::sin(phi1) * std::sin(phi2);
  return static_cast<double>(R * std::acos(std::clamp(w, -1.0L, 1.0L)));
}
