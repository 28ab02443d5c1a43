// Calibration files: the exact layout, round trips of every model through files and streams,
// capacities, texts, hand-written and damaged blocks, and the locale of the line values.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "KVL_geomap_files_calibration.h"
#include "KVL_streams.h"
#include "KVL_stringl.h"
#include "sized_calibration.h"
#include "synthetic_maps.h"

namespace {

std::string StreamText(TGeoCalibration& Calib, const std::string& Id) {
  TMemoryStream stream;
  SaveCalDataAsXML(Calib, stream, Id);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

TMemoryStream StreamOf(const std::string& Text) {
  return TMemoryStream(std::vector<uint8_t>(Text.begin(), Text.end()));
}

// Per test, as ctest runs the tests side by side.
std::string TempPath(const std::string& Name) {
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  return (std::filesystem::path(testing::TempDir()) / ("calfiles_" + test + "_" + Name)).string();
}

std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FileText(TGeoCalibration& Calib, const std::string& Id) {
  const std::string path = TempPath("text.xml");
  SaveCalDataAsXML(Calib, path, Id);
  return FileBytes(path);
}

TCalFileResult LoadText(TGeoCalibration& Calib, const std::string& Text, const std::string& Id) {
  TMemoryStream stream = StreamOf(Text);
  return LoadCalDataFromXML(Calib, stream, Id);
}

// File bytes are Windows-1252: they are read as a text file.
TCalFileResult LoadFileText(TGeoCalibration& Calib, const std::string& Text,
                            const std::string& Id) {
  TMemoryStream stream = StreamOf(Text);
  TTextFile file(stream, tmRead);
  return ReadCalDataFromOpenXMLFile(Calib, file, Id);
}

double Round5(double v) { return std::round(v * 1e5) / 1e5; }

// A calibration of the model with points taken from a synthetic map (coordinates as the file
// keeps them), or calibration lines for cmParabolicIp.
TCalibData ModelData(TCalibModel Model, const TSyntheticMap& Map) {
  TCalibData d;
  d.MapFName = "Maps/" + Map.Name + ".JPG";
  d.Caption = "Map of " + Map.Name;
  d.UTMZone = -1;
  if (Model == cmParabolicIp) {
    const double values[] = {47.25, 48.5, -12.3456789012345, 1.2345e-05};
    for (int i = 1; i <= 4; ++i) {
      TCalibLine& line = d.CalLines[i];
      line.LineType = i <= 2 ? gtlParallel : gtlMeridian;
      line.LineValue = values[i - 1];
      line.NumPoints = 3;
      for (int k = 1; k <= 3; ++k) {
        line.CalPoints[k] = i <= 2 ? TPoint{100 * k, 100 * i + k} : TPoint{100 * i + k, 90 * k};
      }
    }
    d.NumCalLines = 4;
    return d;
  }
  for (const TPoint p : GridPixels(Map.Width, Map.Height, 4, 3)) {
    TCalQuad& q = d.CalQuads[++d.NumCalQuads];
    const TCoords c = Map.ToCoords(p.X, p.Y);
    q = {Round5(c.Latit), Round5(c.Longit), p.X, p.Y};
    if (Model == cmUTM) {
      q.Latitude = kUtmNorthing0 - p.Y * kUtmPixelSize;
      q.Longitude = kUtmEasting0 + p.X * kUtmPixelSize + 0.125;
    }
  }
  if (Model == cmUTM) {
    d.UTMZone = 32;
    d.UTMSouth = true;
    d.Ellipsoid = gelGRS80;
  }
  return d;
}

void Calibrate(TSizedCalibration& Calib, TCalibModel Model, const TCalibData& Data) {
  Calib.SetCalibData(Data);
  Calib.StoreCalibModel(Model);
  Calib.RecalcCalibration();
}

struct TModelCase {
  TCalibModel Model;
  TSyntheticMap Map;
  bool ThroughStream;  // the stream form keeps no zone: a UTM calibration needs the file form
};

TEST(CalibrationFiles, WriteReadWriteKeepsTextAndRecordForEachModel) {
  const TModelCase cases[] = {
      {cmParabolicIp, EquirectangularMap(), true},   {cmBiquadraticPn, EquirectangularMap(), true},
      {cmConicConformal, ConicMap(), true},          {cmMillerCylindrical, MillerMap(), true},
      {cmEquiRect, EquirectangularMap(), true},      {cmUTM, UtmMap(), false},
      {cmUndefined, EquirectangularMap(), true},
  };
  for (const TModelCase& c : cases) {
    for (const bool stream : {false, true}) {
      if (stream && !c.ThroughStream) continue;
      SCOPED_TRACE(std::string(CalibModelName(c.Model)) + (stream ? " stream" : " file"));
      TSizedCalibration original({c.Map.Width, c.Map.Height});
      Calibrate(original, c.Model, ModelData(c.Model, c.Map));
      const std::string first = stream ? StreamText(original, "M") : FileText(original, "M");

      TSizedCalibration read({c.Map.Width, c.Map.Height});
      const TCalFileResult result =
          stream ? LoadText(read, first, "m") : LoadFileText(read, first, "m");
      ASSERT_TRUE(result) << result.Message;
      EXPECT_EQ(result.MapFName, original.CalibData().MapFName);
      EXPECT_EQ(result.GraticuleFitted, c.Model == cmParabolicIp);
      EXPECT_EQ(read.CalibModel(), c.Model);
      if (!stream) {
        EXPECT_TRUE(read.CalibData() == original.CalibData());
      }
      EXPECT_TRUE(read.CalibData().CalLines == original.CalibData().CalLines);
      EXPECT_TRUE(read.CalibData().CalQuads == original.CalibData().CalQuads);
      EXPECT_EQ(stream ? StreamText(read, "M") : FileText(read, "M"), first);
    }
  }
}

// An equirectangular calibration of 100 x 100 pixels over 49°N ... 50°N, 10°E ... 11°E.
void SmallExample(TSizedCalibration& Calib, bool WithQuads) {
  TCalibData d;
  d.MapFName = "Maps/Town.JPG";
  d.Caption = "A & \"B\" <C>";
  d.UTMZone = 33;
  d.UTMSouth = true;
  d.Ellipsoid = gelGRS80;
  d.NumCalLines = 1;
  d.CalLines[1].LineType = gtlParallel;
  d.CalLines[1].LineValue = 47.25;
  d.CalLines[1].NumPoints = 3;
  d.CalLines[1].CalPoints[1] = {1, 2};
  d.CalLines[1].CalPoints[2] = {3, 4};
  d.CalLines[1].CalPoints[3] = {5, 6};
  if (WithQuads) {
    d.NumCalQuads = 3;
    d.CalQuads[1] = {50.0, 10.0, 0, 0};
    d.CalQuads[2] = {50.0, 11.0, 100, 0};
    d.CalQuads[3] = {49.0, 10.0, 0, 100};
  }
  Calibrate(Calib, WithQuads ? cmEquiRect : cmUndefined, d);
}

std::string CrLf(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

TEST(CalibrationFiles, LinesAreLaidOutExactly) {
  TSizedCalibration calib({100, 100});
  SmallExample(calib, true);
  const std::string resolution = FormatFixedWidth(1, 3, calib.CalibData().Resolution);
  ASSERT_GT(calib.CalibData().Resolution, 0.0);
  const std::string head =
      "<geomap sig=\"DURERodov\" vers=\"1.0\" id=\"Town\" model=\"equirect\" "
      "map=\"Maps/Town.JPG\" caption=\"A &amp; &quot;B&quot; &lt;C&gt;\">";
  const std::string corners =
      "[50.00000,10.00000] [49.00000,10.00000] [49.00000,11.00000] [50.00000,11.00000] ";
  const std::vector<std::string> lines = {"<calline type=\"parallel\" value=\"47.25\" npoints=\"3\">",
                                          "[1,2] [3,4] [5,6] ", "</calline>", "<calquads npoints=\"3\">",
                                          "[50.00000,10.00000,0,0] [50.00000,11.00000,100,0] "
                                          "[49.00000,10.00000,0,100] ",
                                          "</calquads>", "</geomap>"};
  std::vector<std::string> file = {"<?xml version=\"1.0\"?>", "",
                                   "<!-- TGeoMap Calibration / KVL Component Suite -->", head,
                                   "<corners>", corners, "</corners>",
                                   "<resolution>" + resolution + "</resolution>",
                                   "<utmzone>33</utmzone>", "<utmsouth>TRUE</utmsouth>",
                                   "<ellipsoid>gelGRS80</ellipsoid>"};
  std::vector<std::string> stream(file.begin(), file.begin() + 8);
  file.insert(file.end(), lines.begin(), lines.end());
  stream.insert(stream.end(), lines.begin(), lines.end());
  EXPECT_EQ(FileText(calib, "Town"), CrLf(file));
  EXPECT_EQ(StreamText(calib, "Town"), CrLf(stream));

  // Without the declaration the open-file writer starts with the empty line.
  TMemoryStream bytes;
  {
    TTextFile out(bytes, tmRewrite);
    WriteCalDataToOpenXMLFile(calib, out, false, "Town");
    out.Close();
  }
  EXPECT_EQ(std::string(bytes.Bytes().begin(), bytes.Bytes().end()),
            CrLf(std::vector<std::string>(file.begin() + 1, file.end())));
}

TEST(CalibrationFiles, OptionalLinesFollowTheirConditions) {
  TSizedCalibration calib;  // no image: resolution 0
  SmallExample(calib, false);
  calib.SetCalibData([&] {
    TCalibData d = calib.CalibData();
    d.UTMZone = -1;
    return d;
  }());
  const std::string file = FileText(calib, "T");
  EXPECT_EQ(file.find("<resolution>"), std::string::npos);
  EXPECT_EQ(file.find("<utm"), std::string::npos);
  EXPECT_EQ(file.find("<calquads"), std::string::npos);
  const std::string stream = StreamText(calib, "T");
  EXPECT_NE(stream.find("<resolution>0.000</resolution>\r\n"), std::string::npos);
  EXPECT_NE(stream.find("<calquads npoints=\"0\">\r\n\r\n</calquads>\r\n"), std::string::npos);
  TSizedCalibration read;
  ASSERT_TRUE(LoadText(read, stream, "T"));
  EXPECT_EQ(read.CalibData().NumCalQuads, 0);
}

// A block around the given element lines, ending in LF.
std::string Block(const std::string& Id, const std::string& Header,
                  const std::vector<std::string>& Lines) {
  std::string text = "<geomap sig=\"DURERodov\" vers=\"1.0\" id=\"" + Id + "\" " + Header + ">\n";
  for (const std::string& line : Lines) text += line + "\n";
  return text + "</geomap>\n";
}

std::string Entries(int Count, const std::string& Entry) {
  std::string text;
  for (int i = 0; i < Count; ++i) text += Entry + " ";
  return text;
}

TEST(CalibrationFiles, SurplusBeyondTheCapacitiesIsIgnored) {
  std::vector<std::string> lines;
  for (int i = 0; i < 26; ++i) {
    lines.insert(lines.end(), {"<calline type=\"meridian\" value=\"" + std::to_string(i) +
                                   "\" npoints=\"11\">",
                               Entries(11, "[7,8]"), "</calline>"});
  }
  lines.insert(lines.end(), {"<calquads npoints=\"201\">", Entries(201, "[1.5,2.5,3,4]"),
                             "</calquads>", "<corners>", Entries(5, "[1,2]"), "</corners>"});
  TSizedCalibration calib;
  ASSERT_TRUE(LoadText(calib, Block("c", "model=\"parabolicip\"", lines), "c"));
  const TCalibData& d = calib.CalibData();
  EXPECT_EQ(d.NumCalLines, kMaxCalLines);
  EXPECT_EQ(d.CalLines[kMaxCalLines].LineValue, 24.0);
  EXPECT_EQ(d.CalLines[kMaxCalLines].NumPoints, kMaxCalLinePoints);
  EXPECT_EQ(d.NumCalQuads, kMaxCalQuads);
  EXPECT_TRUE(d.CalQuads[kMaxCalQuads] == (TCalQuad{1.5, 2.5, 3, 4}));
  // Nothing past the capacities is written back.
  const std::string text = StreamText(calib, "c");
  EXPECT_NE(text.find("npoints=\"10\""), std::string::npos);
  EXPECT_NE(text.find("<calquads npoints=\"200\">"), std::string::npos);
  EXPECT_EQ(text.find("value=\"25\""), std::string::npos);
}

struct TReadCase {
  std::string Name;
  std::string Text;
  std::string Id;
  TCalFileStatus Status;
  int32_t Line;  // of the problem
  std::function<void(const TGeoCalibration&)> Check;
};

TEST(CalibrationFiles, HandWrittenBlocksReadAsExpected) {
  const std::string line3 = "<calline type=\"parallel\" value=\"12,5\" npoints=\"3\">";
  const std::string points3 = "[1,2] [3,4] [5,6] ";
  const TReadCase cases[] = {
      {"model in any case, map file name keeps its case",
       Block("a", "model=\"EquiRect\" MAP=\"Maps/Town.JPG\" caption=\"A & B &amp;amp; &apos;\"",
             {}),
       "A", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) {
         EXPECT_EQ(c.CalibModel(), cmEquiRect);
         EXPECT_EQ(c.CalibData().MapFName, "Maps/Town.JPG");
         EXPECT_EQ(c.CalibData().Caption, "A & B &amp; '");
       }},
      {"comments and empty elements are passed over",
       Block("a", "", {"<!-- note -->", "<symbol/>", "<landmark lat=\"1\"/>",
                       "<utmzone>9</utmzone>"}),
       "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().UTMZone, 9); }},
      {"unknown model", Block("a", "model=\"mercator\"", {}), "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibModel(), cmUndefined); }},
      {"line value with a decimal comma", Block("a", "", {line3, points3, "</calline>"}), "",
       TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) {
         EXPECT_EQ(c.CalibData().CalLines[1].LineValue, 12.5);
         EXPECT_EQ(c.CalibData().CalLines[1].LineType, gtlParallel);
         EXPECT_TRUE(c.CalibData().CalLines[1].CalPoints[3] == (TPoint{5, 6}));
       }},
      {"a line of two points is dropped",
       Block("a", "", {"<calline type=\"meridian\" value=\"1\" npoints=\"2\">", "[1,2] [3,4] ",
                       "</calline>"}),
       "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().NumCalLines, 0); }},
      {"ellipsoids", Block("a", "", {"<ellipsoid>gelKrass40</ellipsoid>"}), "",
       TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().Ellipsoid, gelKrass40); }},
      {"unknown ellipsoid keeps WGS 84", Block("a", "", {"<ellipsoid>gelkrass40</ellipsoid>"}),
       "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().Ellipsoid, gelWGS84); }},
      {"zone", Block("a", "", {"<utmzone>60</utmzone>", "<utmsouth>True</utmsouth>"}), "",
       TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) {
         EXPECT_EQ(c.CalibData().UTMZone, 60);
         EXPECT_TRUE(c.CalibData().UTMSouth);
       }},
      {"zone out of range", Block("a", "", {"<utmzone>61</utmzone>"}), "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().UTMZone, -1); }},
      {"second block by identifier", Block("A", "caption=\"first\"", {}) +
                                         Block("B", "caption=\"second\"", {}),
       "b", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().Caption, "second"); }},
      {"CR LF lines", "<geomap sig=\"durerodov\" id=\"a\">\r\n<utmzone>7</utmzone>\r\n</geomap>\r\n",
       "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().UTMZone, 7); }},
      {"no such block", Block("A", "", {}), "C", TCalFileStatus::NoBlock, 0, nullptr},
      {"no signature", "<geomap id=\"a\">\n</geomap>\n", "", TCalFileStatus::NoBlock, 0, nullptr},
      {"too few entries", "\n" + Block("a", "", {line3, "[1,2] [3,4] ", "</calline>"}), "",
       TCalFileStatus::CountMismatch, 3, nullptr},
      {"huge count", Block("a", "", {"<calquads npoints=\"2147483647\">", "[1,2,3,4] ",
                                     "</calquads>"}),
       "", TCalFileStatus::CountMismatch, 2, nullptr},
      {"negative count", Block("a", "", {"<calquads npoints=\"-1\">", "", "</calquads>"}), "",
       TCalFileStatus::CountMismatch, 2, nullptr},
      {"line type", Block("a", "", {"<calline type=\"Circle\" value=\"1\" npoints=\"0\">", "",
                                    "</calline>"}),
       "", TCalFileStatus::BadLineType, 2, nullptr},
      {"element not closed: its content runs to the end",
       Block("a", "", {"<utmzone>5", "<corners>", "</corners>"}), "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().UTMZone, 5); }},
      {"block not closed: read up to the end",
       "x\n<geomap sig=\"DURERodov\" id=\"a\">\n<utmzone>5</utmzone>\n<calquads npoints=\"2\">\n"
       "[1.5,2.5,3,4] [5.5,6.5,7,8] \n",
       "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) {
         EXPECT_EQ(c.CalibData().UTMZone, 5);
         ASSERT_EQ(c.CalibData().NumCalQuads, 2);
         EXPECT_TRUE(c.CalibData().CalQuads[2] == (TCalQuad{5.5, 6.5, 7, 8}));
       }},
      {"list cut short at the end of the input",
       "<geomap sig=\"DURERodov\" id=\"a\">\n<calquads npoints=\"2\">\n[1.5,2.5,3,4] [5.5", "",
       TCalFileStatus::CountMismatch, 2, nullptr},
      {"header values are trimmed, a quoted > does not end the tag",
       Block("a", "model=\" UTM \" map=\" m.jpg \" caption=\" Forest > North \"", {}), "",
       TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) {
         EXPECT_EQ(c.CalibModel(), cmUTM);
         EXPECT_EQ(c.CalibData().MapFName, "m.jpg");
         EXPECT_EQ(c.CalibData().Caption, "Forest > North");
       }},
      {"a lone < ends nothing", Block("a", "", {"1 < 2", "<utmzone>4</utmzone>"}), "",
       TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().UTMZone, 4); }},
      {"zone 0", Block("a", "", {"<utmzone>0</utmzone>"}), "", TCalFileStatus::Ok, 0,
       [](const TGeoCalibration& c) { EXPECT_EQ(c.CalibData().UTMZone, 0); }},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSizedCalibration calib({10, 10});
    SmallExample(calib, true);
    const TCalibData before = calib.CalibData();
    const TCalFileResult result = LoadText(calib, c.Text, c.Id);
    EXPECT_EQ(result.Status, c.Status) << result.Message;
    EXPECT_EQ(result.Line, c.Line);
    if (c.Check) c.Check(calib);
    if (!result) {
      EXPECT_TRUE(calib.CalibData() == before);
      EXPECT_EQ(calib.CalibModel(), cmEquiRect);
    }
  }
}

