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

// The attributes of a landmark element, in the order the writer puts them; the reader takes them
// in any order.
enum TField : uint8_t {
  fLat, fLong, fAlti, fClass, fUserTag, fColorFG, fColorBG, fSize, fTransp, fDir, fLeng, fElement,
  fId, fDate, fCapText, fCapSize, fCapFontName, fCapFGColor, fCapBGColor, fCapTransp, fCapDir,
  fCapDx, fCapDy, fCapHAlignment, fCapVAlignment, fCapFontStyles, fFieldCount
};
constexpr std::array<std::string_view, fFieldCount> kFieldNames = {
    "lat", "long", "alti", "class", "usertag", "colorfg", "colorbg", "size", "transp", "dir",
    "leng", "element", "id", "date", "captext", "capsize", "capfnm", "capfgcol", "capbgcol",
    "captransp", "capdir", "capdx", "capdy", "caphal", "capval", "capfst"};

// ---- writing -----------------------------------------------------------------------------------

// Lines are gathered in a chunk of this size before they go to the file, so that the encoding and
// the file's buffer are called once per chunk instead of once per landmark.
constexpr size_t kWriteChunk = 64 * 1024;

void AppendName(std::string& Line, TField Name) {
  Line += ' ';
  Line += kFieldNames[Name];
  Line += "=\"";
}

template <typename T>
void AppendNumber(std::string& Line, TField Name, T Value) {
  AppendName(Line, Name);
  char digits[32];
  // Shortest text that reads back exactly, "." as decimal mark in every locale.
  const auto result = std::to_chars(digits, digits + sizeof digits, Value);
  Line.append(digits, result.ptr);
  Line += '"';
}

// Characters that the escaping copies as they are: plain texts skip it.
bool NeedsNoEscaping(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte >= 32 && byte < 0x80 && c != '&' && c != '"' && c != '<' && c != '>';
  });
}

void AppendText(std::string& Line, TField Name, const std::string& Value) {
  AppendName(Line, Name);
  if (NeedsNoEscaping(Value)) {
    Line += Value;
  } else {
    AppendXmlEscaped(Line, Value);
  }
  Line += '"';
}

// A short text in UTF-8 through Scratch, which keeps its memory from landmark to landmark: the
// bytes of an ASCII text are its UTF-8 already.
template <std::size_t N>
const std::string& Utf8Of(const TShortText<N>& Text, std::string& Scratch) {
  const std::string_view bytes(Text.Chars.data(), Text.Length);
  const auto ascii = [](char c) { return static_cast<uint8_t>(c) < 0x80; };
  if (std::all_of(bytes.begin(), bytes.end(), ascii)) {
    Scratch.assign(bytes);
  } else {
    Scratch = Text.ToString();
  }
  return Scratch;
}

void AppendPlain(std::string& Line, TField Name, std::string_view Value) {
  AppendName(Line, Name);
  Line += Value;
  Line += '"';
}

void AppendColor(std::string& Line, TField Name, TColor Value) {
  AppendPlain(Line, Name, IntToHexText(Value, 8));
}

void AppendBool(std::string& Line, TField Name, bool Value) {
  AppendPlain(Line, Name, Value ? "true" : "false");
}

std::string_view ElementName(TLandMarkElement Kind) {
  return Kind < kElementNames.size() ? kElementNames[Kind] : "userdef";
}

