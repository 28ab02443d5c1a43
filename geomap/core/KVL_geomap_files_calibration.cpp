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

namespace {

constexpr std::string_view kRoot = "geomap";
constexpr std::string_view kComment = "TGeoMap Calibration / KVL Component Suite";
constexpr int32_t kNoUTMZone = -1;  // the zone ClearCalibData leaves

// ---- texts -------------------------------------------------------------------------------------

std::string Lower(std::string_view Text) {
  std::string out(Text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string EscapeXml(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char c : Text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The five predefined entities; any other "&" stays as it is, as in files written before escaping.
std::string UnescapeXml(const std::string& Text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    bool replaced = false;
    if (Text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (Text.compare(i, entity.size(), entity) == 0) {
          out += c;
          i += entity.size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += Text[i];
  }
  return out;
}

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
                  std::string(kXmlVersion) + "\" id=\"" + EscapeXml(DataID) + "\" model=\"" +
                  CalibModelName(Calib.CalibModel()) + "\" map=\"" + EscapeXml(d.MapFName) +
                  "\" caption=\"" + EscapeXml(d.Caption) + "\">");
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

// The attribute text of the start tag "<geomap ...>" in a start line.
std::string StartTagAttributes(const std::string& Line) {
  const size_t at = Lower(Line).find("<geomap");
  if (at == std::string::npos) return {};
  const size_t from = at + 1 + kRoot.size();
  const size_t end = Line.find('>', from);
  return TrimBlanks(Line.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

// The block's lines after its start line, up to and including the line with "</geomap>";
// LineNos holds their numbers. False when the input ended first.
bool CollectBlock(const TLineSource& Next, int32_t& LineNo, std::vector<std::string>& Lines,
                  std::vector<int32_t>& LineNos) {
  std::string line;
  while (Next(line)) {
    ++LineNo;
    Lines.push_back(line);
    LineNos.push_back(LineNo);
    if (Lower(line).find("</geomap>") != std::string::npos) return true;
  }
  return false;
}

// The entries "[...]" of a list text, in order.
std::vector<std::string> ListEntries(const std::string& Text) {
  std::vector<std::string> entries;
  size_t from = 0;
  while (true) {
    const size_t open = Text.find('[', from);
    const size_t close = Text.find(']', from);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    entries.push_back(Text.substr(open + 1, close - open - 1));
    from = close + 1;
  }
  return entries;
}

// 1-based position just behind the first comma of Text; behind the text when there is none.
int32_t AfterComma(const std::string& Text) {
  const size_t comma = Text.find(',');
  return static_cast<int32_t>(comma == std::string::npos ? Text.size() + 1 : comma + 2);
}

class TBlockReader {
 public:
  TBlockReader(const std::vector<std::string>& Lines, const std::vector<int32_t>& LineNos,
               TCalibData& Data)
      : FLineNos(LineNos), FData(Data) {
    for (const std::string& line : Lines) {
      FLineStarts.push_back(FText.size());
      FText += line;
      FText += '\n';
    }
    FLower = Lower(FText);
  }

  // Reads the elements up to "</geomap>"; the failure, if any.
  std::optional<TFailure> Read() {
    size_t pos = 0;
    while (true) {
      const size_t open = FText.find('<', pos);
      if (open == std::string::npos) return Fail(TCalFileStatus::Unclosed, FText.size(), "");
      const size_t close = FText.find('>', open);
      if (close == std::string::npos) return Fail(TCalFileStatus::Unclosed, open, "");
      const std::string tag = FText.substr(open + 1, close - open - 1);
      pos = close + 1;
      const size_t blank = tag.find(' ');
      const std::string name = Lower(tag.substr(0, blank));
      if (name == "/geomap") return std::nullopt;
      // Empty elements, end tags, comments and declarations have no content.
      const bool empty = !tag.empty() && (tag.back() == '/' || tag.find("/>") != std::string::npos);
      if (empty || name.empty() || name[0] == '/' ||
          name[0] == '!' || name[0] == '?') {
        continue;
      }
      const std::string attr = blank == std::string::npos ? "" : TrimBlanks(tag.substr(blank + 1));
      const std::string endTag = "</" + name + ">";
      const size_t end = FLower.find(endTag, pos);
      if (end == std::string::npos) return Fail(TCalFileStatus::Unclosed, open, "");
      const std::string content = FText.substr(pos, end - pos);
      pos = end + endTag.size();
      if (auto failure = Element(name, attr, content, open)) return failure;
    }
  }

 private:
  std::optional<TFailure> Fail(TCalFileStatus Status, size_t Offset, std::string Reason) const {
    if (Reason.empty()) Reason = "the calibration data end before </geomap>";
    const auto line = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset);
    const size_t index = line == FLineStarts.begin() ? 0 : line - FLineStarts.begin() - 1;
    return TFailure{Status, index < FLineNos.size() ? FLineNos[index] : 0, std::move(Reason)};
  }

  std::optional<TFailure> Element(const std::string& Name, const std::string& Attr,
                                  const std::string& Content, size_t Offset) {
    TCalibData& d = FData;
    const auto countMismatch = [&] {
      return Fail(TCalFileStatus::CountMismatch, Offset,
                  "specified number of calibration points and actual number does not match");
    };
    if (Name == "calline") {
      const TXmlAttributes attributes(Attr);
      const std::string type = Lower(UnescapeXml(attributes.Value("type")));
      if (type != "parallel" && type != "meridian") {
        return Fail(TCalFileStatus::BadLineType, Offset,
                    "invalid type of graticule line: type=\"" + type + "\"");
      }
      int32_t p = 1;
      const double value = ScanFloat(attributes.Value("value"), p, true, kDecimalPointOrComma);
      p = 1;
      const int32_t declared = ScanInteger(attributes.Value("npoints"), p);
      const std::vector<std::string> entries = ListEntries(Content);
      if (static_cast<int64_t>(entries.size()) != declared) return countMismatch();
      if (declared < 3 || d.NumCalLines >= kMaxCalLines) return std::nullopt;
      TCalibLine& line = d.CalLines[++d.NumCalLines];
      line = TCalibLine{};
      line.LineType = type == "parallel" ? gtlParallel : gtlMeridian;
      line.LineValue = value;
      for (const std::string& entry : entries) {
        if (line.NumPoints >= kMaxCalLinePoints) break;
        int32_t px = 1;
        int32_t py = AfterComma(entry);
        const int32_t x = ScanInteger(entry, px);
        line.CalPoints[++line.NumPoints] = TPoint{x, ScanInteger(entry, py)};
      }
    } else if (Name == "corners") {
      size_t c = 0;
      for (const std::string& entry : ListEntries(Content)) {
        if (c >= d.Corners.size()) break;
        const size_t comma = std::min(entry.find(','), entry.size());
        int32_t p = 1;
        d.Corners[c].Latit = ScanFloat(entry.substr(0, comma), p, true, kDecimalPointOrComma);
        p = 1;
        const std::string rest = comma < entry.size() ? entry.substr(comma + 1) : "";
        d.Corners[c].Longit = ScanFloat(rest, p, true, kDecimalPointOrComma);
        ++c;
      }
    } else if (Name == "resolution") {
      int32_t p = 1;
      d.Resolution = ScanFloat(Content, p, true, kDecimalPointOrComma);
    } else if (Name == "calquads") {
      int32_t p = 1;
      const int32_t declared = ScanInteger(TXmlAttributes(Attr).Value("npoints"), p);
      const std::vector<std::string> entries = ListEntries(Content);
      if (static_cast<int64_t>(entries.size()) != declared) return countMismatch();
      d.NumCalQuads = 0;
      for (const std::string& entry : entries) {
        if (d.NumCalQuads >= kMaxCalQuads) break;
        TCalQuad& q = d.CalQuads[++d.NumCalQuads];
        // Each number starts one character behind the one that ended the previous number.
        int32_t at = 1;
        q.Latitude = ScanFloat(entry, at, false, kDecimalPoint);
        ++at;
        q.Longitude = ScanFloat(entry, at, false, kDecimalPoint);
        ++at;
        q.MapX = ScanInteger(entry, at);
        ++at;
        q.MapY = ScanInteger(entry, at);
      }
    } else if (Name == "utmzone") {
      int32_t p = 1;
      const int32_t zone = ScanInteger(Content, p);
      if (zone >= 1 && zone <= kUTMZoneCount) d.UTMZone = zone;
    } else if (Name == "utmsouth") {
      d.UTMSouth = Lower(Content) == "true";
    } else if (Name == "ellipsoid") {
      const auto found = std::find(EllipsoidIdent.begin(), EllipsoidIdent.end(), Content);
      if (found != EllipsoidIdent.end()) {
        d.Ellipsoid = static_cast<TGeoEllipsoid>(found - EllipsoidIdent.begin());
      }
    }
    return std::nullopt;
  }

  const std::vector<int32_t>& FLineNos;
  TCalibData& FData;
  std::string FText;   // the block's lines, each ended by LF
  std::string FLower;  // the same with the ASCII letters lower-cased, for finding end tags
  std::vector<size_t> FLineStarts;
};

TCalFileResult ReadCalData(TGeoCalibration& Calib, const TLineSource& Next,
                           const std::string& DataID) {
  TCalFileResult result;
  const std::string wanted = Lower(TrimBlanks(DataID));
  int32_t lineNo = 0;
  std::string line;
  std::string header;
  bool found = false;
  while (!found && Next(line)) {
    ++lineNo;
    const std::string lower = Lower(line);
    if (lower.find("<geomap") == std::string::npos || lower.find("durerodov") == std::string::npos) {
      continue;
    }
    header = StartTagAttributes(line);
    const std::string id = Lower(TrimBlanks(UnescapeXml(TXmlAttributes(header).Value("id"))));
    found = wanted.empty() || id == wanted;
  }
  if (!found) {
    result.Message = ComponentMessage(Calib.Name(), "no calibration data \"" + DataID + "\"");
    return result;
  }
  const int32_t startLine = lineNo;
  const TXmlAttributes attributes(header);
  TCalibData data;
  data.MapFName = UnescapeXml(attributes.Value("map"));
  data.Caption = UnescapeXml(attributes.Value("caption"));
  data.UTMZone = kNoUTMZone;
  const TCalibModel model = CalibModelFromName(UnescapeXml(attributes.Value("model")));

  std::vector<std::string> lines;
  std::vector<int32_t> lineNos;
  std::optional<TFailure> failure;
  if (!CollectBlock(Next, lineNo, lines, lineNos)) {
    failure = TFailure{TCalFileStatus::Unclosed, startLine,
                       "the calibration data end before </geomap>"};
  } else {
    failure = TBlockReader(lines, lineNos, data).Read();
  }
  if (failure) {
    result.Status = failure->Status;
    result.Line = failure->Line;
    result.Message = ComponentMessage(Calib.Name(), failure->Reason);
    return result;
  }
  Calib.ClearCalibData();
  Calib.SetCalibData(data);  // within the capacities: the reader never counts beyond them
  Calib.StoreCalibModel(model);
  Calib.RecalcCalibration();
  result.Status = TCalFileStatus::Ok;
  result.MapFName = data.MapFName;
  result.GraticuleFitted = Calib.CalcGraticuleFits();
  return result;
}

}  // namespace

void WriteCalDataToOpenXMLFile(TGeoCalibration& Calib, TTextFile& File, bool WithDeclaration,
                               const std::string& DataID) {
  Calib.CalcExtentsAndResolution();
  std::vector<std::string> lines = BlockLines(Calib, DataID, false);
  if (!WithDeclaration) lines.erase(lines.begin());
  else lines.front() = std::string(kXmlDeclaration);
  for (const std::string& line : lines) File.WriteLine(line);
}

void SaveCalDataAsXML(TGeoCalibration& Calib, const std::string& FileName,
                      const std::string& DataID) {
  WriteTextFileAtomically(FileName, [&](TTextFile& File) {
    WriteCalDataToOpenXMLFile(Calib, File, true, DataID);
  });
}

void SaveCalDataAsXML(TGeoCalibration& Calib, TStream& OutStream, const std::string& DataID) {
  Calib.CalcExtentsAndResolution();
  for (const std::string& line : BlockLines(Calib, DataID, true)) {
    WriteLineToStream(OutStream, line);
  }
}

TCalFileResult ReadCalDataFromOpenXMLFile(TGeoCalibration& Calib, TTextFile& File,
                                          const std::string& DataID) {
  return ReadCalData(Calib, [&File](std::string& Line) { return File.ReadLine(Line); }, DataID);
}

TCalFileResult LoadCalDataFromXML(TGeoCalibration& Calib, const std::string& FName,
                                  const std::string& DataID) {
  std::unique_ptr<TTextFile> file;
  try {
    file = std::make_unique<TTextFile>(FName, tmRead);
  } catch (const EFileError& e) {
    TCalFileResult result;
    result.Status = TCalFileStatus::CannotOpen;
    result.Message = e.what();
    return result;
  }
  return ReadCalDataFromOpenXMLFile(Calib, *file, DataID);
}

TCalFileResult LoadCalDataFromXML(TGeoCalibration& Calib, TMemoryStream& InStream,
                                  const std::string& DataID) {
  return ReadCalData(
      Calib,
      [&InStream](std::string& Line) {
        if (InStream.Position() >= InStream.Size()) return false;
        bool end = false;
        ReadLineFromStream(InStream, end, 0, Line);
        return true;
      },
      DataID);
}
