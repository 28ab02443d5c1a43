// The map records' 8-bit texts and the model names of calibration files.
#include <gtest/gtest.h>

#include "KVL_geomap_types.h"

namespace {

TEST(GeoMapTypes, ShortTextsKeepTheirCapacityInWindows1252) {
  const TLMIdentifier id(std::string("Forêt Noire de la Bavière"));
  EXPECT_EQ(id.Length, 15);
  EXPECT_EQ(id.ToString(), "Forêt Noire de ");
  EXPECT_EQ(id.Bytes()[3], '\xEA');
  const TLMText text(std::string("€ 日本"));
  EXPECT_EQ(text.Bytes(), "\x80 ??");
  EXPECT_EQ(text.ToString(), "€ ??");
}

TEST(GeoMapTypes, ModelNamesOfCalibrationFiles) {
  EXPECT_EQ(CalibModelFromName("Equirect"), cmEquiRect);
  EXPECT_EQ(CalibModelFromName("parabolicip"), cmParabolicIp);
  EXPECT_EQ(CalibModelFromName("bogus"), cmUndefined);
  EXPECT_STREQ(CalibModelName(cmUTM), "utm");
}

}  // namespace
