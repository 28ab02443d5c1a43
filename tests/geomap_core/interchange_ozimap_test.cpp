// OziExplorer .map files: round trips of the models a .map can hold, the lines GDAL and
// navigation programs read, refusals of the other models, and bad files with the line at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KVL_geomap_interchange_ozimap.h"
#include "sized_calibration.h"

namespace {

struct TMapCase {
  TCalibModel model;
  TGeoEllipsoid ellipsoid;
  bool south;
};

// Six points of a north-up map 400 x 300 pixels; under cmUTM in metres of zone 33.
void Calibrate(TGeoCalibration& Calib, const TMapCase& Case) {
  const bool utm = Case.model == cmUTM;
  TCalibData data = Calib.CalibData();
  data.Ellipsoid = Case.ellipsoid;
  data.UTMZone = 33;
  data.UTMSouth = Case.south;
  data.Caption = "Valley";
  data.MapFName = "valley.jpg";
  data.NumCalQuads = 0;
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
           {0, 0}, {400, 0}, {0, 300}, {400, 300}, {200, 150}, {100, 250}}) {
    const double bend = Case.model == cmBiquadraticPn ? 1e-8 * x * y : 0.0;
    const double first = utm ? 5400000.0 - 2.5 * y : -12.25 - 0.001 * y + bend;
    const double second = utm ? 500000.0 + 2.5 * x : 16.5 + 0.0015 * x;
    data.CalQuads[++data.NumCalQuads] = TCalQuad{first, second, x, y};
  }
  Calib.SetCalibData(data);
  Calib.SetCalibModel(Case.model);
}

TEST(OziMapTest, RoundTripsTheModelsItHolds) {
  const TMapCase cases[] = {
      {cmEquiRect, gelWGS84, false},
      {cmBiquadraticPn, gelWGS72, false},
      {cmUTM, gelWGS84, false},
      {cmUTM, gelWGS72, true},
  };
  for (const TMapCase& k : cases) {
    SCOPED_TRACE(CalibModelName(k.model));
    TSizedCalibration calib({400, 300});
    Calibrate(calib, k);
    std::string text;
    const TInterchangeResult written = FormatOziMap(calib, text);
    ASSERT_TRUE(written) << written.Message;
    EXPECT_EQ(written.Message, "");
    EXPECT_NE(text.find("\r\nIWH,Map Image Width/Height,400,300\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPoint30,xy, , ,in"), std::string::npos);

    TSizedCalibration again({400, 300});
    const TInterchangeResult read = ReadOziMap(text, again);
    ASSERT_TRUE(read) << read.Message;
    const TCalibData& a = calib.CalibData();
    const TCalibData& b = again.CalibData();
    EXPECT_EQ(again.CalibModel(), k.model);
    EXPECT_EQ(b.Ellipsoid, k.ellipsoid);
    EXPECT_EQ(b.Caption, "Valley");
    EXPECT_EQ(b.MapFName, "valley.jpg");
    ASSERT_EQ(b.NumCalQuads, a.NumCalQuads);
    if (k.model == cmUTM) {
      EXPECT_EQ(b.UTMZone, 33);
      EXPECT_EQ(b.UTMSouth, k.south);
    }
    for (int i = 1; i <= a.NumCalQuads; ++i) {
      EXPECT_NEAR(b.CalQuads[i].Latitude, a.CalQuads[i].Latitude, 1e-9);
      EXPECT_NEAR(b.CalQuads[i].Longitude, a.CalQuads[i].Longitude, 1e-9);
      EXPECT_EQ(b.CalQuads[i].MapX, a.CalQuads[i].MapX);
      EXPECT_EQ(b.CalQuads[i].MapY, a.CalQuads[i].MapY);
    }
  }
}

