#include "KVL_geomap_interchange_fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "KVL_stringl.h"

namespace {

constexpr std::array<std::string_view, 9> kSymbolNames = {"cross",    "square",    "triangle",
                                                          "circle",   "arrowfrom", "arrowto",
                                                          "crossbox", "spade",     "userdef"};
constexpr uint32_t kColorHighByte = 0xFF000000u;
constexpr int kHexRgbDigits = 6;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMinutesPerDay = 1440.0;

template <typename T>
bool ParseWhole(std::string_view Text, T& Value) {
  T parsed{};
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), parsed);
  if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size()) return false;
  Value = parsed;
  return true;
}

std::string ColorText(TColor Color) {
  if ((Color & kColorHighByte) != 0) return std::to_string(Color);
  constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (int shift : {0, 8, 16}) {  // red, green, blue from 0x00BBGGRR
    const unsigned byte = (Color >> shift) & 0xFFu;
    text += kHex[byte >> 4];
    text += kHex[byte & 0xFu];
  }
  return text;
}

bool ParseColor(std::string_view Text, TColor& Color) {
  if (Text.empty() || Text.front() != '#') return ParseWhole(Text, Color);
  uint32_t rgb = 0;
  if (Text.size() != 1 + kHexRgbDigits) return false;
  const auto [end, ec] = std::from_chars(Text.data() + 1, Text.data() + Text.size(), rgb, 16);
  if (ec != std::errc() || end != Text.data() + Text.size()) return false;
  Color = ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
  return true;
}

std::string SymbolText(TLandMarkElement Kind) {
  return Kind < kSymbolNames.size() ? std::string(kSymbolNames[Kind]) : std::to_string(+Kind);
}

bool ParseSymbol(std::string_view Text, TLandMarkElement& Kind) {
  const std::string lower = AsciiLowered(Text);
  const auto name = std::find(kSymbolNames.begin(), kSymbolNames.end(), lower);
  if (name != kSymbolNames.end()) {
    Kind = static_cast<TLandMarkElement>(name - kSymbolNames.begin());
    return true;
  }
  uint8_t ordinal = 0;
  if (!ParseWhole(Text, ordinal)) return false;
  Kind = static_cast<TLandMarkElement>(ordinal);
  return true;
}

bool ParseBoolean(std::string_view Text, bool& Value) {
  if (Text != "true" && Text != "false") return false;
  Value = Text == "true";
  return true;
}

// Accessors for the table: the field F of the landmark and its text form.
#define VELMO_INTEGER_FIELD(NAME, F)                                                    \
  TLandMarkField {                                                                      \
    NAME, TFieldKind::Integer, [](const TLandMark& m) { return std::to_string(+m.F); }, \
        [](TLandMark& m, std::string_view t) { return ParseWhole(t, m.F); }             \
  }
#define VELMO_COLOR_FIELD(NAME, F)                                              \
  TLandMarkField {                                                              \
    NAME, TFieldKind::Color, [](const TLandMark& m) { return ColorText(m.F); }, \
        [](TLandMark& m, std::string_view t) { return ParseColor(t, m.F); }     \
  }
#define VELMO_BOOLEAN_FIELD(NAME, F)                                            \
  TLandMarkField {                                                              \
    NAME, TFieldKind::Boolean,                                                  \
        [](const TLandMark& m) { return std::string(m.F ? "true" : "false"); }, \
        [](TLandMark& m, std::string_view t) { return ParseBoolean(t, m.F); }   \
  }
// An enumeration stored as its ordinal.
#define VELMO_ORDINAL_FIELD(NAME, F)                                                    \
  TLandMarkField {                                                                      \
    NAME, TFieldKind::Integer, [](const TLandMark& m) { return std::to_string(+m.F); }, \
        [](TLandMark& m, std::string_view t) {                                          \
          uint8_t v = 0;                                                                \
          if (!ParseWhole(t, v)) return false;                                          \
          m.F = static_cast<decltype(m.F)>(v);                                          \
          return true;                                                                  \
        }                                                                               \
  }

const std::array<TLandMarkField, 22> kFields = {{
    {"name", TFieldKind::Text, [](const TLandMark& m) { return m.Identifier.ToString(); },
     [](TLandMark& m, std::string_view t) {
       m.Identifier.Assign(std::string(t));
       return true;
     }},
    {"caption", TFieldKind::Text, [](const TLandMark& m) { return m.Caption.Text.ToString(); },
     [](TLandMark& m, std::string_view t) {
       m.Caption.Text.Assign(std::string(t));
       return true;
     }},
    {"symbol", TFieldKind::Symbol,
     [](const TLandMark& m) { return SymbolText(m.SymbolProps.Kind); },
     [](TLandMark& m, std::string_view t) { return ParseSymbol(t, m.SymbolProps.Kind); }},
    VELMO_INTEGER_FIELD("class", ClassFlag),
    VELMO_INTEGER_FIELD("tag", Tag),
    VELMO_INTEGER_FIELD("size", SymbolProps.Size),
    VELMO_COLOR_FIELD("fgcolor", SymbolProps.FGColor),
    VELMO_COLOR_FIELD("bgcolor", SymbolProps.BGColor),
    VELMO_BOOLEAN_FIELD("transparent", SymbolProps.Transparent),
    VELMO_INTEGER_FIELD("direction", SymbolProps.Direction),
    VELMO_INTEGER_FIELD("length", SymbolProps.Length),
    VELMO_INTEGER_FIELD("capsize", Caption.Size),
    {"capfont", TFieldKind::Text, [](const TLandMark& m) { return m.Caption.FontName; },
     [](TLandMark& m, std::string_view t) {
       m.Caption.FontName = t;
       return true;
     }},
    VELMO_INTEGER_FIELD("capstyles", Caption.FontStyles),
    VELMO_COLOR_FIELD("capfgcolor", Caption.FGColor),
    VELMO_COLOR_FIELD("capbgcolor", Caption.BGColor),
    VELMO_BOOLEAN_FIELD("captransparent", Caption.Transparent),
    VELMO_INTEGER_FIELD("capdirection", Caption.Direction),
    VELMO_INTEGER_FIELD("capdx", Caption.dx),
    VELMO_INTEGER_FIELD("capdy", Caption.dy),
    VELMO_ORDINAL_FIELD("caphalign", Caption.HAlignment),
    VELMO_ORDINAL_FIELD("capvalign", Caption.VAlignment),
}};

