// Landmarks as GPX waypoints and GeoJSON features: every field through our own files, texts with
// quotes, ampersands and non-ASCII letters, files of other programs, and bad files with the line
// or member at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KVL_bytestream.h"

#include "KVL_geomap_interchange_geojson.h"
#include "KVL_geomap_interchange_gpx.h"

namespace {

TDateTime Date(const std::string& Text) {
  int32_t pos = 1;
  bool failed = false;
  const TDateTime value = ScanDateTime(Text, pos, "yyyymmddHHMMSS", 0, failed);
  EXPECT_FALSE(failed) << Text;
  return value;
}

// Landmarks that use every field, with the texts that XML and JSON must escape.
std::vector<TLandMark> RichLandMarks() {
  TLandMark a;
  a.Latitude = 47.25;
  a.Longitude = 8.123456789012345;
  a.Altitude = 400.5;
  a.ClassFlag = 255;
  a.Tag = -2147483647 - 1;
  a.SymbolProps = {lmArrowTo, 7, 0x00FF0000, 0xFF00000F, true, -45, 10};
  a.Identifier = std::string("Forêt \"A\" & <b>");  // cut to 15 characters
  a.Time = Date("20240229133005");
  a.Caption.Text = std::string("Zürich's \"Café\" & <Bäckerei> €5");
  a.Caption.Size = 8;
  a.Caption.FontName = "DejaVu Sans";
  a.Caption.FontStyles = fstItalic | fstStrikeOut;
  a.Caption.FGColor = 0x00123456;
  a.Caption.BGColor = 0x00FFFFFF;
  a.Caption.Transparent = true;
  a.Caption.Direction = 90;
  a.Caption.dx = -3;
  a.Caption.dy = 8;
  a.Caption.HAlignment = taCenter;
  a.Caption.VAlignment = vaBottom;
  TLandMark b;  // the far corner of the world, no time, no texts, the symbol without a name
  b.Latitude = -90;
  b.Longitude = 180;
  b.Altitude = -1e-300;
  b.SymbolProps.Kind = lmUserDef;
  TLandMark c;
  c.Latitude = 0.1;
  c.Longitude = -179.99999999999997;
  c.Time = Date("00010101000000");
  c.SymbolProps.Kind = static_cast<TLandMarkElement>(200);
  return {a, b, c};
}

// Landmarks whose texts need every escape of both formats: markup, quotes, backslashes, control
// characters, a character outside Windows-1252 and a font name that is not UTF-8.
std::vector<TLandMark> HostileLandMarks() {
  std::vector<TLandMark> landmarks = RichLandMarks();
  TLandMark d;
  d.Latitude = -0.0;
  d.Longitude = 1e-7;
  d.Altitude = 123456789.125;
  d.Identifier = std::string("\x01\t\r\n]]>&#\\\"'");
  d.Caption.Text = std::string("<![CDATA[x]]> &amp; \x7f \\u0041 \xe2\x82\xac \xe2\x98\x83");
  d.Caption.FontName = "bad \xc3( \xff \x1f\t end";
  d.SymbolProps.FGColor = 0xFF000000u;
  landmarks.push_back(d);
  return landmarks;
}

void Fill(TLandMarkStore& Store, const std::vector<TLandMark>& LandMarks) {
  std::vector<TLandMark> copy = LandMarks;
  Store.ClearForReading();
  for (TLandMark& m : copy) Store.AppendReadLandMark(std::move(m));
}

struct Format {
  const char* name;
  TInterchangeResult (*write)(const TLandMarkStore&, std::string&);
  TInterchangeResult (*read)(std::string_view, TLandMarkStore&);
  TInterchangeResult (*writeStream)(const TLandMarkStore&, TInterchangeOutput&);
  TInterchangeResult (*readStream)(TInterchangeInput&, TLandMarkStore&);
  const char* fixture;  // what the writers made of HostileLandMarks when they built a tree
  const char* empty;    // and of no landmarks
};
const Format kFormats[] = {
    {"GPX", FormatGpx, ReadGpx, WriteGpx, ReadGpx, "hostile.gpx",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"Velmo\" "
     "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:velmo=\"urn:velmo:landmark:1\" />\n"},
    {"GeoJSON", FormatGeoJson, ReadGeoJson, WriteGeoJson, ReadGeoJson, "hostile.geojson",
     "{\n \"type\": \"FeatureCollection\",\n \"features\": []\n}\n"}};

std::string Fixture(const std::string& Name) {
  std::ifstream file(std::string(VELMO_INTERCHANGE_DATA) + "/" + Name, std::ios::binary);
  EXPECT_TRUE(file) << Name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads Text through a stream in blocks of BlockSize bytes.
TInterchangeResult ReadInBlocks(const Format& F, const std::string& Text, std::size_t BlockSize,
                                TLandMarkStore& Store) {
  TMemoryStream stream;
  stream.Write(Text.data(), Text.size());
  stream.SetPosition(0);
  TInterchangeInput input(stream, BlockSize);
  return F.readStream(input, Store);
}

// The writers write their text directly, byte for byte as the document trees they once built
// wrote it, into a string or a stream alike; the readers take it back in blocks of any size.
TEST(LandMarkInterchangeTest, WritersKeepTheirBytesAndReadersTakeAnyBlocks) {
  TLandMarkStore store;
  Fill(store, HostileLandMarks());
  for (const Format& f : kFormats) {
    std::string text;
    ASSERT_TRUE(f.write(store, text)) << f.name;
    EXPECT_EQ(text, Fixture(f.fixture)) << f.name;
    TMemoryStream stream;
    TInterchangeOutput out(stream);
    ASSERT_TRUE(f.writeStream(store, out));
    out.Flush();
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), text) << f.name;
    std::string empty;
    ASSERT_TRUE(f.write(TLandMarkStore(), empty));
    EXPECT_EQ(empty, f.empty) << f.name;

    TLandMarkStore whole;
    ASSERT_TRUE(f.read(text, whole)) << f.name;
    ASSERT_EQ(whole.NumLandMarks(), store.NumLandMarks()) << f.name;
    for (const std::size_t block : {1, 7, 4096}) {
      TLandMarkStore read;
      const TInterchangeResult result = ReadInBlocks(f, text, block, read);
      ASSERT_TRUE(result) << f.name << " " << block << ": " << result.Message;
      ASSERT_EQ(read.NumLandMarks(), store.NumLandMarks()) << f.name;
      for (int i = 1; i <= store.NumLandMarks(); ++i) {
        EXPECT_EQ(read.LandMark(i), whole.LandMark(i)) << f.name << " " << block << " #" << i;
      }
    }
  }
}