TEST(CalibrationFiles, BadLineTypeIsNamedInTheMessage) {
  TSizedCalibration calib;
  calib.SetName("Map1");
  const TCalFileResult result = LoadText(
      calib, Block("a", "", {"<calline type=\"Circle\" npoints=\"0\">", "", "</calline>"}), "");
  EXPECT_EQ(result.Message, "Component \"Map1\": invalid type of graticule line: type=\"circle\"");
}

TEST(CalibrationFiles, TextsRoundTripThroughFilesAndStreams) {
  const std::string texts[] = {"Forêt Noire", "a \"q\" & <b> 'c'", "&amp; &lt;", "in blanks",
                               "C:\\Maps\\Town.JPG", "x=\"1\" map=\"y\""};
  for (const std::string& text : texts) {
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(text + (stream ? " stream" : " file"));
      TSizedCalibration calib;
      calib.SetCaption(text);
      calib.SetMapFName(text + ".jpg");
      const std::string written = stream ? StreamText(calib, text) : FileText(calib, text);
      TSizedCalibration read;
      const TCalFileResult result =
          stream ? LoadText(read, written, text) : LoadFileText(read, written, text);
      ASSERT_TRUE(result) << result.Message;
      EXPECT_EQ(read.CalibData().Caption, text);
      EXPECT_EQ(result.MapFName, text + ".jpg");
    }
  }
  // In files, Windows-1252 beyond Latin-1 too.
  TSizedCalibration calib;
  calib.SetCaption("5 € – “quoted”");
  TSizedCalibration read;
  ASSERT_TRUE(LoadFileText(read, FileText(calib, ""), ""));
  EXPECT_EQ(read.CalibData().Caption, "5 € – “quoted”");
}

