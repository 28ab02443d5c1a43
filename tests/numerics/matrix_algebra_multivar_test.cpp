/*
 * Exercises the multivariate routines of TMatrix. These are the row-to-row distance matrix in each
 * mode, with its status codes and user callback; the Pearson correlation over all elements of two
 * matrices; and the standardising and mean-centring of columns and rows. Each Grid lists rows top
 * first, results are read back through Rows, and ChangeCounter counts notifications.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KVL_matrix.h"
#include "matrix_algebra_helpers.h"
#include "raises.h"

using namespace matrix_algebra_test;

namespace {
using G = Grid<TMatrix>;
}

TEST(MatrixDistances, EveryModeOnTwoRows) {
  TMatrix a, d;
  Load(a, G{{1, 2}, {3, 0}});  // a = (1, 2), b = (3, 0): ab 3, aa 5, bb 9
  // These are similarities, stored as is. Jaccard ab/(aa + bb − ab) = 3/11 and Dice 2ab/(aa + bb)
  // = 6/14. Manhattan is |1 − 3| + |2 − 0| = 4 and squared Euclid 4 + 4 = 8. dmUserDef with no
  // handler gives 0.
  const struct {
    TDistMode mode;
    double expected;
  } cases[] = {
      {dmJaccard, 3.0 / (5 + 9 - 3)}, {dmManhattan, 4.0},      {dmEuclid, std::sqrt(8.0)},
      {dmEuclidSqr, 8.0},             {dmDice, 6.0 / (5 + 9)}, {dmUserDef, 0.0},
  };
  for (const auto& c : cases) {
    // Refilling with 9 proves the zero diagonal and both mirrored entries are written.
    Load(d, G{{9, 9}, {9, 9}});
    ASSERT_EQ(a.CalcDistMat(c.mode, &d), 0) << int(c.mode);
    EXPECT_EQ(d.Element(1, 1), 0.0);
    EXPECT_EQ(d.Element(2, 2), 0.0);
    EXPECT_DOUBLE_EQ(d.Element(1, 2), c.expected) << int(c.mode);
    EXPECT_EQ(d.Element(2, 1), d.Element(1, 2));
  }
}

TEST(MatrixDistances, EuclidAndStatuses) {
  TMatrix a, d;
  Load(a, G{{0, 0}, {3, 4}});
  d.Resize(2, 2);
  EXPECT_EQ(a.CalcDistMat(dmEuclid, &d), 0);
  EXPECT_EQ(Rows(d), (G{{0, 5}, {5, 0}}));

  // DMat's size is its column count; a wrong size is checked after squareness and wins.
  const struct {
    int32_t Columns, Rows, Status;
  } shapes[] = {{3, 3, -2}, {2, 3, -1}, {3, 2, -2}, {3, 4, -2}, {1, 2, -2}};
  // The column count must match a's 2 rows. A 2×3 result fails only on squareness (−1), while
  // every wrong column count gives −2, even when not square.
  for (const auto& shape : shapes) {
    d.Resize(shape.Columns, shape.Rows);
    d.Fill(7);
    EXPECT_EQ(a.CalcDistMat(dmEuclid, &d), shape.Status) << shape.Columns << "x" << shape.Rows;
    EXPECT_EQ(d.Element(1, 1), 7.0);  // nothing computed
  }
  EXPECT_EQ(a.CalcDistMat(dmEuclid, nullptr), -1);

  Load(a, G{{0, 0}, {0, 0}});  // two zero rows have no defined similarity
  d.Resize(2, 2);
  // Jaccard and Dice give 0 rather than dividing 0 by 0.
  for (TDistMode mode : {dmJaccard, dmDice}) {
    EXPECT_EQ(a.CalcDistMat(mode, &d), 0);
    EXPECT_EQ(Rows(d), (G{{0, 0}, {0, 0}}));
  }
}

TEST(MatrixDistances, UserDefinedAndIntoItself) {
  TMatrix a, d;
  Load(a, G{{1}, {2}, {4}});
  std::vector<std::pair<int32_t, int32_t>> calls;
  // The callback runs once per pair with r1 < r2, in row order, with dist preset to 0. Its value
  // is mirrored below the diagonal, for example 10·1 + 2 = 12.
  a.SetOnCalcDistance([&](void* sender, int32_t r1, int32_t r2, double& dist) {
    EXPECT_EQ(sender, &a);
    EXPECT_EQ(dist, 0.0);
    calls.emplace_back(r1, r2);
    dist = 10 * r1 + r2;
  });
  d.Resize(3, 3);
  ASSERT_EQ(a.CalcDistMat(dmUserDef, &d), 0);
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}, {2, 3}}));
  EXPECT_EQ(Rows(d), (G{{0, 12, 13}, {12, 0, 23}, {13, 23, 0}}));

  Load(a, G{{0, 3, 1}, {4, 0, 1}, {0, 0, 1}});  // the rows are read before the result is written
  // Row 1 against row 2 gives 4 + 3 + 0 = 7, row 1 against row 3 gives 3, and row 2 against row 3
  // gives 4.
  ASSERT_EQ(a.CalcDistMat(dmManhattan, &a), 0);
  EXPECT_EQ(Rows(a), (G{{0, 7, 3}, {7, 0, 4}, {3, 4, 0}}));
}

TEST(MatrixCorrelate, PearsonOverAllElements) {
  TMatrix a, b;
  Load(a, G{{1, 2}, {3, 4}});
  Load(b, G{{2, 4}, {6, 8}});
  EXPECT_NEAR(a.Correlate(&b), 1.0, 1e-15);
  Load(b, G{{8, 6}, {4, 2}});
  EXPECT_NEAR(a.Correlate(&b), -1.0, 1e-15);
  Load(b, G{{1, 0}, {0, 0}});  // x = 1 3 2 4 (column by column), y = 1 0 0 0: Sxy -1.5, Sxx 5, Syy 0.75
  EXPECT_NEAR(a.Correlate(&b), -1.5 / std::sqrt(3.75), 1e-15);
  Load(b, G{{0.1, 0.1}, {0.1, 0.1}});  // constant
  // Constant elements give b zero variance, and the result is 0.
  EXPECT_EQ(a.Correlate(&b), 0.0);
  Load(a, G{{1, 2}});  // too few elements
  Load(b, G{{2, 1}});
  EXPECT_EQ(a.Correlate(&b), 0.0);

  a.SetName("M1");
  Load(b, G{{1, 2, 3}});
  // Mismatched shapes raise an error whose message carries the component name.
  EXPECT_TRUE(
      Raises<EKVLMatrixError>([&] { a.Correlate(&b); }, "Component \"M1\": matrices do not match"));
}

TEST(MatrixStandardize, ColumnsAndRows) {
  TMatrix a;
  TVector means, sds;
  means.Resize(3);
  sds.Resize(3);
  // Standard deviations divide by n − 1. Column 3 has deviations −3, −1 and 4, so (9 + 1 + 16)/2 =
  // 13. The constant column has sd 0 and is left unchanged.
  Load(a, G{{1, 5, 2}, {2, 5, 4}, {3, 5, 9}});  // columns: mean 2 sd 1; constant 5; mean 5 sd sqrt(13)
  ChangeCounter changes(a);
  a.StandardizeColumns(&means, &sds);
  // The whole operation sends a single notification.
  EXPECT_EQ(changes.count, 1);
  const double s = std::sqrt(13.0);
  const G expected{{-1, 5, -3 / s}, {0, 5, -1 / s}, {1, 5, 4 / s}};
  const G got = Rows(a);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[r][c], expected[r][c], 1e-15) << r << c;
  EXPECT_EQ(means.Element(1), 2.0);
  EXPECT_EQ(means.Element(2), 5.0);
  EXPECT_EQ(means.Element(3), 5.0);
  EXPECT_EQ(sds.Element(1), 1.0);
  EXPECT_EQ(sds.Element(2), 0.0);
  EXPECT_NEAR(sds.Element(3), s, 1e-15);

  Load(a, G{{1, 2, 3}, {4, 4, 4}});
  // Row 1 (1, 2, 3) becomes −1, 0, 1. The constant row 2 is kept, and a null sds is accepted.
  a.StandardizeRows(&means, nullptr);
  EXPECT_EQ(Rows(a), (G{{-1, 0, 1}, {4, 4, 4}}));
  EXPECT_EQ(means.Element(1), 2.0);
  EXPECT_EQ(means.Element(2), 4.0);
}

TEST(MatrixStandardize, MeanCentring) {
  TMatrix a;
  TVector means;
  means.Resize(2);
  Load(a, G{{1, 10}, {3, 30}});
  // Centring only subtracts each column's mean, with no scaling.
  a.MeanCenterColumns(&means);
  EXPECT_EQ(Rows(a), (G{{-1, -10}, {1, 10}}));
  EXPECT_EQ(means.Element(1), 2.0);
  EXPECT_EQ(means.Element(2), 20.0);
  Load(a, G{{1, 3}, {10, 30}});
  // A null means vector is accepted, and each row is still centred.
  a.MeanCenterRows(nullptr);
  EXPECT_EQ(Rows(a), (G{{-1, 1}, {-10, 10}}));
}
