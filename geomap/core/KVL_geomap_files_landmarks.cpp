#include "KVL_geomap_files_landmarks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "KVL_streams.h"
#include "KVL_stringl.h"
#include "KVL_xmlescape.h"

namespace {

constexpr const char* kDatePattern = "yyyymmddHHMMSS";
constexpr const char* kComment = "TGeoMap Landmarks / KVL Component Suite";

// Symbol names in TLandMarkElement order; lmUserDef has none that reads back.
constexpr std::array<std::string_view, 8> kElementNames = {
    "cross", "square", "triangle", "circle", "arrowfrom", "arrowto", "crossbox", "spade"};

// ---- writing -----------------------------------------------------------------------------------

void AppendName(std::string& Line, std::string_view Name) {
  Line += ' ';
  Line += Name;
  Line += "=\"";
}

template <typename T>
void AppendNumber(std::string& Line, std::string_view Name, T Value) {
  AppendName(Line, Name);
  char digits[32];
  // Shortest text that reads back exactly, "." as decimal mark in every locale.
  const auto result = std::to_chars(digits, digits + sizeof digits, Value);
  Line.append(digits, result.ptr);
  Line += '"';
}

void AppendText(std::string& Line, std::string_view Name, const std::string& Value) {
  AppendName(Line, Name);
  AppendXmlEscaped(Line, Value);
  Line += '"';
}

void AppendPlain(std::string& Line, std::string_view Name, std::string_view Value) {
  AppendName(Line, Name);
  Line += Value;
  Line += '"';
}

void AppendColor(std::string& Line, std::string_view Name, TColor Value) {
  AppendPlain(Line, Name, IntToHexText(Value, 8));
}

void AppendBool(std::string& Line, std::string_view Name, bool Value) {
  AppendPlain(Line, Name, Value ? "true" : "false");
}

std::string_view ElementName(TLandMarkElement Kind) {
  return Kind < kElementNames.size() ? kElementNames[Kind] : "userdef";
}

// The element line of one landmark, built into Line (reused between landmarks).
void BuildLandMarkLine(std::string& Line, const TLandMark& lm) {
  Line.assign("<landmark");
  AppendNumber(Line, "lat", lm.Latitude);
  AppendNumber(Line, "long", lm.Longitude);
  AppendNumber(Line, "alti", lm.Altitude);
  AppendNumber(Line, "class", static_cast<int32_t>(lm.ClassFlag));
  AppendNumber(Line, "usertag", lm.Tag);
  const TSymbolProperties& s = lm.SymbolProps;
  AppendColor(Line, "colorfg", s.FGColor);
  AppendColor(Line, "colorbg", s.BGColor);
  AppendNumber(Line, "size", s.Size);
  AppendBool(Line, "transp", s.Transparent);
  AppendNumber(Line, "dir", s.Direction);
  AppendNumber(Line, "leng", s.Length);
  AppendPlain(Line, "element", ElementName(s.Kind));
  AppendText(Line, "id", lm.Identifier.ToString());
  AppendPlain(Line, "date", FormatDateTime(kDatePattern, lm.Time));
  const TLMTextProperties& c = lm.Caption;
  AppendText(Line, "captext", c.Text.ToString());
  AppendNumber(Line, "capsize", c.Size);
  AppendText(Line, "capfnm", c.FontName);
  AppendColor(Line, "capfgcol", c.FGColor);
  AppendColor(Line, "capbgcol", c.BGColor);
  AppendBool(Line, "captransp", c.Transparent);
  AppendNumber(Line, "capdir", c.Direction);
  AppendNumber(Line, "capdx", c.dx);
  AppendNumber(Line, "capdy", c.dy);
  AppendNumber(Line, "caphal", static_cast<int32_t>(c.HAlignment));
  AppendNumber(Line, "capval", static_cast<int32_t>(c.VAlignment));
  char styles[4];
  for (int i = 0; i < 4; ++i) styles[i] = (c.FontStyles >> i) & 1 ? '1' : '0';
  AppendPlain(Line, "capfst", std::string_view(styles, 4));
  Line += "/>";
}

// ---- reading -----------------------------------------------------------------------------------

TLandMarkElement ElementOf(const std::string& Value) {
  const std::string lower = AsciiLowered(Value);
  for (size_t i = 0; i < kElementNames.size(); ++i) {
    if (lower == kElementNames[i]) return static_cast<TLandMarkElement>(i);
  }
  return lmCross;
}

// The landmark that an attribute text describes; absent attributes read as the empty text.
TLandMark LandMarkOf(const TXmlAttributes& a) {
  const auto integer = [&](std::string_view Name) {
    int32_t pos = 1;
    return ScanInteger(a.Value(Name), pos);
  };
  const auto real = [&](std::string_view Name) {
    int32_t pos = 1;
    return ScanFloat(a.Value(Name), pos, true, kDecimalPointOrComma);
  };
  const auto hex = [&](std::string_view Name) {
    int32_t pos = 1;
    return static_cast<TColor>(ScanHex(a.Value(Name), pos));
  };
  const auto boolean = [&](std::string_view Name) {
    return AsciiLowered(a.Value(Name)).find("true") != std::string::npos;
  };
  TLandMark lm;
  lm.Latitude = real("lat");
  lm.Longitude = real("long");
  lm.Altitude = real("alti");
  lm.ClassFlag = static_cast<uint8_t>(integer("class"));
  lm.Tag = integer("usertag");
  TSymbolProperties& s = lm.SymbolProps;
  s.FGColor = hex("colorfg");
  s.BGColor = hex("colorbg");
  s.Size = integer("size");
  s.Transparent = boolean("transp");
  s.Direction = integer("dir");
  s.Length = integer("leng");
  s.Kind = ElementOf(a.Value("element"));
  lm.Identifier = XmlUnescaped(a.Value("id"));
  int32_t pos = 1;
  bool failed = false;
  lm.Time = ScanDateTime(a.Value("date"), pos, kDatePattern, 0, failed);
  TLMTextProperties& c = lm.Caption;
  c.Text = XmlUnescaped(a.Value("captext"));
  c.Size = integer("capsize");
  c.FontName = XmlUnescaped(a.Value("capfnm"));
  c.FGColor = hex("capfgcol");
  c.BGColor = hex("capbgcol");
  c.Transparent = boolean("captransp");
  c.Direction = integer("capdir");
  c.dx = integer("capdx");
  c.dy = integer("capdy");
  c.HAlignment = static_cast<TAlignment>(static_cast<uint8_t>(integer("caphal")));
  c.VAlignment = static_cast<TVerticalAlignment>(static_cast<uint8_t>(integer("capval")));
  const std::string styles = a.Value("capfst");
  c.FontStyles = 0;
  for (size_t i = 0; i < 4 && i < styles.size(); ++i) {
    if (styles[i] == '1') c.FontStyles |= static_cast<uint8_t>(1u << i);
  }
  return lm;
}

// Skips the bytes before the next "<" (or up to the end) and returns the line ends among them, so
// that the reader knows on which line each element starts.
int64_t SkipToTag(TTextFile& File) {
  int64_t lineEnds = 0;
  for (std::span<const uint8_t> bytes = File.PeekBytes(); !bytes.empty();
       bytes = File.PeekBytes()) {
    const void* found = std::memchr(bytes.data(), '<', bytes.size());
    const size_t taken =
        found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes.data())
              : bytes.size();
    lineEnds += std::count(bytes.data(), bytes.data() + taken, uint8_t{'\n'});
    File.SkipBytes(taken);
    if (found) break;
  }
  return lineEnds;
}