TEST(CalibrationFiles, BlocksShareAnOpenFile) {
  TSizedCalibration a({100, 100});
  SmallExample(a, true);
  TSizedCalibration b;
  b.SetCaption("second");
  TMemoryStream bytes;
  {
    TTextFile out(bytes, tmRewrite);
    WriteCalDataToOpenXMLFile(a, out, true, "A");
    WriteCalDataToOpenXMLFile(b, out, false, "B");
    out.Close();
  }
  bytes.SetPosition(0);
  TTextFile in(bytes, tmRead);
  TSizedCalibration read({100, 100});
  ASSERT_TRUE(ReadCalDataFromOpenXMLFile(read, in, "A"));
  EXPECT_TRUE(read.CalibData() == a.CalibData());
  // Reading goes on behind the first block's end line: the lines are counted from there.
  const TCalFileResult second = ReadCalDataFromOpenXMLFile(read, in, "");
  ASSERT_TRUE(second);
  EXPECT_EQ(read.CalibData().Caption, "second");
  EXPECT_EQ(ReadCalDataFromOpenXMLFile(read, in, "").Status, TCalFileStatus::NoBlock);
}

TEST(CalibrationFiles, EveryPrefixLoadsOrFailsCleanly) {
  TSizedCalibration source({800, 600});
  Calibrate(source, cmParabolicIp, ModelData(cmParabolicIp, EquirectangularMap()));
  const std::string whole = FileText(source, "P");
  const size_t listEnd = whole.rfind("</calline>");
  for (size_t length = 0; length <= whole.size(); ++length) {
    TSizedCalibration calib({10, 10});
    SmallExample(calib, true);
    const TCalibData before = calib.CalibData();
    const TCalFileResult result = LoadText(calib, whole.substr(0, length), "p");
    // A truncated block gives what it holds, or the count error of a list cut short.
    EXPECT_TRUE(result || result.Status == TCalFileStatus::NoBlock ||
                result.Status == TCalFileStatus::CountMismatch)
        << length;
    if (length >= listEnd) {
      EXPECT_TRUE(result) << length;
    }
    if (!result) {
      EXPECT_TRUE(calib.CalibData() == before) << length;
    }
  }
}