TEST(LandMarkInterchangeTest, OurFilesKeepEveryField) {
  for (const Format& f : kFormats) {
    TLandMarkStore store;
    Fill(store, RichLandMarks());
    std::string text;
    ASSERT_TRUE(f.write(store, text)) << f.name;
    // Colours in the web's order: 0x00FF0000 (0x00BBGGRR) is blue.
    EXPECT_NE(text.find("\"#0000ff\""), std::string::npos) << f.name;
    TLandMarkStore read;
    read.AddLandMark(1, 2, 3);
    const TInterchangeResult result = f.read(text, read);
    ASSERT_TRUE(result) << f.name << ": " << result.Message;
    ASSERT_EQ(read.NumLandMarks(), store.NumLandMarks()) << f.name;
    for (int i = 1; i <= store.NumLandMarks(); ++i) {
      EXPECT_EQ(read.LandMark(i), store.LandMark(i)) << f.name << " landmark " << i;
    }
    EXPECT_EQ(read.LandMark(1).Caption.Text.ToString(), "Zürich's \"Café\" & <Bäckerei> €5");
  }
}

// XML 1.0 has no place for most control characters, not even as references, and reads a carriage
// return in element text as a line feed; GeoJSON keeps them all.
TEST(LandMarkInterchangeTest, ControlCharactersAsEachFormatCanHoldThem) {
  TLandMarkStore store;
  store.AddLandMark(1, 2, 3,
                    "a\x01"
                    "b\rc\td",
                    8, 0);
  TLandMark withFont = store.LandMark(1);
  withFont.Caption.FontName = "x\x02y\r";
  Fill(store, {withFont});
  struct Case {
    const Format& format;
    const char* caption;
    const char* font;
  };
  for (const Case& k : {Case{kFormats[0], "a?b\nc\td", "x?y\r"}, Case{kFormats[1],
                                                                      "a\x01"
                                                                      "b\rc\td",
                                                                      "x\x02y\r"}}) {
    std::string text;
    ASSERT_TRUE(k.format.write(store, text));
    TLandMarkStore read;
    ASSERT_TRUE(k.format.read(text, read)) << k.format.name;
    EXPECT_EQ(read.LandMark(1).Caption.Text.ToString(), k.caption) << k.format.name;
    EXPECT_EQ(read.LandMark(1).Caption.FontName, k.font) << k.format.name;
  }
}

