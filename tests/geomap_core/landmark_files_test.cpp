// Landmark files: the exact lines written, round trips of every field, the reader's forms of the
// values, several blocks per file, problems with their lines, and saving to and loading from disk.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "KVL_geomap_files_landmarks.h"
#include "KVL_streams.h"
#include "raises.h"

namespace {

TDateTime Date(const std::string& Text) {
  int32_t pos = 1;
  bool failed = false;
  const TDateTime value = ScanDateTime(Text, pos, "yyyymmddHHMMSS", 0, failed);
  EXPECT_FALSE(failed) << Text;
  return value;
}

// A landmark that sets every attribute of a landmark line, each to a value that shows its form.
TLandMark Example() {
  TLandMark lm;
  lm.Latitude = 47.25;
  lm.Longitude = 8.5;
  lm.Altitude = 400;
  lm.ClassFlag = 3;
  lm.Tag = -7;
  lm.SymbolProps = {lmArrowTo, 7, 0x00FF0000, 0x00FFFFFF, true, 45, 10};
  lm.Identifier = std::string("Town");
  lm.Time = Date("20240229133005");
  TLMTextProperties& c = lm.Caption;
  c.Text = std::string("A \"b\" & <c>");
  c.Size = 8;
  c.FontName = "Arial";
  c.FontStyles = fstItalic | fstStrikeOut;
  c.FGColor = 0;
  c.BGColor = 0x00FFFFFF;
  c.Transparent = false;
  c.dx = -3;
  c.dy = 8;
  c.HAlignment = taCenter;
  c.VAlignment = vaBottom;
  return lm;
}

const std::string kExampleLine =
    "<landmark lat=\"47.25\" long=\"8.5\" alti=\"400\" class=\"3\" usertag=\"-7\" "
    "colorfg=\"00FF0000\" colorbg=\"00FFFFFF\" size=\"7\" transp=\"true\" dir=\"45\" leng=\"10\" "
    "element=\"arrowto\" id=\"Town\" date=\"20240229133005\" "
    "captext=\"A &quot;b&quot; &amp; &lt;c&gt;\" capsize=\"8\" capfnm=\"Arial\" "
    "capfgcol=\"00000000\" capbgcol=\"00FFFFFF\" captransp=\"false\" capdir=\"0\" capdx=\"-3\" "
    "capdy=\"8\" caphal=\"2\" capval=\"2\" capfst=\"0101\"/>";

void Fill(TLandMarkStore& Store, const std::vector<TLandMark>& LandMarks) {
  Store.ClearForReading();
  for (TLandMark lm : LandMarks) Store.AppendReadLandMark(std::move(lm));
}

std::vector<TLandMark> Entries(const TLandMarkStore& Store) {
  return {Store.Entries().begin(), Store.Entries().end()};
}

std::string Written(const TLandMarkStore& Store, bool Declaration, const std::string& Id) {
  TMemoryStream out;
  TTextFile file(out, tmRewrite);
  WriteLandMarksToOpenXMLFile(Store, file, Declaration, Id);
  file.Close();
  return {out.Bytes().begin(), out.Bytes().end()};
}

TLandMarkReadResult Read(TLandMarkStore& Store, const std::string& Bytes, const std::string& Id) {
  TMemoryStream in(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  TTextFile file(in, tmRead);
  return ReadLandMarksFromOpenXMLFile(Store, file, Id);
}

// A block around the given element lines, with LF line ends.
std::string Block(const std::string& Id, const std::vector<std::string>& Lines) {
  std::string text = "<gmlandmarks sig=\"DURERodov\" vers=\"1.0\" id=\"" + Id + "\">\n";
  for (const std::string& line : Lines) text += line + "\n";
  return text + "</gmlandmarks>\n";
}

// The one landmark that an element line gives.
TLandMark ReadOne(const std::string& Line) {
  TLandMarkStore store;
  const TLandMarkReadResult result = Read(store, Block("x", {Line}), "");
  EXPECT_EQ(result.Status, lrOk) << Line;
  EXPECT_EQ(store.NumLandMarks(), 1) << Line;
  return store.NumLandMarks() == 1 ? store.LandMark(1) : TLandMark{};
}

// Landmarks that vary every field, times and texts included.
std::vector<TLandMark> Varied(int Count) {
  const std::vector<std::string> texts = {
      "", "Zürich € 5", "\"quoted\"", "a & b &amp; c", "<tag/> >", "tab\there\r\nline", "x"};
  const std::vector<double> numbers = {0.1 + 0.2, -1e-300, 1.5e300, 47.123456789012345, -0.0,
                                       123456789.0, 5e-324};
  std::vector<TLandMark> list;
  for (int i = 0; i < Count; ++i) {
    TLandMark lm;
    lm.Latitude = numbers[i % numbers.size()] + i;
    lm.Longitude = -numbers[(i + 1) % numbers.size()] / 3;
    lm.Altitude = numbers[(i + 2) % numbers.size()];
    lm.ClassFlag = static_cast<uint8_t>(i * 37);
    lm.Tag = i * -123457;
    lm.SymbolProps = {static_cast<TLandMarkElement>(i % 8), i,
                      static_cast<TColor>(0xFEDCBA98u + i), static_cast<TColor>(i),
                      i % 2 == 0, -i, 2 * i};
    lm.Identifier = texts[i % texts.size()] + std::to_string(i);
    lm.Time = Date(std::to_string(1900 + i % 8000) + "0131235959");
    TLMTextProperties& c = lm.Caption;
    c.Text = texts[(i + 3) % texts.size()];
    c.Size = 100 - i;
    c.FontName = texts[(i + 1) % texts.size()];
    c.FontStyles = static_cast<uint8_t>(i % 16);
    c.FGColor = static_cast<TColor>(0xFFFFFFFFu - i);
    c.BGColor = 0x00123456;
    c.Transparent = i % 3 == 0;
    c.Direction = 360 - i;
    c.dx = -i;
    c.dy = i;
    c.HAlignment = static_cast<TAlignment>(i % 3);
    c.VAlignment = static_cast<TVerticalAlignment>((i + 1) % 3);
    list.push_back(lm);
  }
  return list;
}

TEST(LandMarkFiles, WritesTheExampleLines) {
  TLandMarkStore store;
  Fill(store, {Example()});
  const std::string body = "\r\n<!-- TGeoMap Landmarks / KVL Component Suite -->\r\n"
                           "<gmlandmarks sig=\"DURERodov\" vers=\"1.0\" id=\"Town\">\r\n" +
                           kExampleLine + "\r\n</gmlandmarks>\r\n";
  EXPECT_EQ(Written(store, false, "Town"), body);
  EXPECT_EQ(Written(store, true, "Town"), "<?xml version=\"1.0\"?>\r\n" + body);
}

TEST(LandMarkFiles, WriteReadWriteGivesTheSameLandmarksAndBytes) {
  for (const int count : {0, 1, 7, 50}) {
    TLandMarkStore store;
    Fill(store, Varied(count));
    const std::string first = Written(store, true, "Round");
    TLandMarkStore again;
    const TLandMarkReadResult result = Read(again, first, "round");
    EXPECT_EQ(result.Status, lrOk);
    EXPECT_EQ(result.LandMarksRead, count);
    EXPECT_EQ(Entries(again), Entries(store)) << count;
    EXPECT_EQ(Written(again, true, "Round"), first) << count;
  }
}

TEST(LandMarkFiles, AListWritesTheLineEachLandmarkWritesAlone) {
  // Enough landmarks for the lines to pass through several write buffers.
  const std::vector<TLandMark> list = Varied(700);
  std::string lines;
  for (const TLandMark& lm : list) {
    TLandMarkStore one;
    Fill(one, {lm});
    const std::string alone = Written(one, false, "l");
    const size_t start = alone.find("<landmark");
    lines += alone.substr(start, alone.find("</gmlandmarks>") - start);
  }
  TLandMarkStore store;
  Fill(store, list);
  const std::string all = Written(store, false, "l");
  EXPECT_GT(all.size(), 4u * 64 * 1024);
  const size_t start = all.find("<landmark");
  EXPECT_EQ(all.substr(start, all.find("</gmlandmarks>") - start), lines);
}

TEST(LandMarkFiles, TextsRoundTripAndStayInsideTheirQuotes) {
  const std::vector<std::string> texts = {"He said \"hi\"", "R&D <b>", "&amp; &lt; &#65;",
                                          "ÄÖÜ äöü ß €", "\x01 \t \n", "&", "\"", ">/>"};
  for (const std::string& text : texts) {
    TLandMark lm = Example();
    lm.Caption.Text = text;
    lm.Identifier = text;
    lm.Caption.FontName = text;
    TLandMarkStore store;
    Fill(store, {lm});
    const std::string bytes = Written(store, false, "t");
    const std::string line = bytes.substr(bytes.find("<landmark"));
    EXPECT_EQ(line.find('\n'), line.find("/>") + 3) << text;  // one line per landmark
    TLandMarkStore again;
    Read(again, bytes, "t");
    ASSERT_EQ(again.NumLandMarks(), 1) << text;
    EXPECT_EQ(again.LandMark(1), lm) << text;
    EXPECT_EQ(again.LandMark(1).Caption.Text.ToString(), text);
  }
  // Font names are free texts: characters beyond Windows-1252 come back too.
  TLandMark lm = Example();
  lm.Caption.FontName = "Ω 漢字 😀 \xC2\x81";
  TLandMarkStore store;
  Fill(store, {lm});
  TLandMarkStore again;
  Read(again, Written(store, false, "f"), "f");
  ASSERT_EQ(again.NumLandMarks(), 1);
  EXPECT_EQ(again.LandMark(1).Caption.FontName, lm.Caption.FontName);
}

TEST(LandMarkFiles, ReadsEveryFormOfTheValues) {
  struct TCase {
    std::string Attributes;
    std::function<bool(const TLandMark&)> Holds;
  };
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  const std::string ninety(90, 'x');
  const std::vector<TCase> cases = {
      {"lat=\"47,25\" long=\"-8.5E1\"",
       [](const TLandMark& l) { return l.Latitude == 47.25 && l.Longitude == -85; }},
      {"lat=\"1\" long=\"2\"",
       [](const TLandMark& l) {
         return l.ClassFlag == 0 && l.Tag == 0 && l.SymbolProps.Size == 0 &&
                l.SymbolProps.Kind == lmCross && l.Caption.Text.Length == 0 &&
                l.Identifier.Length == 0 && l.Caption.FontName.empty() && l.Time == 0 &&
                !l.SymbolProps.Transparent && l.Caption.FontStyles == 0;
       }},
      {"element=\"Spade\"", [](const TLandMark& l) { return l.SymbolProps.Kind == lmSpade; }},
      {"ELEMENT=\"CROSSBOX\"", [](const TLandMark& l) { return l.SymbolProps.Kind == lmCrossBox; }},
      {"element=\"star\" size=\"9\"",
       [](const TLandMark& l) { return l.SymbolProps.Kind == lmCross && l.SymbolProps.Size == 9; }},
      {"capfst=\"0101\"",
       [](const TLandMark& l) { return l.Caption.FontStyles == (fstItalic | fstStrikeOut); }},
      {"capfst=\"1\"", [](const TLandMark& l) { return l.Caption.FontStyles == fstBold; }},
      {"capfst=\"0011x1\"",
       [](const TLandMark& l) { return l.Caption.FontStyles == (fstUnderline | fstStrikeOut); }},
      {"transp=\"TRUE\" captransp=\"True\"",
       [](const TLandMark& l) { return l.SymbolProps.Transparent && l.Caption.Transparent; }},
      {"transp=\"no\" captransp=\"untrue\"",
       [](const TLandMark& l) { return !l.SymbolProps.Transparent && l.Caption.Transparent; }},
      {"class=\"300\" caphal=\"258\" capval=\"-255\"",
       [](const TLandMark& l) {
         return l.ClassFlag == 44 && l.Caption.HAlignment == 2 && l.Caption.VAlignment == 1;
       }},
      {"colorfg=\"$ff\" colorbg=\"0xFF00\" capfgcol=\"#12\" capbgcol=\"FFFFFFFF\"",
       [](const TLandMark& l) {
         return l.SymbolProps.FGColor == 0xFF && l.SymbolProps.BGColor == 0xFF00 &&
                l.Caption.FGColor == 0x12 && l.Caption.BGColor == 0xFFFFFFFF;
       }},
      {"id=\"" + twenty + "\"",
       [&](const TLandMark& l) { return l.Identifier.ToString() == twenty.substr(0, 15); }},
      {"captext=\"" + ninety + "\"",
       [&](const TLandMark& l) { return l.Caption.Text.ToString() == ninety.substr(0, 80); }},
      // The file's bytes are Windows-1252 (0x80 is the euro sign), each one character; references
      // are decoded before the cut.
      {"id=\"" + std::string(8, '\x80') + "&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;\"",
       [](const TLandMark& l) { return l.Identifier.ToString() == "€€€€€€€€&&&&&&&"; }},
      // Files written before: a lone "&" and unknown references read as they are.
      {"captext=\"AT&T &nbsp; &#xD800; &#1234567890; &#; &amp\"",
       [](const TLandMark& l) {
         return l.Caption.Text.ToString() == "AT&T &nbsp; &#xD800; &#1234567890; &#; &amp";
       }},
      {"captext=\"&#x41;&#66;&apos;\" capfnm=\"A&quot;B\"",
       [](const TLandMark& l) {
         return l.Caption.Text.ToString() == "AB'" && l.Caption.FontName == "A\"B";
       }},
      {"date=\"20240229133005\" usertag=\"-2147483648\"",
       [](const TLandMark& l) {
         return l.Time == Date("20240229133005") && l.Tag == INT32_MIN;
       }},
      {"date=\"20230229133005\"", [](const TLandMark& l) { return l.Time == 0; }},
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(c.Holds(ReadOne("<landmark " + c.Attributes + "/>"))) << c.Attributes;
  }
  // The start-tag form reads the same as the empty element.
  EXPECT_EQ(ReadOne("<landmark lat=\"3\" id=\"s\"></landmark>"),
            ReadOne("<landmark lat=\"3\" id=\"s\"/>"));
}

TEST(LandMarkFiles, PicksItsBlockAmongOthers) {
  const std::string calibration =
      "<?xml version=\"1.0\"?>\n\n<!-- calibration -->\n"
      "<geomap sig=\"DURERodov\" vers=\"1.0\" id=\"A\" model=\"equirect\">\n"
      "<landmark lat=\"99\"/>\n<resolution>1.0</resolution>\n</geomap>\n";
  const std::string file = calibration +
                           Block("A", {"<landmark lat=\"1\"/>", "<landmark lat=\"2\"/>"}) +
                           Block("B", {"<landmark lat=\"3\"/>"});
  struct TCase {
    std::string Id;
    TLandMarkReadStatus Status;
    std::vector<double> Latitudes;
  };
  const std::vector<TCase> cases = {{"a", lrOk, {1, 2}},
                                    {"", lrOk, {1, 2}},
                                    {"B", lrOk, {3}},
                                    {"C", lrNoBlock, std::vector<double>(50, 5.0)}};
  for (const TCase& c : cases) {
    TLandMarkStore store;
    for (int i = 0; i < 50; ++i) store.AddLandMark(5, 0, 0);
    store.SetHighLightLandMark(40);
    int notices = 0;
    store.OnChanged = [&] { ++notices; };
    store.OnLandMarkAction = [&](TGeoMap*, bool&, TLandMarkAction, const TLandMark&) {
      ++notices;
    };
    const TLandMarkReadResult result = Read(store, file, c.Id);
    EXPECT_EQ(result.Status, c.Status) << c.Id;
    EXPECT_EQ(result.Found(), c.Status == lrOk);
    std::vector<double> latitudes;
    for (const TLandMark& lm : store.Entries()) latitudes.push_back(lm.Latitude);
    EXPECT_EQ(latitudes, c.Latitudes) << c.Id;
    EXPECT_EQ(store.HighLightLandMark(), 40);
    EXPECT_EQ(notices, 0);
  }
}

TEST(LandMarkFiles, ReportsTheLineOfTheFirstProblem) {
  struct TCase {
    std::string Text;
    TLandMarkReadStatus Status;
    int64_t Line;
    int32_t Read;
  };
  const std::string start = "\n<!-- c -->\n<gmlandmarks sig=\"durerodov\" id=\"x\">\n";  // 3 lines
  const std::vector<TCase> cases = {
      {start + "<landmark lat=\"1\"/>\n</gmlandmarks>\n", lrOk, 0, 1},
      {start + "<calline a=\"1\">\n</calline>\n<landmark/>\n<landmark lat=\"1\"/>\n</gmlandmarks>",
       lrUnexpectedTag, 6, 0},
      {start + "<landmark lat=\"1\"/>\n\n<!-- inside -->\n<landmark lat=\"2\"/>\n</gmlandmarks>",
       lrUnexpectedTag, 6, 1},
      {start + "<landmark \nlat=\"1\"\nlong=\"2\"/>\n<landmark lat\"1\"/>\n</gmlandmarks>",
       lrBadAttributes, 7, 2},
      {start + "<landmark lat=\"1\"/>\n<landmark lat=\"2\"", lrUnexpectedEnd, 5, 1},
      {start + "<landmark lat=\"1\"/>\r\n  ", lrUnexpectedEnd, 5, 1},
      {start + "<landmark lat=\"1\">\n\n", lrUnexpectedEnd, 6, 1},
      {"<gmlandmarks sig=\"durerodov\" id=\"y\">\n</gmlandmarks>\n", lrNoBlock, 0, 0},
  };
  for (const TCase& c : cases) {
    TLandMarkStore store;
    const TLandMarkReadResult result = Read(store, c.Text, "x");
    EXPECT_EQ(result.Status, c.Status) << c.Text;
    EXPECT_EQ(result.Line, c.Line) << c.Text;
    EXPECT_EQ(result.LandMarksRead, c.Read) << c.Text;
    EXPECT_EQ(store.NumLandMarks(), c.Read) << c.Text;
    EXPECT_NE(std::string(result.Description()), "unknown status");
  }
}

TEST(LandMarkFiles, ReadsLfFilesAsCrLfFiles) {
  TLandMarkStore store;
  Fill(store, Varied(9));
  std::string crlf = Written(store, true, "L");
  std::string lf;
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) lf += crlf[i];
  }
  ASSERT_LT(lf.size(), crlf.size());
  for (const std::string& text : {crlf, lf}) {
    TLandMarkStore again;
    EXPECT_EQ(Read(again, text, "L").Status, lrOk);
    EXPECT_EQ(Entries(again), Entries(store));
  }
}