TEST(CalibrationFiles, MissingAndUnwritableFiles) {
  TSizedCalibration calib({10, 10});
  SmallExample(calib, true);
  const TCalibData before = calib.CalibData();
  const std::string missing = TempPath("missing_dir/cal.xml");
  EXPECT_EQ(LoadCalDataFromXML(calib, missing, "").Status, TCalFileStatus::CannotOpen);
  EXPECT_TRUE(calib.CalibData() == before);
  try {
    SaveCalDataAsXML(calib, missing, "");
    ADD_FAILURE() << "nothing raised";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("cal.xml"), std::string::npos) << e.what();
  }
  // Saving over a file replaces it whole, and the file loads by name.
  const std::string path = TempPath("replaced.xml");
  SaveCalDataAsXML(calib, path, "old");
  SaveCalDataAsXML(calib, path, "new");
  EXPECT_EQ(LoadCalDataFromXML(calib, path, "old").Status, TCalFileStatus::NoBlock);
  EXPECT_TRUE(LoadCalDataFromXML(calib, path, "new"));
}

// Restores the C locale's numbers when a test ends.
struct TNumericLocale {
  ~TNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
  static bool Set(const char* Name) { return std::setlocale(LC_NUMERIC, Name) != nullptr; }
};

TEST(CalibrationFiles, LineValuesFollowTheLocaleAndReadUnderEither) {
  const char* locales[] = {"C", "es_ES.UTF-8"};
  const TNumericLocale restore;
  if (!TNumericLocale::Set("es_ES.UTF-8")) GTEST_SKIP() << "locale es_ES.UTF-8 is not installed";
  for (const char* writer : locales) {
    for (const char* reader : locales) {
      SCOPED_TRACE(std::string(writer) + " -> " + reader);
      TSizedCalibration calib({800, 600});
      Calibrate(calib, cmParabolicIp, ModelData(cmParabolicIp, EquirectangularMap()));
      ASSERT_TRUE(TNumericLocale::Set(writer));
      const std::string text = StreamText(calib, "");
      const bool comma = std::string(writer) != "C";
      EXPECT_NE(text.find(comma ? "value=\"47,25\"" : "value=\"47.25\""), std::string::npos);
      EXPECT_NE(text.find(comma ? "value=\"1,2345e-05\"" : "value=\"1.2345e-05\""),
                std::string::npos);
      ASSERT_TRUE(TNumericLocale::Set(reader));
      TSizedCalibration read({800, 600});
      ASSERT_TRUE(LoadText(read, text, ""));
      EXPECT_TRUE(read.CalibData().CalLines == calib.CalibData().CalLines);
    }
  }
}

}  // namespace

