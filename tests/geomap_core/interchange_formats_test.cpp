// The extensions that name the interchange formats, for the tool and the viewer alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "KVL_geomap_interchange_formats.h"
#include "sized_calibration.h"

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
      {"valley.MAP", F::OziMap},
      {"valley.Kmz", F::Kmz},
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
  EXPECT_EQ(InterchangeContent(F::OziMap), TInterchangeContent::Calibration);
  EXPECT_EQ(InterchangeContent(F::Kmz), TInterchangeContent::Calibration);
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

// Each format reads back what it wrote, and no other format reads it; a format of the other
// content is refused with the calibration or the landmarks left as they were.
TEST(InterchangeFormatsTest, EachFormatReadsWhatItWrote) {
  TSizedCalibration calib({400, 300});
  TCalibData data = calib.CalibData();
  data.NumCalQuads = 3;
  data.CalQuads[1] = {50.0, 10.0, 0, 0};
  data.CalQuads[2] = {50.0, 14.0, 400, 0};
  data.CalQuads[3] = {47.0, 10.0, 0, 300};
  calib.SetCalibData(data);
  calib.SetCalibModel(cmEquiRect);
  TLandMarkStore store;
  store.AddLandMark(47.5, 11.25, 0.0);
  for (const TInterchangeFormatInfo& info : kInterchangeFormats) {
    SCOPED_TRACE(info.Name);
    std::string text;
    TSizedCalibration read({400, 300});
    TLandMarkStore marks;
    if (InterchangeContent(info.Format) == TInterchangeContent::Calibration) {
      ASSERT_TRUE(FormatInterchangeCalibration(info.Format, calib, text));
      ASSERT_TRUE(ReadInterchangeCalibration(info.Format, text, {400, 300}, cmEquiRect, read));
      bool valid = false;
      EXPECT_NEAR(read.CalcLatitude(200, 150, valid), 48.5, 1e-9);
      EXPECT_FALSE(ReadInterchangeLandmarks(info.Format, text, marks));
      EXPECT_FALSE(FormatInterchangeLandmarks(info.Format, store, text));
      EXPECT_EQ(marks.NumLandMarks(), 0);
    } else {
      ASSERT_TRUE(FormatInterchangeLandmarks(info.Format, store, text));
      ASSERT_TRUE(ReadInterchangeLandmarks(info.Format, text, marks));
      ASSERT_EQ(marks.NumLandMarks(), 1);
      EXPECT_EQ(marks.LandMark(1), store.LandMark(1));
      EXPECT_FALSE(ReadInterchangeCalibration(info.Format, text, {400, 300}, cmEquiRect, read));
      EXPECT_FALSE(FormatInterchangeCalibration(info.Format, calib, text));
      EXPECT_EQ(read.CalibData().NumCalQuads, 0);
    }
    for (const TInterchangeFormatInfo& other : kInterchangeFormats) {
      if (other.Format == info.Format) continue;
      TSizedCalibration calibOfOther({400, 300});
      TLandMarkStore marksOfOther;
      EXPECT_FALSE(ReadInterchangeCalibration(other.Format, text, {400, 300}, cmEquiRect,
                                              calibOfOther) ||
                   ReadInterchangeLandmarks(other.Format, text, marksOfOther))
          << other.Name;
    }
  }
}

}  // namespace