// Appends the element line of one landmark, with its line end, to Out; Scratch is a buffer for
// the texts.
void AppendLandMarkLine(std::string& Out, const TLandMark& lm, std::string& Scratch) {
  Out += "<landmark";
  AppendNumber(Out, fLat, lm.Latitude);
  AppendNumber(Out, fLong, lm.Longitude);
  AppendNumber(Out, fAlti, lm.Altitude);
  AppendNumber(Out, fClass, static_cast<int32_t>(lm.ClassFlag));
  AppendNumber(Out, fUserTag, lm.Tag);
  const TSymbolProperties& s = lm.SymbolProps;
  AppendColor(Out, fColorFG, s.FGColor);
  AppendColor(Out, fColorBG, s.BGColor);
  AppendNumber(Out, fSize, s.Size);
  AppendBool(Out, fTransp, s.Transparent);
  AppendNumber(Out, fDir, s.Direction);
  AppendNumber(Out, fLeng, s.Length);
  AppendPlain(Out, fElement, ElementName(s.Kind));
  AppendText(Out, fId, Utf8Of(lm.Identifier, Scratch));
  AppendPlain(Out, fDate, FormatDateTime(kDatePattern, lm.Time));
  const TLMTextProperties& c = lm.Caption;
  AppendText(Out, fCapText, Utf8Of(c.Text, Scratch));
  AppendNumber(Out, fCapSize, c.Size);
  AppendText(Out, fCapFontName, c.FontName);
  AppendColor(Out, fCapFGColor, c.FGColor);
  AppendColor(Out, fCapBGColor, c.BGColor);
  AppendBool(Out, fCapTransp, c.Transparent);
  AppendNumber(Out, fCapDir, c.Direction);
  AppendNumber(Out, fCapDx, c.dx);
  AppendNumber(Out, fCapDy, c.dy);
  AppendNumber(Out, fCapHAlignment, static_cast<int32_t>(c.HAlignment));
  AppendNumber(Out, fCapVAlignment, static_cast<int32_t>(c.VAlignment));
  char styles[4];
  for (int i = 0; i < 4; ++i) styles[i] = (c.FontStyles >> i) & 1 ? '1' : '0';
  AppendPlain(Out, fCapFontStyles, std::string_view(styles, 4));
  Out += "/>\r\n";
}

// ---- reading -----------------------------------------------------------------------------------

// Compared ignoring case; the field names are lower-case letters only.
bool IsFieldName(std::string_view Name, TField Field) {
  const std::string_view field = kFieldNames[Field];
  return Name.size() == field.size() &&
         std::equal(Name.begin(), Name.end(), field.begin(),
                    [](char n, char f) { return n == f || n == f - 'a' + 'A'; });
}

// The values of one element's attributes, taken in one pass over its pairs: each field gets the
// first pair of its name in any case, as TXmlAttributes::Value gives it, without comparing every
// name with every pair. The buffers are kept from element to element.
class TLandMarkFields {
 public:
  // Takes the pairs of AttrText up to the first one that is not well formed; false when there is
  // one (the pairs before it count).
  bool Assign(const std::string& AttrText) {
    for (std::string& value : FValues) value.clear();
    FTaken.fill(false);
    int32_t pos = 1;
    TField expected = fLat;
    for (;;) {
      const TXmlAttrStatus status = NextXmlAttribute(AttrText, pos, FName, FValue);
      if (status != xaOk) return status == xaNoMorePairs;
      const TField field = Lookup(FName, expected);
      if (field == fFieldCount || FTaken[field]) continue;
      FTaken[field] = true;
      FValues[field].swap(FValue);
      expected = static_cast<TField>(field + 1);
    }
  }
  const std::string& operator[](TField Field) const { return FValues[Field]; }

 private:
  // Files written by us hold the fields in order: the one after the last found is tried first.
  static TField Lookup(std::string_view Name, TField Expected) {
    if (Expected < fFieldCount && IsFieldName(Name, Expected)) return Expected;
    for (uint8_t f = 0; f < fFieldCount; ++f) {
      if (IsFieldName(Name, static_cast<TField>(f))) return static_cast<TField>(f);
    }
    return fFieldCount;
  }

  std::array<std::string, fFieldCount> FValues;
  std::array<bool, fFieldCount> FTaken{};
  std::string FName;
  std::string FValue;
};

TLandMarkElement ElementOf(const std::string& Value) {
  const std::string lower = AsciiLowered(Value);
  for (size_t i = 0; i < kElementNames.size(); ++i) {
    if (lower == kElementNames[i]) return static_cast<TLandMarkElement>(i);
  }
  return lmCross;
}

// ASCII without "&": a text that XmlUnescaped and the conversion to Windows-1252 leave as it is.
bool IsPlainText(const std::string& Value) {
  return std::all_of(Value.begin(), Value.end(),
                     [](char c) { return c != '&' && static_cast<uint8_t>(c) < 0x80; });
}