TEST(LandMarkFiles, EveryPrefixLoadsOrFailsCleanly) {
  TLandMarkStore store;
  Fill(store, Varied(3));
  const std::string full = Written(store, true, "P");
  const size_t endTag = full.find("</gmlandmarks>");
  for (size_t n = 0; n <= full.size(); ++n) {
    TLandMarkStore part;
    part.AddLandMark(-1, -1, -1);
    const TLandMarkReadResult result = Read(part, full.substr(0, n), "P");
    const std::vector<TLandMark> read = Entries(part);
    if (!result.Found()) {
      EXPECT_EQ(part.NumLandMarks(), 1) << n;
      continue;
    }
    EXPECT_EQ(result.Status == lrOk, n >= endTag + 14) << n;
    ASSERT_LE(read.size(), 3u) << n;
    EXPECT_EQ(read, std::vector<TLandMark>(store.Entries().begin(),
                                           store.Entries().begin() + read.size()))
        << n;
  }
}

TEST(LandMarkFiles, NumbersIgnoreADecimalCommaLocale) {
  TLandMarkStore store;
  Fill(store, Varied(7));
  const std::string inC = Written(store, false, "N");
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "es_ES.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale es_ES.UTF-8 is not installed";
  }
  const std::string inSpanish = Written(store, false, "N");
  TLandMarkStore again;
  const TLandMarkReadResult result = Read(again, inC, "N");
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(inSpanish, inC);
  EXPECT_EQ(result.Status, lrOk);
  EXPECT_EQ(Entries(again), Entries(store));
}