int64_t LineEnds(const std::string& Text) { return std::count(Text.begin(), Text.end(), '\n'); }

void Note(TLandMarkReadResult& Result, TLandMarkReadStatus Status, int64_t Line) {
  if (Result.Status != lrOk) return;  // the first problem is the one reported
  Result.Status = Status;
  Result.Line = Line;
}

}  // namespace

std::string TLandMarkReadResult::Description() const {
  switch (Status) {
    case lrOk: return "no problem";
    case lrNoBlock: return "no landmark block with that identifier";
    case lrBadAttributes: return "malformed attributes";
    case lrUnexpectedTag: return "unexpected tag inside the landmark block";
    case lrUnexpectedEnd: return "the input ends inside the landmark block";
  }
  return "unknown status";
}

void WriteLandMarksToOpenXMLFile(const TLandMarkStore& Store, TTextFile& File,
                                 bool XmlDeclaration, const std::string& DataID) {
  if (XmlDeclaration) File.WriteLine(std::string(kXmlDeclaration));
  File.WriteLine({});
  File.WriteLine(XmlCommentLine(kComment));
  File.WriteLine(XmlBlockStartLine(kLandMarkRootTag, DataID));
  std::string line;
  for (const TLandMark& lm : Store.Entries()) {
    BuildLandMarkLine(line, lm);
    File.WriteLine(line);
  }
  File.WriteLine(XmlEndTag(kLandMarkRootTag));
}

void SaveLandmarks(const TLandMarkStore& Store, const std::string& FileName,
                   const std::string& DataID) {
  try {
    WriteTextFileAtomically(FileName, [&](TTextFile& File) {
      WriteLandMarksToOpenXMLFile(Store, File, true, DataID);
    });
  } catch (const EFileError& e) {
    throw EFileError("cannot save landmarks to \"" + FileName + "\": " + e.what());
  }
}

TLandMarkReadResult ReadLandMarksFromOpenXMLFile(TLandMarkStore& Store, TTextFile& File,
                                                 const std::string& DataID) {
  TLandMarkReadResult result;
  // Line by line as FindDataBlock does, counting the lines.
  int64_t line = 0;
  std::string text;
  bool found = false;
  while (!found && File.ReadLine(text)) {
    ++line;
    found = IsDataBlockStartLine(text, kLandMarkRootTag, DataID);
  }
  if (!found) return result;
  result.Status = lrOk;
  Store.ClearForReading();
  ++line;  // the line after the start line
  TXmlAttributes attributes;
  std::string content;
  for (;;) {
    line += SkipToTag(File);
    const int64_t tagLine = line;
    const bool atEnd = File.PeekBytes().empty();
    const int32_t tag = ReadXmlElement(File, kGeoMapXmlTags, text, content);
    line += LineEnds(text) + LineEnds(content);
    if (tag == xtGmLandmarksEnd) break;
    if (tag == xtInvalidTag) {
      // A tag cut off by the end of the input reads like the end itself.
      const bool cut = text.empty() && content.empty() && File.PeekBytes().empty();
      Note(result, atEnd || cut ? lrUnexpectedEnd : lrUnexpectedTag, atEnd ? line : tagLine);
      break;
    }
    if (tag != xtLandmark) continue;  // other known elements are skipped
    attributes.Assign(text);
    if (!attributes.AllPairsTaken()) Note(result, lrBadAttributes, tagLine);
    Store.AppendReadLandMark(LandMarkOf(attributes));
    ++result.LandMarksRead;
  }
  return result;
}

TLandMarkReadResult LoadLandMarks(TLandMarkStore& Store, const std::string& FName,
                                  const std::string& DataID) {
  std::unique_ptr<TTextFile> file;
  try {
    file = std::make_unique<TTextFile>(FName, tmRead);
  } catch (const EFileError&) {
    return {};
  }
  return ReadLandMarksFromOpenXMLFile(Store, *file, DataID);
}