// An attribute text decoded into a short text; plain texts are copied without the conversions.
template <std::size_t N>
void AssignText(TShortText<N>& Text, const std::string& Value) {
  if (!IsPlainText(Value)) {
    Text.Assign(XmlUnescaped(Value));
    return;
  }
  Text.Length = static_cast<uint8_t>(std::min(Value.size(), N));
  Text.Chars.fill('\0');
  Value.copy(Text.Chars.data(), Text.Length);
}

// What ScanFloat reads from Value. The numbers the writer writes without an exponent ("-12.5")
// are converted directly: ScanFloat gives them the same correctly rounded value, far below its
// limits, through copies of the text.
double RealOf(const std::string& Value) {
  const char* const end = Value.data() + Value.size();
  const char* p = Value.data() + (!Value.empty() && Value[0] == '-' ? 1 : 0);
  const auto digits = [&] {
    const char* first = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p > first;
  };
  bool simple = Value.size() <= 24 && digits();
  if (simple && p < end && *p == '.') {
    ++p;
    simple = digits();
  }
  double value = 0.0;
  if (simple && p == end && std::from_chars(Value.data(), end, value).ptr == end) return value;
  int32_t pos = 1;
  return ScanFloat(Value, pos, true, kDecimalPointOrComma);
}

// The landmark that an element's fields describe; absent attributes read as the empty text.
TLandMark LandMarkOf(const TLandMarkFields& a) {
  const auto integer = [&](TField Field) {
    int32_t pos = 1;
    return ScanInteger(a[Field], pos);
  };
  const auto real = [&](TField Field) { return RealOf(a[Field]); };
  const auto hex = [&](TField Field) {
    int32_t pos = 1;
    return static_cast<TColor>(ScanHex(a[Field], pos));
  };
  const auto boolean = [&](TField Field) {
    return AsciiLowered(a[Field]).find("true") != std::string::npos;
  };
  TLandMark lm;
  lm.Latitude = real(fLat);
  lm.Longitude = real(fLong);
  lm.Altitude = real(fAlti);
  lm.ClassFlag = static_cast<uint8_t>(integer(fClass));
  lm.Tag = integer(fUserTag);
  TSymbolProperties& s = lm.SymbolProps;
  s.FGColor = hex(fColorFG);
  s.BGColor = hex(fColorBG);
  s.Size = integer(fSize);
  s.Transparent = boolean(fTransp);
  s.Direction = integer(fDir);
  s.Length = integer(fLeng);
  s.Kind = ElementOf(a[fElement]);
  AssignText(lm.Identifier, a[fId]);
  int32_t pos = 1;
  bool failed = false;
  lm.Time = ScanDateTime(a[fDate], pos, kDatePattern, 0, failed);
  TLMTextProperties& c = lm.Caption;
  AssignText(c.Text, a[fCapText]);
  c.Size = integer(fCapSize);
  c.FontName = IsPlainText(a[fCapFontName]) ? a[fCapFontName] : XmlUnescaped(a[fCapFontName]);
  c.FGColor = hex(fCapFGColor);
  c.BGColor = hex(fCapBGColor);
  c.Transparent = boolean(fCapTransp);
  c.Direction = integer(fCapDir);
  c.dx = integer(fCapDx);
  c.dy = integer(fCapDy);
  c.HAlignment = static_cast<TAlignment>(static_cast<uint8_t>(integer(fCapHAlignment)));
  c.VAlignment = static_cast<TVerticalAlignment>(static_cast<uint8_t>(integer(fCapVAlignment)));
  const std::string& styles = a[fCapFontStyles];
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
  std::string chunk;
  chunk.reserve(kWriteChunk + kWriteChunk / 8);
  std::string scratch;
  for (const TLandMark& lm : Store.Entries()) {
    AppendLandMarkLine(chunk, lm, scratch);
    if (chunk.size() >= kWriteChunk) {
      File.Write(chunk);
      chunk.clear();
    }
  }
  File.Write(chunk);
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
  TLandMarkFields fields;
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
    if (!fields.Assign(text)) Note(result, lrBadAttributes, tagLine);
    Store.AppendReadLandMark(LandMarkOf(fields));
    ++result.LandMarksRead;
  }
  Store.FinishReading();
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