// What a format cannot hold is refused, not written approximately; the text stays as it was.
TEST(LandMarkInterchangeTest, PositionsOutsideTheGlobeAreRefused) {
  for (const Format& f : kFormats) {
    for (const double lat : {90.5, std::nan("")}) {
      std::vector<TLandMark> landmarks = RichLandMarks();
      landmarks[1].Latitude = lat;
      TLandMarkStore store;
      Fill(store, landmarks);
      std::string text = "unchanged";
      const TInterchangeResult result = f.write(store, text);
      EXPECT_FALSE(result) << f.name;
      EXPECT_NE(result.Message.find("landmark 2:"), std::string::npos) << result.Message;
      EXPECT_EQ(text, "unchanged");
    }
  }
}

// A file of another program: standard elements only, a time with fractional seconds and an
// offset, symbol and type names of its own, a route that is not a waypoint.
TEST(LandMarkInterchangeTest, ForeignGpxTakesTheRestFromTheDefault) {
  const std::string gpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="other" xmlns="http://www.topografix.com/GPX/1/1">
  <metadata><name>trip</name></metadata>
  <wpt lat="46.5" lon="7.25"><ele>1200.5</ele><time>2024-02-29T15:30:05.5+02:00</time>
    <name>Hütte</name><cmt>Only a comment</cmt><sym>Flag, Blue</sym><type>restaurant</type></wpt>
  <rte><rtept lat="1" lon="2"/></rte>
  <wpt lat="-1e-3" lon="0"/>
</gpx>)";
  TLandMarkStore store;
  TLandMark model = store.LandMarkDefault();
  model.SymbolProps.Kind = lmSpade;
  model.ClassFlag = 9;
  model.Time = 1234;
  store.SetLandMarkDefault(model);
  ASSERT_TRUE(ReadGpx(gpx, store));
  ASSERT_EQ(store.NumLandMarks(), 2);
  const TLandMark& hut = store.LandMark(1);
  EXPECT_EQ(hut.Latitude, 46.5);
  EXPECT_EQ(hut.Longitude, 7.25);
  EXPECT_EQ(hut.Altitude, 1200.5);
  EXPECT_NEAR(hut.Time, Date("20240229133005") + 0.5 / 86400, 1e-9);
  EXPECT_EQ(hut.Identifier.ToString(), "Hütte");
  EXPECT_EQ(hut.Caption.Text.ToString(), "Only a comment");
  EXPECT_EQ(hut.SymbolProps.Kind, lmSpade);
  EXPECT_EQ(hut.ClassFlag, 9);
  EXPECT_EQ(store.LandMark(2).Latitude, -1e-3);
  EXPECT_EQ(store.LandMark(2).Time, 0.0);
}

TEST(LandMarkInterchangeTest, ForeignGeoJsonPassesOverFeaturesThatAreNotPoints) {
  const std::string json = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 1]]},
     "properties": null},
    {"type": "Feature", "geometry": {"type": "Point", "coordinates": [-3.5, 40.25]},
     "properties": {"name": "Plaza", "amenity": "square", "class": 4}},
    {"type": "Feature", "geometry": null, "properties": {}}]})";
  TLandMarkStore store;
  const TInterchangeResult result = ReadGeoJson(json, store);
  ASSERT_TRUE(result) << result.Message;
  EXPECT_EQ(result.Skipped, 2);
  ASSERT_EQ(store.NumLandMarks(), 1);
  TLandMark expected = store.LandMarkDefault();
  expected.Latitude = 40.25;
  expected.Longitude = -3.5;
  expected.Altitude = 0;
  expected.Time = 0;
  expected.Identifier = std::string("Plaza");
  expected.ClassFlag = 4;
  EXPECT_EQ(store.LandMark(1), expected);

  TLandMarkStore single;
  ASSERT_TRUE(ReadGeoJson(R"({"type": "Feature", "properties": {"symbol": "Triangle"},
      "geometry": {"type": "Point", "coordinates": [1, 2, 3]}})",
                          single));
  ASSERT_EQ(single.NumLandMarks(), 1);
  EXPECT_EQ(single.LandMark(1).SymbolProps.Kind, lmTriangle);
  EXPECT_EQ(single.LandMark(1).Altitude, 3);
}