TEST(OziMapTest, WritesDegreesAndMinutesCornersAndScale) {
  TSizedCalibration calib({400, 300});
  Calibrate(calib, {cmEquiRect, gelWGS84, false});
  std::string text;
  ASSERT_TRUE(FormatOziMap(calib, text));
  for (const char* line : {
           "OziExplorer Map Data File Version 2.2\r\nValley\r\nvalley.jpg\r\n1 ,Map Code,\r\n"
           "WGS 84,WGS 84,",
           "\r\nMap Projection,Latitude/Longitude,PolyCal,No,",
           "\r\nPoint01,xy,0,0,in, deg,12,15.00000000,S,16,30.00000000,E, grid, , , ,N\r\n",
           "\r\nPoint02,xy,400,0,in, deg,12,15.00000000,S,17,6.00000000,E,",
           "\r\nMMPLL,1,16.50000000,-12.25000000\r\n",
           "\r\nMMPLL,3,17.10000000,-12.55000000\r\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const std::size_t scale = text.find("\r\nMM1B,");
  ASSERT_NE(scale, std::string::npos);
  EXPECT_NEAR(std::stod(text.substr(scale + 7)), calib.CalibData().Resolution, 1e-6);
  EXPECT_GT(calib.CalibData().Resolution, 100.0);  // 0.0015 degrees of longitude a pixel

  TSizedCalibration utm({400, 300});
  Calibrate(utm, {cmUTM, gelWGS84, true});
  ASSERT_TRUE(FormatOziMap(utm, text));
  EXPECT_NE(text.find("\r\nMap Projection,(UTM) Universal Transverse Mercator,PolyCal,No,"),
            std::string::npos);
  EXPECT_NE(text.find("\r\nPoint03,xy,0,300,in, deg, , ,N, , ,E, grid,33,500000,5399250,S\r\n"),
            std::string::npos)
      << text;
}

TEST(OziMapTest, RefusesModelsItCannotNameAndWarnsOfTheDatum) {
  struct Case {
    TCalibModel model;
    int32_t points;
    TImageSize size;
    const char* message;
  };
  const Case cases[] = {
      {cmConicConformal, 6, {400, 300}, "Lambert Conformal Conic's does not"},
      {cmMillerCylindrical, 6, {400, 300}, "not Mercator"},
      {cmEquiRect, 31, {400, 300}, "31 calibration points; a .map holds 30"},
      {cmEquiRect, 6, {0, 0}, "image size"},
  };
  for (const Case& k : cases) {
    TSizedCalibration calib(k.size);
    Calibrate(calib, {k.model, gelWGS84, false});
    TCalibData data = calib.CalibData();
    while (data.NumCalQuads < k.points) {
      data.CalQuads[data.NumCalQuads + 1] = data.CalQuads[data.NumCalQuads];
      ++data.NumCalQuads;
    }
    calib.SetCalibData(data);
    std::string text = "kept";
    const TInterchangeResult result = FormatOziMap(calib, text);
    EXPECT_FALSE(result) << k.message;
    EXPECT_NE(result.Message.find(k.message), std::string::npos) << result.Message;
    EXPECT_EQ(text, "kept");
  }
  TSizedCalibration bessel({400, 300});
  Calibrate(bessel, {cmEquiRect, gelBess41, false});
  std::string text;
  const TInterchangeResult warned = FormatOziMap(bessel, text);
  ASSERT_TRUE(warned);
  EXPECT_EQ(warned.Message, "the ellipsoid gelBess41 has no OziExplorer datum: WGS 84 written");
  EXPECT_NE(text.find("\r\nWGS 84,WGS 84,"), std::string::npos);
}

TEST(OziMapTest, RefusesBadFilesWithTheLineAtFault) {
  const std::string head = "OziExplorer Map Data File Version 2.2\nt\nm.jpg\n1 ,Map Code,\n";
  const std::string latlong = "Map Projection,Latitude/Longitude,PolyCal,No\n";
  const std::string utm = "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No\n";
  const std::string p1 = "Point01,xy,0,0,in, deg,48,0,N,16,0,E, grid, , , ,N\n";
  std::string many = head + "WGS 84\n" + latlong;
  for (int i = 0; i <= kMaxCalQuads; ++i) many += p1;
  struct Case {
    std::string text;
    int64_t line;
    const char* message;
  };
  const Case cases[] = {
      {"OziExplorer Waypoint File\n", 1, "not an OziExplorer map file"},
      {head + "Pulkovo 1942\n" + latlong + p1, 5, "datum \"Pulkovo 1942\""},
      {head + "WGS 84\n" + "Map Projection,Mercator,PolyCal,No\n" + p1, 6, "\"Mercator\""},
      {head + "WGS 84\n" + p1 + latlong, 6, "before the projection line"},
      {head + "WGS 84\n" + latlong + p1 + utm + p1, 8, "a second projection line"},
      {head + "WGS 84\n" + latlong + p1 + "Point02,xy,1,x,in, deg,48,0,N,16,0,E, grid, , , ,N\n" +
           p1,
       8, "not a pixel"},
      {head + "WGS 84\n" + latlong + p1 + "Point02,xy,1,2,in, deg,48,0,N,16,0,E\n" + p1, 8,
       "a point of 12 fields, not 17"},
      {head + "WGS 84\n" + latlong + "Point01,xy,0,0,in, deg,48,0,Q,16,0,E, grid, , , ,N\n", 7,
       "no latitude and longitude"},
      {head + "WGS 84\n" + latlong + "Point01,xy,0,0,in, deg,98,0,N,16,0,E, grid, , , ,N\n", 7,
       "no latitude and longitude"},
      {head + "WGS 84\n" + utm + p1, 7, "no UTM grid"},
      {head + "WGS 84\n" + utm + "Point01,xy,0,0,in, deg, , ,N, , ,E, grid,33,5e5,5e6,N\n" +
           "Point02,xy,9,0,in, deg, , ,N, , ,E, grid,34,5e5,5e6,N\n",
       8, "another UTM zone"},
      {head + "WGS 84\n" + latlong + "Point01,xy, , ,in, deg, , ,N, , ,E, grid, , , ,N\n", 0,
       "no calibration point"},
      {head + "WGS 84\n", 0, "no projection line"},
      {head, 4, "ends before the datum line"},
      {many, 7 + kMaxCalQuads, "more than 200 points"},
  };
  for (const Case& k : cases) {
    TSizedCalibration calib({400, 300});
    Calibrate(calib, {cmEquiRect, gelBess41, false});
    const TCalibData before = calib.CalibData();
    const TInterchangeResult result = ReadOziMap(k.text, calib);
    EXPECT_FALSE(result) << k.message;
    EXPECT_EQ(result.Line, k.line) << k.message << ": " << result.Message;
    EXPECT_NE(result.Message.find(k.message), std::string::npos) << result.Message;
    EXPECT_EQ(calib.CalibData(), before);
    EXPECT_EQ(calib.CalibModel(), cmEquiRect);
  }
}

}  // namespace