#undef VELMO_INTEGER_FIELD
#undef VELMO_COLOR_FIELD
#undef VELMO_BOOLEAN_FIELD
#undef VELMO_ORDINAL_FIELD

// Days since 30 December 1899 as a continuous count: the system's values before that day carry
// the time of day as a fraction subtracted from the day (-1.25 is 29 December, 06:00).
double LinearDays(TDateTime Value) {
  if (Value >= 0.0) return Value;
  const double day = std::trunc(Value);
  return day + (day - Value);
}
TDateTime FromLinearDays(double Days) {
  if (Days >= 0.0) return Days;
  const double day = std::floor(Days);
  const double fraction = Days - day;
  return fraction == 0.0 ? day : day - fraction;
}

}  // namespace

std::span<const TLandMarkField> LandMarkFields() { return kFields; }

const TLandMarkField* FindLandMarkField(std::string_view Name) {
  // Compared as views of known length: readers look up every attribute of every landmark.
  static const std::array<std::string_view, kFields.size()> names = [] {
    std::array<std::string_view, kFields.size()> views;
    for (std::size_t i = 0; i < kFields.size(); ++i) views[i] = kFields[i].Name;
    return views;
  }();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (Name == names[i]) return &kFields[i];
  }
  return nullptr;
}

const char* FieldKindDescription(TFieldKind Kind) {
  switch (Kind) {
    case TFieldKind::Integer:
      return "a whole number in the field's range";
    case TFieldKind::Boolean:
      return "true or false";
    case TFieldKind::Text:
      return "a text";
    case TFieldKind::Color:
      return "a colour \"#rrggbb\" or a whole number";
    case TFieldKind::Symbol:
      return "a symbol name (cross, square, triangle, circle, arrowfrom, arrowto, crossbox, "
             "spade, userdef)";
  }
  return "";
}

bool ValidPosition(double Lat, double Long) {
  return std::isfinite(Lat) && std::isfinite(Long) && std::abs(Lat) <= 90.0 &&
         std::abs(Long) <= 180.0;
}

std::string IsoTime(TDateTime Value) {
  if (Value == 0.0) return {};
  return FormatDateTime("yyyy-mm-ddTHH:MM:SSZ", Value);
}

bool ParseIsoTime(std::string_view Text, TDateTime& Value) {
  const std::string text(Text);
  int32_t pos = 1;
  bool failed = true;
  const TDateTime seconds = ScanDateTime(text, pos, "yyyy-mm-ddTHH:MM:SS", 0, failed);
  if (failed) return false;
  std::string_view rest = Text.substr(static_cast<std::size_t>(pos - 1));
  double days = LinearDays(seconds);
  if (!rest.empty() && rest.front() == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits == 1) return false;
    double fraction = 0.0;
    std::from_chars(rest.data(), rest.data() + digits, fraction);
    days += fraction / kSecondsPerDay;
    rest.remove_prefix(digits);
  }
  if (rest == "Z" || rest.empty()) {
    Value = FromLinearDays(days);
    return true;
  }
  // "+hh:mm" or "-hh:mm": local time ahead of UTC by that much.
  int hours = 0;
  int minutes = 0;
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':' ||
      !ParseWhole(rest.substr(1, 2), hours) || !ParseWhole(rest.substr(4, 2), minutes) ||
      hours > 23 || minutes > 59) {
    return false;
  }
  const double offset = (hours * 60 + minutes) / kMinutesPerDay;
  Value = FromLinearDays(rest[0] == '+' ? days - offset : days + offset);
  return true;
}

TLandMarkFiller::TLandMarkFiller(TLandMarkStore& Store)
    : FStore(Store), FKept(Store.Entries().begin(), Store.Entries().end()) {
  FStore.ClearForReading();
}

TLandMarkFiller::~TLandMarkFiller() {
  if (FCommitted) return;
  FStore.ClearForReading();
  // The store keeps its memory across the read, so the kept list fits again; were it not to, the
  // store would stay empty rather than half filled.
  try {
    for (TLandMark& m : FKept) FStore.AppendReadLandMark(std::move(m));
  } catch (...) {
    FStore.ClearForReading();
  }
  FStore.FinishReading();
}
