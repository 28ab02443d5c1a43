#include "KVL_geomap_files_calibration.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "KVL_geoellipsoids.h"
#include "KVL_kvlbase.h"
#include "KVL_streams.h"
#include "KVL_stringl.h"
#include "KVL_xmlescape.h"

namespace {

constexpr std::string_view kRoot = "geomap";
constexpr std::string_view kComment = "TGeoMap Calibration / KVL Component Suite";
constexpr int32_t kNoUTMZone = -1;  // the zone ClearCalibData leaves

// ---- texts -------------------------------------------------------------------------------------

// The C library's general conversion in the current locale: the line value is the one number of
// the format that follows the user's decimal mark.
std::string FormatLineValue(double Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", Value);
  return buffer;
}

std::string Coordinate(double Value) { return FormatFixedWidth(1, 5, Value); }

// ---- writing -----------------------------------------------------------------------------------

std::vector<std::string> BlockLines(const TGeoCalibration& Calib, const std::string& DataID,
                                    bool StreamForm) {
  const TCalibData& d = Calib.CalibData();
  std::vector<std::string> lines;
  lines.emplace_back(StreamForm ? std::string(kXmlDeclaration) : std::string());
  lines.emplace_back();
  lines.push_back("<!-- " + std::string(kComment) + " -->");
  lines.push_back("<geomap sig=\"" + std::string(kXmlSignature) + "\" vers=\"" +
                  std::string(kXmlVersion) + "\" id=\"" + XmlEscaped(DataID) + "\" model=\"" +
                  CalibModelName(Calib.CalibModel()) + "\" map=\"" + XmlEscaped(d.MapFName) +
                  "\" caption=\"" + XmlEscaped(d.Caption) + "\">");
  lines.emplace_back("<corners>");
  std::string corners;
  for (const TCorners c : {gcoTopLeft, gcoBottomLeft, gcoBottomRight, gcoTopRight}) {
    corners += "[" + Coordinate(d.Corners[c].Latit) + "," + Coordinate(d.Corners[c].Longit) + "] ";
  }
  lines.push_back(corners);
  lines.emplace_back("</corners>");
  if (StreamForm || d.Resolution > 0.0) {
    lines.push_back("<resolution>" + FormatFixedWidth(1, 3, d.Resolution) + "</resolution>");
  }
  if (!StreamForm) {
    if (d.UTMZone >= 1 && d.UTMZone <= kUTMZoneCount) {
      lines.push_back("<utmzone>" + std::to_string(d.UTMZone) + "</utmzone>");
      lines.push_back("<utmsouth>" + BoolToText(d.UTMSouth, 0) + "</utmsouth>");
    }
    const size_t e = d.Ellipsoid < kEllipsoidCount ? d.Ellipsoid : gelWGS84;
    lines.push_back("<ellipsoid>" + std::string(EllipsoidIdent[e]) + "</ellipsoid>");
  }
  const int32_t numLines = std::clamp(d.NumCalLines, 0, kMaxCalLines);
  for (int i = 1; i <= numLines; ++i) {
    const TCalibLine& line = d.CalLines[i];
    const int32_t n = std::clamp(line.NumPoints, 0, kMaxCalLinePoints);
    lines.push_back(std::string("<calline type=\"") +
                    (line.LineType == gtlParallel ? "parallel" : "meridian") + "\" value=\"" +
                    FormatLineValue(line.LineValue) + "\" npoints=\"" + std::to_string(n) + "\">");
    std::string points;
    for (int k = 1; k <= n; ++k) {
      points += "[" + std::to_string(line.CalPoints[k].X) + "," +
                std::to_string(line.CalPoints[k].Y) + "] ";
    }
    lines.push_back(points);
    lines.emplace_back("</calline>");
  }
  const int32_t numQuads = std::clamp(d.NumCalQuads, 0, kMaxCalQuads);
  if (StreamForm || numQuads > 0) {
    lines.push_back("<calquads npoints=\"" + std::to_string(numQuads) + "\">");
    std::string quads;
    for (int k = 1; k <= numQuads; ++k) {
      const TCalQuad& q = d.CalQuads[k];
      quads += "[" + Coordinate(q.Latitude) + "," + Coordinate(q.Longitude) + "," +
               std::to_string(q.MapX) + "," + std::to_string(q.MapY) + "] ";
    }
    lines.push_back(quads);
    lines.emplace_back("</calquads>");
  }
  lines.emplace_back("</geomap>");
  return lines;
}

// ---- reading -----------------------------------------------------------------------------------

using TLineSource = std::function<bool(std::string&)>;  // false at the end of the input

struct TFailure {
  TCalFileStatus Status;
  int32_t Line;
  std::string Reason;
};

// The ">" that ends the tag opened at Open, within its line: the first one outside double quotes,
// or, when the quotes on the line do not pair up, the first one. npos when the line has none.
size_t TagEnd(std::string_view Text, size_t Open) {
  const size_t lineEnd = std::min(Text.find('\n', Open), Text.size());
  bool quoted = false;
  for (size_t at = Open + 1; at < lineEnd; ++at) {
    if (Text[at] == '"') quoted = !quoted;
    else if (Text[at] == '>' && !quoted) return at;
  }
  const size_t first = Text.find('>', Open + 1);
  return first < lineEnd ? first : std::string_view::npos;
}

// The attribute text of the start tag "<geomap ...>" in a start line.
std::string StartTagAttributes(const std::string& Line) {
  const size_t at = FindIgnoringCase(Line, "<geomap");
  if (at == std::string::npos) return {};
  const size_t from = at + 1 + kRoot.size();
  const size_t end = TagEnd(Line, at);
  return TrimBlanks(Line.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

// Calls Take with each entry "[...]" of a list text, in order, without its brackets.
template <typename F>
void ForEachEntry(std::string_view Text, F&& Take) {
  size_t from = 0;
  while (true) {
    const size_t open = Text.find('[', from);
    const size_t close = Text.find(']', from);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) break;
    Take(Text.substr(open + 1, close - open - 1));
    from = close + 1;
  }
}

// 1-based position just behind the first comma of Text; behind the text when there is none.
int32_t AfterComma(const std::string& Text) {
  const size_t comma = Text.find(',');
  return static_cast<int32_t>(comma == std::string::npos ? Text.size() + 1 : comma + 2);
}

// Reads the block's elements from the lines after its start line. Only the element being read is
// held, and each line once: a block costs about its longest element, however long the block.
// ReadXmlElement reads otherwise: a tag ends at its first ">" even between quotes, a "<" without
// a ">" on its line reads on into the next lines, a comment opens an element that runs to the
// end of the input, and no line is counted; hence a reader of its own.
class TBlockReader {
 public:
  TBlockReader(const TLineSource& Next, int32_t LineNo, TCalibData& Data)
      : FNext(Next), FLineNo(LineNo), FData(Data) {}

  // Reads the elements up to "</geomap>" or, in a truncated file, up to the end of the input;
  // the failure, if any.
  std::optional<TFailure> Read() {
    while (true) {
      size_t open = FText.find('<', FPos);
      if (open == std::string::npos) {
        if (!More(FText.size())) return std::nullopt;
        FPos = 0;
        continue;
      }
      const size_t close = TagEnd(FText, open);
      if (close == std::string::npos) {  // no tag ends on this line: a lone "<"
        FPos = std::min(FText.find('\n', open), FText.size());
        continue;
      }
      const std::string_view tag = std::string_view(FText).substr(open + 1, close - open - 1);
      const size_t blank = std::min(tag.find(' '), tag.size());
      std::string name(tag.substr(0, blank));
      std::transform(name.begin(), name.end(), name.begin(), AsciiLower);
      FPos = close + 1;
      if (name == "/geomap") return std::nullopt;
      // Empty elements, end tags, comments and declarations have no content.
      const bool empty = !tag.empty() && (tag.back() == '/' || tag.find("/>") != std::string::npos);
      if (empty || name.empty() || name[0] == '/' || name[0] == '!' || name[0] == '?') continue;
      const std::string attr =
          blank < tag.size() ? TrimBlanks(std::string(tag.substr(blank + 1))) : std::string();
      const int32_t line = LineOf(open);
      // The content runs to the end tag, or to the end of the input. More() drops the text
      // before the tag, so positions are kept from the tag's "<" on.
      const std::string endTag = "</" + name + ">";
      const size_t contentOffset = close + 1 - open;
      size_t end = FindIgnoringCase(FText, endTag, close + 1);
      while (end == std::string::npos) {
        const size_t searched = FText.size() - open;  // an end tag never spans two lines
        if (!More(open)) break;
        open = 0;
        end = FindIgnoringCase(FText, endTag, std::max(searched, contentOffset));
      }
      const size_t from = open + contentOffset;
      const size_t stop = end == std::string::npos ? FText.size() : end;
      FPos = end == std::string::npos ? FText.size() : end + endTag.size();
      if (auto failure =
              Element(name, attr, std::string_view(FText).substr(from, stop - from), line)) {
        return failure;
      }
    }
  }

 private:
  // Drops the text before Keep and appends the next line; false at the end of the input.
  bool More(size_t Keep) {
    if (!FNext(FLine)) return false;
    ++FLineNo;
    Keep = std::min(Keep, FText.size());
    const size_t kept = FText.size() - Keep;
    if (kept == 0) {
      FStarts.clear();
    } else {
      const auto after = std::upper_bound(
          FStarts.begin(), FStarts.end(), Keep,
          [](size_t Offset, const std::pair<size_t, int32_t>& S) { return Offset < S.first; });
      FStarts.erase(FStarts.begin(), after - 1);
      for (auto& start : FStarts) start.first = start.first > Keep ? start.first - Keep : 0;
    }
    // The shorter part is copied: a long line is never copied whole.
    if (kept <= FLine.size()) {
      FLine.insert(0, FText, Keep, std::string::npos);
      FText.swap(FLine);  // FLine keeps the old room for the next line
    } else {
      FText.erase(0, Keep);
      FText += FLine;
    }
    FStarts.emplace_back(kept, FLineNo);
    FText += '\n';
    FPos = FPos > Keep ? FPos - Keep : 0;
    return true;
  }

  int32_t LineOf(size_t Offset) const {
    const auto after = std::upper_bound(
        FStarts.begin(), FStarts.end(), Offset,
        [](size_t O, const std::pair<size_t, int32_t>& S) { return O < S.first; });
    return after == FStarts.begin() ? FLineNo : (after - 1)->second;
  }

  static TFailure CountMismatch(int32_t Line) {
    return TFailure{TCalFileStatus::CountMismatch, Line,
                    "specified number of calibration points and actual number does not match"};
  }

  std::optional<TFailure> Element(const std::string& Name, const std::string& Attr,
                                  std::string_view Content, int32_t Line) {
    TCalibData& d = FData;
    if (Name == "calline") {
      const TXmlAttributes attributes(Attr);
      const std::string type = AsciiLowered(XmlUnescaped(attributes.Value("type")));
      if (type != "parallel" && type != "meridian") {
        return TFailure{TCalFileStatus::BadLineType, Line,
                        "invalid type of graticule line: type=\"" + type + "\""};
      }
      int32_t p = 1;
      const double value = ScanFloat(attributes.Value("value"), p, true, kDecimalPointOrComma);
      p = 1;
      const int32_t declared = ScanInteger(attributes.Value("npoints"), p);
      TCalibLine line;
      line.LineType = type == "parallel" ? gtlParallel : gtlMeridian;
      line.LineValue = value;
      int64_t count = 0;
      ForEachEntry(Content, [&](std::string_view Entry) {
        ++count;
        if (line.NumPoints >= kMaxCalLinePoints) return;
        const std::string entry(Entry);
        int32_t px = 1;
        int32_t py = AfterComma(entry);
        const int32_t x = ScanInteger(entry, px);
        line.CalPoints[++line.NumPoints] = TPoint{x, ScanInteger(entry, py)};
      });
      if (count != declared) return CountMismatch(Line);
      if (declared >= 3 && d.NumCalLines < kMaxCalLines) d.CalLines[++d.NumCalLines] = line;
    } else if (Name == "corners") {
      size_t c = 0;
      ForEachEntry(Content, [&](std::string_view Entry) {
        if (c >= d.Corners.size()) return;
        const size_t comma = std::min(Entry.find(','), Entry.size());
        int32_t p = 1;
        d.Corners[c].Latit =
            ScanFloat(std::string(Entry.substr(0, comma)), p, true, kDecimalPointOrComma);
        p = 1;
        const std::string rest = comma < Entry.size() ? std::string(Entry.substr(comma + 1)) : "";
        d.Corners[c].Longit = ScanFloat(rest, p, true, kDecimalPointOrComma);
        ++c;
      });
    } else if (Name == "resolution") {
      int32_t p = 1;
      d.Resolution = ScanFloat(std::string(Content), p, true, kDecimalPointOrComma);
    } else if (Name == "calquads") {
      int32_t p = 1;
      const int32_t declared = ScanInteger(TXmlAttributes(Attr).Value("npoints"), p);
      int64_t count = 0;
      int32_t stored = 0;
      // Counted before anything is kept: entries beyond the capacity cost no memory.
      ForEachEntry(Content, [&](std::string_view Entry) {
        ++count;
        if (stored >= kMaxCalQuads) return;
        const std::string entry(Entry);
        TCalQuad& q = d.CalQuads[++stored];
        // Each number starts one character behind the one that ended the previous number.
        int32_t at = 1;
        q.Latitude = ScanFloat(entry, at, false, kDecimalPoint);
        ++at;
        q.Longitude = ScanFloat(entry, at, false, kDecimalPoint);
        ++at;
        q.MapX = ScanInteger(entry, at);
        ++at;
        q.MapY = ScanInteger(entry, at);
      });
      if (count != declared) return CountMismatch(Line);
      d.NumCalQuads = stored;
    } else if (Name == "utmzone") {
      int32_t p = 1;
      const int32_t zone = ScanInteger(std::string(Content), p);
      if (zone >= 0 && zone <= kUTMZoneCount) d.UTMZone = zone;
    } else if (Name == "utmsouth") {
      d.UTMSouth = AsciiLowered(Content) == "true";
    } else if (Name == "ellipsoid") {
      const auto found = std::find(EllipsoidIdent.begin(), EllipsoidIdent.end(), Content);
      if (found != EllipsoidIdent.end()) {
        d.Ellipsoid = static_cast<TGeoEllipsoid>(found - EllipsoidIdent.begin());
      }
    }
    return std::nullopt;
  }

  const TLineSource& FNext;
  int32_t FLineNo;  // of the last line read
  TCalibData& FData;
  std::string FText;  // the lines from the current element on, each ended by LF
  size_t FPos = 0;
  std::string FLine;  // the line being read
  std::vector<std::pair<size_t, int32_t>> FStarts;  // offset in FText and number of each line
};

// The model step after a read. Corners and resolution are recomputed only where there is
// something to compute them from; otherwise the file's values stay.
void RunModelStep(TGeoCalibration& Calib, const TCalibData& Read) {
  Calib.RecalcCalibration();
  if (Calib.ExtentsComputable()) return;
  TCalibData kept = Calib.CalibData();
  kept.Corners = Read.Corners;
  kept.Resolution = Read.Resolution;
  Calib.SetCalibData(kept);
}

TCalFileResult ReadCalData(TGeoCalibration& Calib, const TLineSource& Next,
                           const std::string& DataID, const TCalImageLoader& LoadImage) {
  TCalFileResult result;
  const std::string wanted = AsciiLowered(TrimBlanks(DataID));
  int32_t lineNo = 0;
  std::string line;
  std::string header;
  bool found = false;
  // The identifier is matched on the start tag's attributes (IsDataBlockStartLine takes the
  // first id=" anywhere on the line), trimmed after decoding, with DataID trimmed too.
  while (!found && Next(line)) {
    ++lineNo;
    if (!HasDataBlockStartMarks(line, kRoot)) continue;
    header = StartTagAttributes(line);
    const std::string id =
        AsciiLowered(TrimBlanks(XmlUnescaped(TXmlAttributes(header).Value("id"))));
    found = wanted.empty() || id == wanted;
  }
  if (!found) {
    result.Message = ComponentMessage(Calib.Name(), "no calibration data \"" + DataID + "\"");
    return result;
  }
  std::string().swap(line);
  const TXmlAttributes attributes(header);
  const auto headerValue = [&](std::string_view Name) {
    return TrimBlanks(XmlUnescaped(attributes.Value(Name)));
  };
  TCalibData data;
  data.MapFName = headerValue("map");
  data.Caption = headerValue("caption");
  data.UTMZone = kNoUTMZone;
  const TCalibModel model = CalibModelFromName(headerValue("model"));

  if (const std::optional<TFailure> failure = TBlockReader(Next, lineNo, data).Read()) {
    result.Status = failure->Status;
    result.Line = failure->Line;
    result.Message = ComponentMessage(Calib.Name(), failure->Reason);
    return result;
  }
  Calib.ClearCalibData();
  Calib.SetCalibData(data);  // within the capacities: the reader never counts beyond them
  Calib.StoreCalibModel(model);
  result.Status = TCalFileStatus::Ok;
  result.MapFName = data.MapFName;
  result.GraticuleFitted = Calib.CalcGraticuleFits();
  // The model step reads the image's size, so the image the block names comes first; the model
  // step runs even when the image cannot be read.
  try {
    if (LoadImage && !data.MapFName.empty()) LoadImage(data.MapFName);
  } catch (...) {
    RunModelStep(Calib, data);
    throw;
  }
  RunModelStep(Calib, data);
  return result;
}

}  // namespace

namespace {

// What every writer does first: the corners and the resolution brought up to date, the map file
// name to be written taken into the record.
void PrepareRecord(TGeoCalibration& Calib, std::optional<std::string_view> MapFName) {
  Calib.CalcExtentsAndResolution();
  if (MapFName) Calib.SetMapFName(std::string(*MapFName));
}

void WriteRecord(const TGeoCalibration& Calib, TTextFile& File, bool WithDeclaration,
                 const std::string& DataID) {
  std::vector<std::string> lines = BlockLines(Calib, DataID, false);
  if (!WithDeclaration) lines.erase(lines.begin());
  else lines.front() = std::string(kXmlDeclaration);
  for (const std::string& line : lines) File.WriteLine(line);
}

}  // namespace

void WriteCalDataToOpenXMLFile(TGeoCalibration& Calib, TTextFile& File, bool WithDeclaration,
                               const std::string& DataID,
                               std::optional<std::string_view> MapFName) {
  PrepareRecord(Calib, MapFName);
  WriteRecord(Calib, File, WithDeclaration, DataID);
}

void SaveCalDataAsXML(TGeoCalibration& Calib, const std::string& FileName,
                      const std::string& DataID, std::optional<std::string_view> MapFName) {
  PrepareRecord(Calib, MapFName);
  SaveCalRecordAsXML(Calib, FileName, DataID);
}

void SaveCalRecordAsXML(const TGeoCalibration& Calib, const std::string& FileName,
                        const std::string& DataID) {
  WriteTextFileAtomically(FileName, [&](TTextFile& File) {
    WriteRecord(Calib, File, true, DataID);
  });
}

void SaveCalDataAsXML(TGeoCalibration& Calib, TStream& OutStream, const std::string& DataID,
                      std::optional<std::string_view> MapFName) {
  PrepareRecord(Calib, MapFName);
  for (const std::string& line : BlockLines(Calib, DataID, true)) {
    WriteLineToStream(OutStream, line);
  }
}

TCalFileResult ReadCalDataFromOpenXMLFile(TGeoCalibration& Calib, TTextFile& File,
                                          const std::string& DataID,
                                          const TCalImageLoader& LoadImage) {
  return ReadCalData(
      Calib, [&File](std::string& Line) { return File.ReadLine(Line); }, DataID, LoadImage);
}

TCalFileResult LoadCalDataFromXML(TGeoCalibration& Calib, const std::string& FName,
                                  const std::string& DataID, const TCalImageLoader& LoadImage) {
  std::unique_ptr<TTextFile> file;
  try {
    file = std::make_unique<TTextFile>(FName, tmRead);
  } catch (const EFileError& e) {
    TCalFileResult result;
    result.Status = TCalFileStatus::CannotOpen;
    result.Message = e.what();
    return result;
  }
  return ReadCalDataFromOpenXMLFile(Calib, *file, DataID, LoadImage);
}

TCalFileResult LoadCalDataFromXML(TGeoCalibration& Calib, TMemoryStream& InStream,
                                  const std::string& DataID, const TCalImageLoader& LoadImage) {
  return ReadCalData(
      Calib,
      [&InStream](std::string& Line) {
        if (InStream.Position() >= InStream.Size()) return false;
        bool end = false;
        ReadLineFromStream(InStream, end, 0, Line);
        return true;
      },
      DataID, LoadImage);
}