TEST(LandMarkInterchangeTest, BadFilesNameWhereAndLeaveTheStore) {
  struct Case {
    const Format& format;
    std::string text;
    int64_t line;
    const char* message;
  };
  const Format& gpx = kFormats[0];
  const Format& geojson = kFormats[1];
  const std::string head = "<gpx version=\"1.1\">\n";
  const Case cases[] = {
      {gpx, head + "<wpt lat=\"1\" lon=\"2\">\n<name>a &amp; b</nam></wpt></gpx>", 3,
       "not well-formed XML"},
      {gpx, head + "<wpt lat=\"1\" lon=\"2\"/>\n\n<wpt lat=\"91\" lon=\"2\"/></gpx>", 4,
       "wpt 2: lat and lon"},
      {gpx, head + "<wpt lon=\"2\"/></gpx>", 2, "wpt 1: lat and lon"},
      {gpx, head + "<wpt lat=\"1\" lon=\"2\"><ele>high</ele></wpt></gpx>", 2, "wpt 1: bad <ele>"},
      {gpx, head + "<wpt lat=\"1\" lon=\"2\"><time>yesterday</time></wpt></gpx>", 2, "bad <time>"},
      {gpx,
       head + "<wpt lat=\"1\" lon=\"2\">\n<extensions><velmo:landmark size=\"big\"/>"
              "</extensions></wpt></gpx>",
       2, "attribute size=\"big\" is not a whole number"},
      {gpx,
       head + "<wpt lat=\"1\" lon=\"2\"><extensions><x:landmark fgcolor=\"#12345\"/>"
              "</extensions></wpt></gpx>",
       2, "fgcolor=\"#12345\" is not a colour"},
      {gpx, "<kml/>", 0, "the root element is <kml>, not <gpx>"},
      {geojson, "{\"type\": \"FeatureCollection\",\n \"features\": [\n,]}", 3,
       "not well-formed JSON"},
      {geojson, "[1, 2]", 0, "expected a GeoJSON FeatureCollection or Feature"},
      {geojson, std::string(100'000, '['), 0, "nested deeper than 128 levels"},
      {geojson,
       R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 0]},
           "properties": {"a": )" + std::string(200, '[') + std::string(200, ']') + "}}",
       0, "nested deeper than 128 levels"},
      {geojson, R"({"type": "FeatureCollection", "features": {}})", 0, "features: expected"},
      {geojson, R"({"type": "FeatureCollection", "features": [{"type": "Point"}]})", 0,
       "features[0]: expected an object with \"type\": \"Feature\""},
      {geojson, R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [181, 0]}})", 0,
       "feature.geometry.coordinates: expected"},
      {geojson,
       R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 0]},
           "properties": {"class": 256}})",
       0, "feature.properties.class: expected a whole number"},
      {geojson,
       R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 0]},
           "properties": {"transparent": "yes"}})",
       0, "feature.properties.transparent: expected true or false"},
      {geojson,
       R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 0]},
           "properties": {"time": "2024-13-01T00:00:00Z"}})",
       0, "feature.properties.time: expected a time"},
  };
  for (const Case& k : cases) {
    TLandMarkStore store;
    store.AddLandMark(5, 6, 7);
    const TLandMark before = store.LandMark(1);
    const TInterchangeResult result = k.format.read(k.text, store);
    EXPECT_FALSE(result) << k.text;
    EXPECT_EQ(result.Line, k.line) << k.text;
    EXPECT_NE(result.Message.find(k.message), std::string::npos) << result.Message;
    const TInterchangeResult inBlocks = ReadInBlocks(k.format, k.text, 1, store);
    EXPECT_EQ(inBlocks.Message, result.Message) << k.text;
    ASSERT_EQ(store.NumLandMarks(), 1);
    EXPECT_EQ(store.LandMark(1), before);
  }
}

}  // namespace
