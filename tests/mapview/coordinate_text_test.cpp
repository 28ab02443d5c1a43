#include "coordinate_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DegreeCase {
  const char* Text;
  double Expected;  // NaN: not a coordinate
};

const DegreeCase kDegreeCases[] = {
    {"47.5", 47.5},
    {" -9.25 ", -9.25},
    {"47 30 15", 47.0 + 30.0 / 60 + 15.0 / 3600},
    {"47\u00b030'15.5\" N", 47.0 + 30.0 / 60 + 15.5 / 3600},
    {"9 15 w", -9.25},
    {"33 52 S", -(33.0 + 52.0 / 60)},
    {"-9 15 W", NAN},  // a sign and a hemisphere
    {"47 60", NAN},    // minutes beyond 59.999...
    {"47 30 15 10", NAN},
    {"", NAN},
    {"abc", NAN},
    {"47,5", NAN},  // the decimal point is '.'
};

TEST(ParseDegrees, AcceptsDecimalAndSexagesimalFormsOnly) {
  for (const DegreeCase& c : kDegreeCases) {
    const std::optional<double> value = ParseDegrees(QString::fromUtf8(c.Text));
    if (std::isnan(c.Expected)) {
      EXPECT_FALSE(value.has_value()) << c.Text;
    } else {
      ASSERT_TRUE(value.has_value()) << c.Text;
      EXPECT_NEAR(*value, c.Expected, 1e-12) << c.Text;
    }
  }
}

}  // namespace
