#include "KVL_geomap_interchange_crs.h"

#include <charconv>
#include <vector>

#include "KVL_geobasics.h"
#include "KVL_stringl.h"

namespace {

std::optional<TInterchangeCrs> CrsOfEpsg(int64_t Code) {
  if (Code == 4326) return TInterchangeCrs{};
  for (const bool south : {false, true}) {
    const int64_t zone = Code - (south ? 32700 : 32600);
    if (zone >= 1 && zone <= kUTMZoneCount) {
      return TInterchangeCrs{static_cast<int32_t>(zone), south};
    }
  }
  return std::nullopt;
}

std::optional<int64_t> WholeNumber(std::string_view Text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
  return value;
}

// The WKT node's top-level entries after its keyword: Text from the first "[" to its match.
// Nested brackets and quoted strings ("" inside them is a quote) are skipped over.
std::vector<std::string_view> TopLevelEntries(std::string_view Wkt) {
  std::vector<std::string_view> entries;
  const std::size_t open = Wkt.find_first_of("[(");
  if (open == std::string_view::npos) return entries;
  int depth = 0;
  bool quoted = false;
  std::size_t start = open + 1;
  for (std::size_t i = open; i < Wkt.size(); ++i) {
    const char c = Wkt[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '[' || c == '(') ++depth;
    else if (c == ']' || c == ')' || (c == ',' && depth == 1)) {
      if (depth == 1) {
        entries.push_back(InterchangeTrimmed(Wkt.substr(start, i - start)));
        start = i + 1;
      }
      if (c != ',' && --depth == 0) break;
    }
  }
  return entries;
}

std::string_view Unquoted(std::string_view Text) {
  if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"') {
    return Text.substr(1, Text.size() - 2);
  }
  return Text;
}

std::optional<TInterchangeCrs> CrsOfName(std::string_view Name) {
  if (Name == "WGS 84") return TInterchangeCrs{};
  constexpr std::string_view kUtm = "WGS 84 / UTM zone ";
  if (Name.substr(0, kUtm.size()) != kUtm || Name.size() < kUtm.size() + 2) return std::nullopt;
  const char hemisphere = Name.back();
  if (hemisphere != 'N' && hemisphere != 'S') return std::nullopt;
  const std::optional<int64_t> zone =
      WholeNumber(Name.substr(kUtm.size(), Name.size() - kUtm.size() - 1));
  if (!zone || *zone < 1 || *zone > kUTMZoneCount) return std::nullopt;
  return TInterchangeCrs{static_cast<int32_t>(*zone), hemisphere == 'S'};
}

}  // namespace

std::optional<TInterchangeCrs> CrsOfCalibration(const TGeoCalibration& Calib) {
  const TCalibData& data = Calib.CalibData();
  if (data.Ellipsoid != gelWGS84) return std::nullopt;
  const TCalibModel model = Calib.CalibModel();
  if (model == cmUTM) {
    if (data.UTMZone < 1 || data.UTMZone > kUTMZoneCount) return std::nullopt;
    return TInterchangeCrs{data.UTMZone, data.UTMSouth};
  }
  if (model >= cmBiquadraticPn && model < cmUTM) return TInterchangeCrs{};
  return std::nullopt;
}

std::optional<TInterchangeCrs> ParseInterchangeCrs(std::string_view Definition) {
  const std::string_view text = InterchangeTrimmed(Definition);
  if (AsciiLowered(text.substr(0, 5)) == "epsg:") {
    const std::optional<int64_t> code = WholeNumber(text.substr(5));
    return code ? CrsOfEpsg(*code) : std::nullopt;
  }
  const std::vector<std::string_view> entries = TopLevelEntries(text);
  if (entries.empty()) return std::nullopt;
  // The outermost ID (WKT 2) or AUTHORITY (WKT 1) is the last entry naming one.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::string keyword = AsciiLowered(entry->substr(0, entry->find_first_of("[(")));
    if (keyword != "id" && keyword != "authority") continue;
    const std::vector<std::string_view> id = TopLevelEntries(*entry);
    if (id.size() < 2 || AsciiLowered(Unquoted(id[0])) != "epsg") return std::nullopt;
    const std::optional<int64_t> code = WholeNumber(Unquoted(id[1]));
    return code ? CrsOfEpsg(*code) : std::nullopt;
  }
  return CrsOfName(Unquoted(entries.front()));
}

TInterchangeResult ApplyInterchangeCrs(const TInterchangeCrs& Crs, TCalibModel Model,
                                       int64_t Line, TCalibData& Data) {
  if ((Crs.UTMZone != 0) != (Model == cmUTM)) {
    return InterchangeFailure(Line, "the CRS " + Crs.Name() +
                                        (Crs.UTMZone != 0 ? " holds UTM coordinates"
                                                          : " holds latitudes and longitudes") +
                                        ", not points of the model \"" + CalibModelName(Model) +
                                        "\"");
  }
  Data.Ellipsoid = gelWGS84;
  if (Crs.UTMZone != 0) {
    Data.UTMZone = Crs.UTMZone;
    Data.UTMSouth = Crs.South;
  }
  return InterchangeOk();
}

void StoreReadCalibration(const TCalibData& Data, TCalibModel Model, TGeoCalibration& Calib) {
  const TCalibData before = Calib.CalibData();
  const TCalibModel beforeModel = Calib.CalibModel();
  Calib.SetCalibData(Data);
  Calib.StoreCalibModel(Model);
  try {
    Calib.RecalcCalibration();
  } catch (const EKVLError&) {
    Calib.SetCalibData(before);
    Calib.StoreCalibModel(beforeModel);
    Calib.RecalcCalibration();
    throw;
  }
}
