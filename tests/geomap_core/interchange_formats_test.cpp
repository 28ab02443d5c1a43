// The extensions that name the interchange formats, for the tool and the viewer alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "KVL_geomap_interchange_formats.h"

namespace {

using F = TInterchangeFormat;

TEST(InterchangeFormatsTest, ExtensionNamesTheFormatInAnyCase) {
  const struct {
    const char* Path;
    std::optional<F> Format;
  } cases[] = {
      {"map.points", F::Points},
      {"MAP.JGW", F::WorldFile},
      {"a/b.c/map.Bpw", F::WorldFile},
      {"map.wld", F::WorldFile},
      {"huts.gpx", F::Gpx},
      {".gpx", F::Gpx},
      {"huts.GeoJSON", F::GeoJson},
      {"huts.json", F::GeoJson},
      {"huts.old.JSON", F::GeoJson},
      {"huts.xml", std::nullopt},
      {"huts", std::nullopt},
      {"huts.", std::nullopt},
      {"dir.gpx/huts", std::nullopt},
      {"dir.gpx\\huts", std::nullopt},
      {"huts.gpx.bak", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InterchangeFormatOf(c.Path), c.Format) << c.Path;
  }
}

TEST(InterchangeFormatsTest, CalibrationFormatsAndLandmarkFormatsStayApart) {
  EXPECT_EQ(InterchangeContent(F::Points), TInterchangeContent::Calibration);
  EXPECT_EQ(InterchangeContent(F::WorldFile), TInterchangeContent::Calibration);
  EXPECT_EQ(InterchangeContent(F::Gpx), TInterchangeContent::Landmarks);
  EXPECT_EQ(InterchangeContent(F::GeoJson), TInterchangeContent::Landmarks);
}

// Every format has a name for file dialogs and at least one extension, all in lower case.
TEST(InterchangeFormatsTest, TheTableNamesEveryFormat) {
  for (const TInterchangeFormatInfo& info : kInterchangeFormats) {
    EXPECT_FALSE(info.Name.empty());
    int extensions = 0;
    for (const TInterchangeExtension& e : kInterchangeExtensions) {
      if (e.Format != info.Format) continue;
      ++extensions;
      EXPECT_EQ(LoweredExtension("x." + std::string(e.Extension)), e.Extension);
    }
    EXPECT_GT(extensions, 0) << info.Name;
  }
}

}  // namespace
