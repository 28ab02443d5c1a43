// The design solver completes underdetermined systems to their minimum-norm solution.
#include <gtest/gtest.h>

#include "KVL_geomap_calibration_solver.h"

namespace {

TEST(CalibSolver, UnderdeterminedSystemGetsTheMinimumNormSolution) {
  // One observation 1·c1 + 2·c2 + 2·c3 = 9: the shortest solution is (1, 2, 2).
  double c[3] = {7, 7, 7};
  ASSERT_TRUE(SolveLeastSquares(3, {1.0, 2.0, 2.0}, {9.0}, c));
  EXPECT_NEAR(c[0], 1.0, 1e-12);
  EXPECT_NEAR(c[1], 2.0, 1e-12);
  EXPECT_NEAR(c[2], 2.0, 1e-12);
  // An overdetermined consistent system is solved exactly: y = 2 + 3t.
  double line[2] = {};
  ASSERT_TRUE(SolveLeastSquares(2, {1, 1, 1, 2, 1, 3, 1, 4}, {5, 8, 11, 14}, line));
  EXPECT_NEAR(line[0], 2.0, 1e-12);
  EXPECT_NEAR(line[1], 3.0, 1e-12);
}

}  // namespace