namespace {

// Growth of the process's peak resident memory while Action runs, bytes. Each test runs in a
// process of its own under ctest, and the text read is built before the first reading.
int64_t PeakGrowth(const std::function<void()>& Action) {
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  Action();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  return (int64_t{after.ru_maxrss} - before.ru_maxrss) * 1024;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

// Entries beyond the capacity are counted, never kept.
TEST(CalibrationFiles, SurplusEntriesCostNoMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory";
  std::string text = "<geomap sig=\"DURERodov\" id=\"a\">\n<calquads npoints=\"1\">\n";
  text.append(20'000'000, '[');
  for (size_t i = text.size() - 20'000'000; i < text.size(); i += 2) text[i + 1] = ']';
  text += "\n</calquads>\n</geomap>\n";
  TMemoryStream stream = StreamOf(text);
  std::string().swap(text);
  TSizedCalibration calib;
  TCalFileResult result;
  const int64_t growth = PeakGrowth([&] { result = LoadCalDataFromXML(calib, stream, ""); });
  EXPECT_EQ(result.Status, TCalFileStatus::CountMismatch);
  EXPECT_LT(growth, 60'000'000) << "20 MB of entries";
}

// A line is held about once however long it is: a 40 MB list line read from a file.
TEST(CalibrationFiles, ALongLineIsHeldAboutOnce) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory";
  const std::string path = TempPath("long.xml");
  const std::string entry = "[47.50000,16.50000,3,4] ";
  const int64_t count = 40'000'000 / static_cast<int64_t>(entry.size());
  {
    std::ofstream out(path, std::ios::binary);
    out << "<geomap sig=\"DURERodov\" id=\"a\">\r\n<calquads npoints=\"" << count << "\">\r\n";
    for (int64_t i = 0; i < count; ++i) out << entry;
    out << "\r\n</calquads>\r\n</geomap>\r\n";
  }
  TSizedCalibration calib;
  TCalFileResult result;
  const int64_t growth = PeakGrowth([&] { result = LoadCalDataFromXML(calib, path, ""); });
  ASSERT_TRUE(result) << result.Message;
  EXPECT_EQ(calib.CalibData().NumCalQuads, kMaxCalQuads);
  EXPECT_LT(growth, 100'000'000) << "a line of 40 MB";
  std::filesystem::remove(path);
}
