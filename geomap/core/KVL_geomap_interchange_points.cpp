#include "KVL_geomap_interchange_points.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "KVL_geomap_interchange_crs.h"
#include "KVL_stringl.h"

namespace {

constexpr const char* kHeader = "mapX,mapY,pixelX,pixelY,enable";
constexpr std::string_view kCrsPrefix = "#CRS:";
// A CRS definition quoted in a message is cut here: a WKT runs to kilobytes.
constexpr std::size_t kQuotedCrsLength = 60;
enum TColumn : std::size_t { colMapX, colMapY, colPixelX, colPixelY, colEnable, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"mapX", "mapY", "pixelX",
                                                                     "pixelY", "enable"};

bool IsPointModel(TCalibModel Model) { return Model >= cmBiquadraticPn && Model <= cmUTM; }

}  // namespace

TInterchangeResult FormatPointsFile(const TGeoCalibration& Calib, std::string& Text) {
  if (!IsPointModel(Calib.CalibModel())) {
    return InterchangeFailure(0, std::string("calibration model \"") +
                                     CalibModelName(Calib.CalibModel()) +
                                     "\" has no calibration points to write");
  }
  const TCalibData& data = Calib.CalibData();
  std::string text;
  if (const std::optional<TInterchangeCrs> crs = CrsOfCalibration(Calib)) {
    text = std::string(kCrsPrefix) + ' ' + crs->Name() + '\n';
  }
  text += std::string(kHeader) + '\n';
  for (int i = 1; i <= data.NumCalQuads; ++i) {
    const TCalQuad& q = data.CalQuads[i];
    text += InterchangeNumber(q.Longitude) + ',' + InterchangeNumber(q.Latitude) + ',' +
            std::to_string(q.MapX) + ',' + std::to_string(-int64_t{q.MapY}) + ",1\n";
  }
  Text = std::move(text);
  return InterchangeOk();
}

TInterchangeResult ReadPointsFile(std::string_view Text, TCalibModel Model,
                                  TGeoCalibration& Calib) {
  if (!IsPointModel(Model)) {
    return InterchangeFailure(0, std::string("calibration model \"") + CalibModelName(Model) +
                                     "\" does not take calibration points");
  }
  std::array<std::optional<std::size_t>, kColumnCount> column{};
  bool haveHeader = false;
  std::vector<TCalQuad> points;
  std::optional<TInterchangeCrs> crs;
  int64_t crsLine = 0;
  int32_t disabled = 0;
  TInterchangeLines lines(Text);
  std::string_view content;
  while (lines.Next(content)) {
    const int64_t line = lines.Number();
    if (content.substr(0, kCrsPrefix.size()) == kCrsPrefix && !crs) {
      const std::string_view definition = InterchangeTrimmed(content.substr(kCrsPrefix.size()));
      crs = ParseInterchangeCrs(definition);
      if (!crs) {
        const bool cut = definition.size() > kQuotedCrsLength;
        return InterchangeFailure(
            line, "the CRS \"" + std::string(definition.substr(0, kQuotedCrsLength)) +
                      (cut ? "...\"" : "\"") +
                      " is not one we read (EPSG:4326 or a WGS 84 UTM zone)");
      }
      crsLine = line;
      continue;
    }
    if (content.empty() || content.front() == '#') continue;
    const std::vector<std::string_view> fields = InterchangeFields(content);
    if (!haveHeader) {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
          if (!column[c] && AsciiLowered(fields[f]) == AsciiLowered(kColumnNames[c])) column[c] = f;
        }
      }
      for (std::size_t c = colMapX; c <= colPixelY; ++c) {
        if (!column[c]) {
          return InterchangeFailure(
              line, "the header has no column \"" + std::string(kColumnNames[c]) + "\"");
        }
      }
      haveHeader = true;
      continue;
    }
    std::array<double, kColumnCount> value{0.0, 0.0, 0.0, 0.0, 1.0};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (!column[c]) continue;
      if (*column[c] >= fields.size()) {
        return InterchangeFailure(line, "no value in column " + std::to_string(*column[c] + 1));
      }
      if (!ParseInterchangeNumber(fields[*column[c]], value[c])) {
        return InterchangeFailure(line, "column " + std::to_string(*column[c] + 1) +
                                            " is not a number: \"" +
                                            std::string(fields[*column[c]]) + "\"");
      }
    }
    if (value[colEnable] != 0.0 && value[colEnable] != 1.0) {
      return InterchangeFailure(line, "enable must be 0 or 1");
    }
    if (value[colEnable] == 0.0) {
      ++disabled;
      continue;
    }
    const std::optional<int32_t> x = InterchangeWholePixel(value[colPixelX]);
    const std::optional<int32_t> y = InterchangeWholePixel(-value[colPixelY]);
    if (!x || !y) return InterchangeFailure(line, "pixel position out of range");
    if (points.size() == static_cast<std::size_t>(kMaxCalQuads)) {
      return InterchangeFailure(
          line, "more than " + std::to_string(kMaxCalQuads) + " enabled calibration points");
    }
    points.push_back(TCalQuad{value[colMapY], value[colMapX], *x, *y});
  }
  if (!haveHeader) return InterchangeFailure(0, "no header line \"" + std::string(kHeader) + "\"");
  if (points.empty()) return InterchangeFailure(0, "no enabled calibration point");

  TCalibData data = Calib.CalibData();
  if (crs) {
    const TInterchangeResult fits = ApplyInterchangeCrs(*crs, Model, crsLine, data);
    if (!fits) return fits;
  }
  data.NumCalLines = 0;
  data.NumCalQuads = static_cast<int32_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    data.CalQuads[static_cast<int>(i) + 1] = points[i];
  StoreReadCalibration(data, Model, Calib);
  TInterchangeResult result = InterchangeOk();
  result.Skipped = disabled;
  return result;
}