TEST(LandMarkFiles, GrowsTheStorageByBlocksWhileReading) {
  std::vector<std::string> lines(1001, "<landmark lat=\"1\"/>");
  TLandMarkStore store;
  EXPECT_EQ(Read(store, Block("g", lines), "g").Status, lrOk);
  EXPECT_EQ(store.NumLandMarks(), 1001);
  EXPECT_EQ(store.Capacity(), 2000);
  EXPECT_EQ(Read(store, Block("g", {}), "g").Status, lrOk);
  EXPECT_EQ(store.NumLandMarks(), 0);
  EXPECT_EQ(store.Capacity(), 1000);
}

// Reads into one store: long (more than 4 MiB of entries), short, long again; each read gives
// exactly the landmarks of its block, whatever memory the read before left.
TEST(LandMarkFiles, LongAndShortListsReadOneAfterTheOther) {
  const auto lines = [](int Count) {
    std::vector<std::string> list;
    for (int i = 0; i < Count; ++i) {
      list.push_back("<landmark lat=\"" + std::to_string(i) + "\"/>");
    }
    return list;
  };
  TLandMarkStore store;
  for (const int count : {20000, 3, 20000, 0, 1001}) {
    ASSERT_EQ(Read(store, Block("r", lines(count)), "r").Status, lrOk) << count;
    ASSERT_EQ(store.NumLandMarks(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(store.Entries()[i].Latitude, i) << count;
    EXPECT_EQ(store.Capacity(), count <= 1000 ? 1000 : (count + 999) / 1000 * 1000) << count;
  }
}

class LandMarkFilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("velmo_lmfiles_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  static std::string Bytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path FDir;
};

TEST_F(LandMarkFilesOnDisk, SavesAndLoads) {
  TLandMarkStore store;
  Fill(store, Varied(12));
  const std::string path = (FDir / "marks.xml").string();
  SaveLandmarks(store, path, "Disk");
  EXPECT_EQ(Bytes(path), Written(store, true, "Disk"));
  SaveLandmarks(store, path, "Disk");  // replaces the file it wrote
  TLandMarkStore again;
  const TLandMarkReadResult result = LoadLandMarks(again, path, "disk");
  EXPECT_TRUE(result);
  EXPECT_EQ(Entries(again), Entries(store));

  const TLandMarkReadResult missing = LoadLandMarks(again, (FDir / "none.xml").string(), "");
  EXPECT_EQ(missing.Status, lrNoBlock);
  EXPECT_EQ(again.NumLandMarks(), 12);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);
}

TEST_F(LandMarkFilesOnDisk, AFailedSaveNamesTheFileAndKeepsTheOldOne) {
  TLandMarkStore store;
  Fill(store, Varied(2));
  const std::string missingDir = (FDir / "no" / "marks.xml").string();
  std::string message;
  try {
    SaveLandmarks(store, missingDir, "x");
  } catch (const EFileError& e) {
    message = e.what();
  }
  EXPECT_EQ(message.rfind("cannot save landmarks to \"" + missingDir + "\": cannot ", 0), 0u)
      << message;
  // The temporary name is short whatever the target's: a name at the system's limit is
  // replaced, a longer one fails and leaves nothing behind.
  const std::string old = (FDir / std::string(255, 'm')).string();
  std::ofstream(old, std::ios::binary) << "old";
  SaveLandmarks(store, old, "x");
  EXPECT_NE(Bytes(old).find("<gmlandmarks"), std::string::npos);
  EXPECT_THROW(SaveLandmarks(store, (FDir / std::string(256, 'm')).string(), "x"), EFileError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);
}

}  // namespace
