// Quartiles, skewness and kurtosis, mean angles and rank correlations of TCurveFit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "KVL_math2_curvefit.h"
#include "KVL_matrix.h"
#include "KVL_vector.h"

namespace {

using Pairs = std::vector<std::pair<double, double>>;

// Enters the pairs in list order.
void Enter(TCurveFit& fit, const Pairs& pairs) {
  for (const auto& [x, y] : pairs) fit.EnterStatValue(x, y);
}

// Pearson correlation, the oracle for Spearman's ρ on mid-ranks.
double Pearson(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sa += a[i];
    sb += b[i];
    saa += a[i] * a[i];
    sbb += b[i] * b[i];
    sab += a[i] * b[i];
  }
  // Centred cross product over the root of the two centred sums of squares. A constant input makes
  // this 0/0, so callers pass only varying data.
  return (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

// The quartiles sit at positions (n + 1)/4, (n + 1)/2 and 3(n + 1)/4 of the sorted values,
// interpolated and clamped to 1 .. n. For {1, 2, 3, 4} the positions are 1.25, 2.5 and 3.75. For
// {1, 2}, 0.75 clamps to 1 and 2.25 to 2. For five values, position 1.5 lies between 1 and 3,
// giving 2.
TEST(CurveFitQuartiles, InterpolatedAndClampedPositions) {
  struct Case {
    std::vector<double> values;
    double q1, q2, q3;
  };
  const Case cases[] = {
      {{4, 1, 3, 2}, 1.25, 2.5, 3.75},
      {{1, 2}, 1, 1.5, 2},  // the upper quartile never falls below the median
      {{7}, 7, 7, 7},
      {{9, 1, 5, 3, 7}, 2, 5, 8},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TCurveFit fit;
    // Setting y = −v makes the median of y the negated median of x.
    for (double v : cases[i].values) fit.EnterStatValue(v, -v);
    double q1, q2, q3;
    EXPECT_TRUE(fit.QuartilesX(q1, q2, q3));
    EXPECT_DOUBLE_EQ(q1, cases[i].q1) << "case " << i;
    EXPECT_DOUBLE_EQ(q2, cases[i].q2) << "case " << i;
    EXPECT_DOUBLE_EQ(q3, cases[i].q3) << "case " << i;
    EXPECT_TRUE(fit.QuartilesY(q1, q2, q3));
    EXPECT_DOUBLE_EQ(q2, -cases[i].q2) << "case " << i;
  }
  TCurveFit empty;
  double q1 = 9, q2 = 9, q3 = 9;
  // An empty fit returns false and zeroes the outputs, which started at 9.
  EXPECT_FALSE(empty.QuartilesX(q1, q2, q3));
  EXPECT_EQ(q1, 0);
}

TEST(CurveFitShape, SkewnessAndKurtosisFromMoments) {
  const std::vector<double> data = {2, 4, 4, 4, 5, 5, 7, 9};
  TCurveFit fit;
  // y = 10 − v mirrors the data, which negates skewness and leaves kurtosis unchanged.
  for (double v : data) fit.EnterStatValue(v, 10 - v);
  // Central moments m2 = 4, m3 = 5.25, m4 = 44.5; the bias-corrected estimates are
  // G1 = g1·sqrt(n(n - 1))/(n - 2) and G2 = (n - 1)/((n - 2)(n - 3))·((n + 1)·g2 + 6).
  const double n = 8;
  const double g1 = 5.25 / std::pow(4.0, 1.5);
  const double g2 = 44.5 / 16 - 3;
  const double skew = g1 * std::sqrt(n * (n - 1)) / (n - 2);
  const double kurt = (n - 1) / ((n - 2) * (n - 3)) * ((n + 1) * g2 + 6);
  EXPECT_NEAR(fit.SkewnessX(), skew, 1e-14);
  EXPECT_NEAR(fit.KurtosisX(), kurt, 1e-14);
  EXPECT_NEAR(fit.SkewnessY(), -skew, 1e-14);
  EXPECT_NEAR(fit.KurtosisY(), kurt, 1e-14);

  // With three points both measures come back as 0, even though the skewness correction n − 2 = 1
  // would be finite.
  TCurveFit three;
  Enter(three, {{1, 1}, {2, 5}, {9, 2}});
  EXPECT_EQ(three.SkewnessX(), 0);
  EXPECT_EQ(three.KurtosisY(), 0);
}

// The sample skewness and kurtosis of the same values agree across the vectors, the dense and
// sparse matrices (one column) and TCurveFit; values without spread give 0 everywhere.
TEST(CurveFitShape, SampleShapeAgreesAcrossClasses) {
  struct Shape {
    // Fields start at 9, so a compute call that writes nothing cannot pass for a zero result.
    double Skewness = 9, Kurtosis = 9;
  };
  // Constant cases include 1e9 + 0.3, where rounding in the mean could leave a tiny false spread.
  // The rest have real spread.
  const std::vector<double> cases[] = {
      {5, 5, 5, 5, 5}, {-3, -3, -3, -3}, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
      {1e9 + 0.3, 1e9 + 0.3, 1e9 + 0.3, 1e9 + 0.3}, {2, 4, 4, 4, 5, 5, 7, 9},
      {1, 2, 3, 4, 10}, {0, 0, 0, 7}, {1.5, -2.25, 0.5, 8},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::vector<double>& data = cases[i];
    const auto n = static_cast<int32_t>(data.size());
    // True when every element equals the first one.
    const bool noSpread = std::equal(data.begin() + 1, data.end(), data.begin());
    const bool integral = std::all_of(data.begin(), data.end(),
                                      [](double v) { return v == std::trunc(v) && std::fabs(v) < 1e9; });
    std::vector<std::pair<const char*, Shape>> shapes;
    const auto add = [&shapes](const char* name, auto&& compute) {
      Shape shape;
      compute(shape.Skewness, shape.Kurtosis);
      shapes.emplace_back(name, shape);
    };
    TVector vec;
    TMatrix mat;
    TCurveFit fit;
    vec.Resize(n);
    // Resize takes columns first, so this is one column of n rows.
    mat.Resize(1, n);
    for (int32_t k = 1; k <= n; ++k) {
      vec.SetElement(k, data[k - 1]);
      mat.SetElement(1, k, data[k - 1]);
      // y = −x, so SkewnessY is negated below to compare with the x side, while kurtosis is
      // compared as is.
      fit.EnterStatValue(data[k - 1], -data[k - 1]);
    }
    add("TVector", [&](double& s, double& k) { vec.SkewKurtSample(1, n, s, k); });
    add("TMatrix", [&](double& s, double& k) { mat.SkewKurtSample(0, 0, 0, 0, s, k); });
    add("TCurveFit x", [&](double& s, double& k) {
      s = fit.SkewnessX();
      k = fit.KurtosisX();
    });
    add("TCurveFit y", [&](double& s, double& k) {
      s = -fit.SkewnessY();
      k = fit.KurtosisY();
    });
    TIntVector ivec;
    TIntMatrix imat, isparse;
    if (integral) {
      ivec.Resize(n);
      imat.Resize(1, n);
      for (int32_t k = 1; k <= n; ++k) {
        ivec.SetElement(k, static_cast<int32_t>(data[k - 1]));
        imat.SetElement(1, k, static_cast<int32_t>(data[k - 1]));
      }
      // The sparse matrix starts as a copy of the dense int matrix and is then converted, so both
      // hold the same values.
      isparse.Clone(&imat);
      isparse.ArrayToSparse(2);
      add("TIntVector", [&](double& s, double& k) { ivec.SkewKurtSample(1, n, s, k); });
      add("TIntMatrix", [&](double& s, double& k) { imat.SkewKurtSample(0, 0, 0, 0, s, k); });
      add("sparse TIntMatrix",
          [&](double& s, double& k) { isparse.SkewKurtSample(0, 0, 0, 0, s, k); });
    }
    const Shape& first = shapes.front().second;
    if (noSpread) {
      EXPECT_EQ(first.Skewness, 0) << "case " << i;
      EXPECT_EQ(first.Kurtosis, 0) << "case " << i;
    } else {
      // With spread, the kurtosis of every such case here is nonzero, so matching zeros cannot
      // hide a result that was never computed.
      EXPECT_NE(first.Kurtosis, 0) << "case " << i;
    }
    for (const auto& [name, shape] : shapes) {
      EXPECT_DOUBLE_EQ(shape.Skewness, first.Skewness) << "case " << i << ", " << name;
      EXPECT_DOUBLE_EQ(shape.Kurtosis, first.Kurtosis) << "case " << i << ", " << name;
    }
  }
}

// Each pair is entered in both orders, so X and Y have the same circular mean. {−30, −10} averages
// to −20, which is reported as 340.
TEST(CurveFitShape, MeanAngleInEveryQuadrant) {
  struct Case {
    double a, b, mean;
  };
  const Case cases[] = {{10, 30, 20}, {100, 140, 120}, {200, 220, 210}, {300, 320, 310},
                        {-30, -10, 340}};
  for (const Case& c : cases) {
    TCurveFit fit;
    fit.EnterStatValue(c.a, c.b);
    fit.EnterStatValue(c.b, c.a);
    EXPECT_NEAR(fit.MeanAngleX(), c.mean, 1e-12) << c.a << ", " << c.b;
    EXPECT_NEAR(fit.MeanAngleY(), c.mean, 1e-12) << c.a << ", " << c.b;
  }
  TCurveFit empty;
  EXPECT_EQ(empty.MeanAngleX(), 0);
}

TEST(CurveFitKendall, ConcordantDataAndItsProbability) {
  TCurveFit fit;
  for (int i = 1; i <= 5; ++i) fit.EnterStatValue(i, 2 * i + 1);
  double p = 0;
  EXPECT_EQ(fit.KendallsTau(p), 1);
  // variance (4n + 10)/(9n(n - 1)) = 1/6: p = 1 - erf(sqrt(6)/sqrt(2)).
  EXPECT_NEAR(p, 1 - std::erf(std::sqrt(3.0)), 2e-7);
  // No pair is discordant, so Gamma = (C − D)/(C + D) = 1.
  EXPECT_EQ(fit.KruskalGamma(), 1);
}

TEST(CurveFitKendall, TiesAndDiscordantPairs) {
  // Pairs of points: one tied in x, two tied in y, one concordant, two discordant.
  TCurveFit fit;
  Enter(fit, {{1, 1}, {1, 2}, {2, 2}, {3, 1}});
  double p = 0;
  // The six pairs give C = 1 and D = 2, with one pair tied in x and two tied in y. Tau-b = (1 −
  // 2)/sqrt((6 − 1)(6 − 2)) = −1/sqrt(20), and Gamma ignores ties: −1/3.
  EXPECT_NEAR(fit.KendallsTau(p), -1 / std::sqrt(20.0), 1e-15);
  EXPECT_GT(p, 0);
  EXPECT_LT(p, 1);
  EXPECT_NEAR(fit.KruskalGamma(), -1.0 / 3, 1e-15);
}

TEST(CurveFitKendall, RecountedAfterChangesAndZeroForFewPairs) {
  TCurveFit fit;
  // The pairs are 1-2 discordant and 1-3 and 2-3 concordant, so tau = (2 − 1)/3.
  Enter(fit, {{1, 2}, {2, 1}, {3, 3}});
  double p = 0;
  EXPECT_NEAR(fit.KendallsTau(p), 1.0 / 3, 1e-15);
  fit.EnterStatValue(4, 0);  // discordant with all three
  // Now C = 2 and D = 4 out of six pairs, giving −2/6.
  EXPECT_NEAR(fit.KendallsTau(p), -1.0 / 3, 1e-15);
  fit.RemoveStatValue(4);
  EXPECT_NEAR(fit.KruskalGamma(), 1.0 / 3, 1e-15);
  fit.RemoveStatValue(3);
  // Two points leave a single pair, and tau, its probability and Gamma all report 0.
  EXPECT_EQ(fit.KendallsTau(p), 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(fit.KruskalGamma(), 0);
}

TEST(CurveFitSpearman, WithAndWithoutTies) {
  TCurveFit plain;
  Enter(plain, {{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 4}});
  EXPECT_NEAR(plain.SpearmanRankCorr(), 0.8, 1e-15);  // 1 - 6·4/120

  TCurveFit tied;
  Enter(tied, {{1, 2}, {2, 4}, {3, 5}, {4, 4}, {5, 5}});
  // Ties in y give mid-ranks 2.5 and 4.5, and the result must equal Pearson's r on those ranks
  // instead of the 1 − 6Σd²/(n(n² − 1)) form.
  EXPECT_NEAR(tied.SpearmanRankCorr(), Pearson({1, 2, 3, 4, 5}, {1, 2.5, 4.5, 2.5, 4.5}), 1e-15);

  TCurveFit bothTied;
  // x = 3, 1, 3, 2, 1 ranks as 4.5, 1.5, 4.5, 3, 1.5, and y = 1, 1, 2, 7, 2 ranks as 1.5, 1.5,
  // 3.5, 5, 3.5.
  Enter(bothTied, {{3, 1}, {1, 1}, {3, 2}, {2, 7}, {1, 2}});
  EXPECT_NEAR(bothTied.SpearmanRankCorr(),
              Pearson({4.5, 1.5, 4.5, 3, 1.5}, {1.5, 1.5, 3.5, 5, 3.5}), 1e-15);

  TCurveFit reversed;
  Enter(reversed, {{1, 9}, {2, 8}, {3, 7}});
  EXPECT_NEAR(reversed.SpearmanRankCorr(), -1, 1e-15);

  TCurveFit twoPairs;
  Enter(twoPairs, {{1, 1}, {2, 2}});
  // Two points are too few and give 0.
  EXPECT_EQ(twoPairs.SpearmanRankCorr(), 0);

  TCurveFit constantY;
  Enter(constantY, {{1, 4}, {2, 4}, {3, 4}});
  // y has no spread, so its ranks have zero variance and the result is 0 rather than 0/0.
  EXPECT_EQ(constantY.SpearmanRankCorr(), 0);
}

}  // namespace
