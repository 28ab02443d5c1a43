// World files and QGIS .points files of a calibration: the pixel-centre shift of world files,
// round trips through both formats, refusals of what a format cannot hold, and bad files with
// the line at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KVL_geomap_interchange_points.h"
#include "KVL_geomap_interchange_worldfile.h"
#include "sized_calibration.h"

namespace {

// A rotated and sheared map: X (longitude) and Y (latitude) of the CENTRE of pixel (col, row).
const TWorldFile kRotated{0.0011, -0.0002, 0.0003, -0.0009, 16.25, 48.125};

// Coordinates at our pixel position (x, y), the upper-left corner of that pixel.
TCalQuad PointAt(const TWorldFile& w, int32_t x, int32_t y) {
  const double col = x - 0.5;
  const double row = y - 0.5;
  return {w.D * col + w.E * row + w.F, w.A * col + w.B * row + w.C, x, y};
}

void SetPoints(TGeoCalibration& Calib, TCalibModel Model, const std::vector<TCalQuad>& Points) {
  TCalibData data = Calib.CalibData();
  data.NumCalQuads = 0;
  for (const TCalQuad& q : Points) data.CalQuads[++data.NumCalQuads] = q;
  Calib.SetCalibData(data);
  Calib.SetCalibModel(Model);
}

void ExpectNear(const TWorldFile& a, const TWorldFile& b, double Tolerance) {
  EXPECT_NEAR(a.A, b.A, Tolerance);
  EXPECT_NEAR(a.D, b.D, Tolerance);
  EXPECT_NEAR(a.B, b.B, Tolerance);
  EXPECT_NEAR(a.E, b.E, Tolerance);
  EXPECT_NEAR(a.C, b.C, Tolerance);
  EXPECT_NEAR(a.F, b.F, Tolerance);
}

TEST(WorldFileTest, GivesTheCentreOfTheUpperLeftPixel) {
  TSizedCalibration calib({400, 300});
  SetPoints(calib, cmEquiRect,
            {PointAt(kRotated, 0, 0), PointAt(kRotated, 400, 0), PointAt(kRotated, 0, 300),
             PointAt(kRotated, 400, 300)});
  TWorldFile world;
  ASSERT_TRUE(WorldFileFromCalibration(calib, world));
  ExpectNear(world, kRotated, 1e-12);
}

// Our corners (CalcExtentsAndResolution at pixels 0 and width/height) are where a GIS puts the
// image's corners: half a pixel out from the centres the world file names.
TEST(WorldFileTest, ReadIntoACalibrationKeepsTheImageCorners) {
  for (const TCalibModel model : {cmEquiRect, cmUTM}) {
    const TWorldFile world =
        model == cmUTM ? TWorldFile{2.5, 0.0, 0.0, -2.5, 600001.25, 5299998.75} : kRotated;
    TSizedCalibration calib({640, 480});
    calib.SetUTMZone(33);
    ASSERT_TRUE(CalibrationFromWorldFile(world, {640, 480}, model, calib));
    EXPECT_EQ(calib.CalibModel(), model);
    // The fit reproduces the world file at the far corner (latitude or northing, longitude or
    // easting), and under cmEquiRect that is the corner the extents report.
    const TCalQuad far = PointAt(world, 640, 480);
    const auto& p = calib.Params().FEquRectPLSP;
    EXPECT_NEAR(p[1][1] + p[1][2] * 640 + p[1][3] * 480, far.Latitude, 1e-6);
    EXPECT_NEAR(p[2][1] + p[2][2] * 640 + p[2][3] * 480, far.Longitude, 1e-6);
    if (model == cmEquiRect) {
      calib.CalcExtentsAndResolution();
      EXPECT_NEAR(calib.CalibData().Corners[gcoBottomRight].Latit, far.Latitude, 1e-9);
      EXPECT_NEAR(calib.CalibData().Corners[gcoBottomRight].Longit, far.Longitude, 1e-9);
    }
    TWorldFile back;
    ASSERT_TRUE(WorldFileFromCalibration(calib, back));
    ExpectNear(back, world, model == cmUTM ? 1e-6 : 1e-12);
  }
}

TEST(WorldFileTest, TextRoundTripsExactly) {
  const TWorldFile world{1.0 / 3.0, -1e-300, 2.5e-17, -0.1, -179.99999999999997, 1e7 + 0.125};
  TWorldFile read;
  ASSERT_TRUE(ParseWorldFile(FormatWorldFile(world), read));
  EXPECT_EQ(read, world);
}

TEST(WorldFileTest, RefusesCalibrationsThatAreNotAffine) {
  struct Case {
    TCalibModel model;
    std::vector<TCalQuad> points;
    const char* message;
  };
  const TCalQuad a = PointAt(kRotated, 0, 0);
  const TCalQuad b = PointAt(kRotated, 100, 0);
  const TCalQuad c = PointAt(kRotated, 0, 100);
  const TCalQuad onLine = PointAt(kRotated, 200, 0);
  const Case cases[] = {
      {cmBiquadraticPn, {a, b, c}, "calibration model \"biquadraticpn\" is not affine"},
      {cmMillerCylindrical, {a, b, c}, "calibration model \"millercylindrical\" is not affine"},
      {cmUndefined, {a, b, c}, "calibration model \"undefined\" is not affine"},
      {cmEquiRect, {a, b}, "three points that do not lie on one line"},
      {cmEquiRect, {a, b, onLine, a}, "three points that do not lie on one line"},
  };
  for (const Case& k : cases) {
    TSizedCalibration calib({100, 100});
    SetPoints(calib, k.model, k.points);
    TWorldFile world{1, 2, 3, 4, 5, 6};
    const TInterchangeResult result = WorldFileFromCalibration(calib, world);
    EXPECT_FALSE(result) << k.message;
    EXPECT_NE(result.Message.find(k.message), std::string::npos) << result.Message;
    EXPECT_EQ(world, (TWorldFile{1, 2, 3, 4, 5, 6}));
  }
}

TEST(WorldFileTest, BadFilesNameTheLine) {
  struct Case {
    const char* text;
    int64_t line;
    const char* message;
  };
  const Case cases[] = {
      {"1\n0\n0\n-1\n5\n", 6, "ends after 5"},
      {"1\n0\nzero\n-1\n5\n6\n", 3, "expected one number, found \"zero\""},
      {"1\n0\n0 0\n-1\n5\n6\n", 3, "expected one number"},
      {"1\n0\n\n0\n-1\n5\n6\n", 3, "empty line"},
      {"1\n0\n0\n-1\n5\n6\n7\n", 7, "seventh"},
      {"1\n2\n2\n4\n5\n6\n", 0, "parallel pixel axes"},
      {"1\n0\n0\n-1\n5\ninf\n", 6, "expected one number"},
  };
  for (const Case& k : cases) {
    TWorldFile world;
    const TInterchangeResult result = ParseWorldFile(k.text, world);
    EXPECT_FALSE(result) << k.text;
    EXPECT_EQ(result.Line, k.line) << k.text;
    EXPECT_NE(result.Message.find(k.message), std::string::npos) << result.Message;
  }
  TWorldFile world;
  EXPECT_TRUE(ParseWorldFile(" 1\r\n0\r\n+0\r\n-1e0\r\n5.5\r\n6\r\n\r\n\n", world));
  EXPECT_EQ(world, (TWorldFile{1, 0, 0, -1, 5.5, 6}));
}

TEST(PointsFileTest, WritesLongitudeLatitudeAndPixelYUpwards) {
  TSizedCalibration calib({100, 100});
  SetPoints(calib, cmEquiRect, {{48.25, 16.5, 10, 20}, {-0.125, -3, 0, 0}, {47, 17, 99, 100}});
  std::string text;
  ASSERT_TRUE(FormatPointsFile(calib, text));
  EXPECT_EQ(text,
            "#CRS: EPSG:4326\n"
            "mapX,mapY,pixelX,pixelY,enable\n"
            "16.5,48.25,10,-20,1\n"
            "-3,-0.125,0,0,1\n"
            "17,47,99,-100,1\n");
}

// A file as QGIS writes it: a CRS line, residual columns, a disabled point, CR LF.
TEST(PointsFileTest, ReadsTheEnabledPointsOfAQgisFile) {
  const std::string text =
      "#CRS: GEOGCRS[\"WGS 84\",DATUM[\"World Geodetic System 1984\"]]\r\n"
      "mapX,mapY,pixelX,pixelY,enable,dX,dY,residual\r\n"
      "10,50,0,-0,1,0,0,0\r\n"
      "99,99,7,-7,0,0,0,0\r\n"
      "10.4,50,40.4,-0.5,1,0,0,0\r\n"
      "10,49.7,0,-29.6,1,0,0,0\r\n";
  TSizedCalibration calib({40, 30});
  calib.SetCaption("kept");
  const TInterchangeResult result = ReadPointsFile(text, cmEquiRect, calib);
  ASSERT_TRUE(result) << result.Message;
  EXPECT_EQ(result.Skipped, 1);
  const TCalibData& data = calib.CalibData();
  ASSERT_EQ(data.NumCalQuads, 3);
  EXPECT_EQ(data.CalQuads[1], (TCalQuad{50, 10, 0, 0}));
  EXPECT_EQ(data.CalQuads[2], (TCalQuad{50, 10.4, 40, 0}));  // 40.4 and 0.5 round to 40, 0
  EXPECT_EQ(data.CalQuads[3], (TCalQuad{49.7, 10, 0, 30}));
  EXPECT_EQ(data.Caption, "kept");
  EXPECT_EQ(calib.CalibModel(), cmEquiRect);
  bool valid = false;
  EXPECT_NEAR(calib.CalcLatitude(20, 15, valid), 49.85, 1e-9);
}

TEST(PointsFileTest, UtmPointsRoundTripWithColumnsInAnyOrder) {
  TSizedCalibration calib({1000, 1000});
  calib.SetUTMZone(32);
  calib.SetCalibModel(cmUTM);
  ASSERT_TRUE(calib.AddCalibPoint(5400000.0, 500000.0, 32, hemiNorth, 0, 0));
  ASSERT_TRUE(calib.AddCalibPoint(5400000.0, 510000.0, 32, hemiNorth, 1000, 0));
  ASSERT_TRUE(calib.AddCalibPoint(5390000.5, 500000.25, 32, hemiNorth, 0, 1000));
  std::string text;
  ASSERT_TRUE(FormatPointsFile(calib, text));
  EXPECT_NE(text.find("\n500000.25,5390000.5,0,-1000,1\n"), std::string::npos) << text;

  TSizedCalibration again({1000, 1000});
  again.SetUTMZone(32);
  ASSERT_TRUE(ReadPointsFile(text, cmUTM, again));
  EXPECT_EQ(again.CalibData().CalQuads, calib.CalibData().CalQuads);
  EXPECT_EQ(again.CalibData().NumCalQuads, 3);

  TSizedCalibration reordered({1000, 1000});
  reordered.SetUTMZone(32);
  ASSERT_TRUE(
      ReadPointsFile("PIXELY,pixelx,MAPY,mapx\n-1000,0,5390000.5,500000.25\n", cmUTM, reordered));
  EXPECT_EQ(reordered.CalibData().CalQuads[1], calib.CalibData().CalQuads[3]);
}

// The CRS line is written only where an EPSG code names the points exactly.
TEST(PointsFileTest, WritesTheCrsLineOfWgs84Points) {
  struct Case {
    TCalibModel model;
    TGeoEllipsoid ellipsoid;
    bool south;
    const char* firstLine;
  };
  const Case cases[] = {
      {cmEquiRect, gelWGS84, false, "#CRS: EPSG:4326"},
      {cmBiquadraticPn, gelWGS84, false, "#CRS: EPSG:4326"},
      {cmEquiRect, gelBess41, false, "mapX,mapY,pixelX,pixelY,enable"},
      {cmUTM, gelWGS84, false, "#CRS: EPSG:32633"},
      {cmUTM, gelWGS84, true, "#CRS: EPSG:32733"},
      {cmUTM, gelClrk66, false, "mapX,mapY,pixelX,pixelY,enable"},
  };
  for (const Case& k : cases) {
    TSizedCalibration calib({100, 100});
    calib.SetUTMZone(33);
    calib.SetUTMHemisphere(k.south ? hemiSouth : hemiNorth);
    calib.SetEllipsoid(k.ellipsoid);
    SetPoints(calib, k.model, {{10, 16, 0, 0}, {10, 17, 100, 0}, {9, 16, 0, 100}});
    std::string text;
    ASSERT_TRUE(FormatPointsFile(calib, text));
    EXPECT_EQ(text.substr(0, text.find('\n')), k.firstLine) << CalibModelName(k.model);
  }
}

TEST(PointsFileTest, ReadsTheCrsLineIntoTheEllipsoidAndZone) {
  const std::string points = "mapX,mapY,pixelX,pixelY\n1,2,0,0\n2,2,100,0\n1,1,0,-100\n";
  struct Case {
    std::string crs;
    TCalibModel model;
    int32_t zone;  // 5: the zone set before, kept
    bool south;
  };
  const Case cases[] = {
      {"#CRS: EPSG:4326", cmEquiRect, 5, false},
      {"#CRS: epsg:32733", cmUTM, 33, true},
      {"#CRS: PROJCRS[\"WGS 84 / UTM zone 33N\",BASEGEOGCRS[\"WGS 84\",ID[\"EPSG\",4326]],"
       "CONVERSION[\"UTM zone 33N\",ID[\"EPSG\",16033]],ID[\"EPSG\",32633]]",
       cmUTM, 33, false},
      {"#CRS: PROJCS[\"x\",GEOGCS[\"WGS 84\",AUTHORITY[\"EPSG\",\"4326\"]],"
       "AUTHORITY[\"EPSG\",\"32731\"]]",
       cmUTM, 31, true},
      {"#CRS: PROJCRS[\"WGS 84 / UTM zone 7S\",BASEGEOGCRS[\"WGS 84\"]]", cmUTM, 7, true},
  };
  for (const Case& k : cases) {
    TSizedCalibration calib({100, 100});
    calib.SetUTMZone(5);
    calib.SetEllipsoid(gelBess41);
    const TInterchangeResult result = ReadPointsFile(k.crs + "\n" + points, k.model, calib);
    ASSERT_TRUE(result) << k.crs << ": " << result.Message;
    EXPECT_EQ(calib.CalibData().Ellipsoid, gelWGS84) << k.crs;
    EXPECT_EQ(calib.CalibData().UTMZone, k.zone) << k.crs;
    EXPECT_EQ(calib.CalibData().UTMSouth, k.south) << k.crs;
  }
}

TEST(PointsFileTest, RefusesWhatItCannotHoldAndBadFiles) {
  std::string many = "mapX,mapY,pixelX,pixelY\n";
  for (int i = 0; i <= kMaxCalQuads; ++i) many += "10,50," + std::to_string(i) + ",-1\n";
  struct Case {
    std::string text;
    TCalibModel model;
    int64_t line;
    const char* message;
  };
  const Case cases[] = {
      {"mapX,mapY,pixelX\n1,2,3\n", cmEquiRect, 1, "no column \"pixelY\""},
      {"# only a comment\n", cmEquiRect, 0, "no header line"},
      {"mapX,mapY,pixelX,pixelY,enable\n1,2,3,-4,0\n", cmEquiRect, 0, "no enabled"},
      {"mapX,mapY,pixelX,pixelY\n1,2,3,-4\n1,2,x,-4\n", cmEquiRect, 3, "column 3 is not a number"},
      {"mapX,mapY,pixelX,pixelY\n1,2,3\n", cmEquiRect, 2, "no value in column 4"},
      {"mapX,mapY,pixelX,pixelY,enable\n1,2,3,-4,2\n", cmEquiRect, 2, "enable must be 0 or 1"},
      {"mapX,mapY,pixelX,pixelY\n1,2,3e10,-4\n", cmEquiRect, 2, "out of range"},
      {many, cmEquiRect, kMaxCalQuads + 2, "more than 200"},
      {"mapX,mapY,pixelX,pixelY\n1,2,3,-4\n", cmParabolicIp, 0, "does not take calibration"},
      {"# QGIS\n#CRS: EPSG:3857\nmapX,mapY,pixelX,pixelY\n1,2,3,-4\n", cmEquiRect, 2,
       "the CRS \"EPSG:3857\" is not one we read"},
      {"#CRS: GEOGCRS[\"GGRS87\",ID[\"EPSG\",4121]]\nmapX,mapY,pixelX,pixelY\n", cmEquiRect, 1,
       "\"GEOGCRS[\"GGRS87\""},
      {"#CRS: EPSG:32661\nmapX,mapY,pixelX,pixelY\n1,2,3,-4\n", cmUTM, 1, "\"EPSG:32661\""},
      {"#CRS: EPSG:4326\nmapX,mapY,pixelX,pixelY\n1,2,3,-4\n", cmUTM, 1,
       "EPSG:4326 holds latitudes and longitudes"},
      {"#CRS: EPSG:32633\nmapX,mapY,pixelX,pixelY\n1,2,3,-4\n", cmEquiRect, 1,
       "EPSG:32633 holds UTM coordinates"},
  };
  for (const Case& k : cases) {
    TSizedCalibration calib({10, 10});
    SetPoints(calib, cmEquiRect, {{1, 2, 3, 4}});
    const TCalibData before = calib.CalibData();
    const TInterchangeResult result = ReadPointsFile(k.text, k.model, calib);
    EXPECT_FALSE(result) << k.message;
    EXPECT_EQ(result.Line, k.line) << k.message;
    EXPECT_NE(result.Message.find(k.message), std::string::npos) << result.Message;
    EXPECT_EQ(calib.CalibData(), before);
    EXPECT_EQ(calib.CalibModel(), cmEquiRect);
  }
  // Three points on one image row leave the conic fit no angle pairs: its error propagates and
  // the calibration is as it was.
  TSizedCalibration conic({300, 10});
  SetPoints(conic, cmEquiRect, {{1, 2, 3, 4}, {2, 2, 3, 8}, {1, 3, 9, 4}});
  const TCalibData before = conic.CalibData();
  const TCalibParams params = conic.Params();
  EXPECT_THROW(ReadPointsFile("mapX,mapY,pixelX,pixelY\n10,50,0,0\n11,50,100,0\n12,50,200,0\n",
                              cmConicConformal, conic),
               EKVLError);
  EXPECT_EQ(conic.CalibData(), before);
  EXPECT_EQ(conic.CalibModel(), cmEquiRect);
  EXPECT_EQ(conic.Params().FEquRectPLSP, params.FEquRectPLSP);

  TSizedCalibration lines({10, 10});
  lines.SetCalibModel(cmParabolicIp);
  std::string text;
  const TInterchangeResult refused = FormatPointsFile(lines, text);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Message.find("\"parabolicip\" has no calibration points"), std::string::npos);
}

}  // namespace
