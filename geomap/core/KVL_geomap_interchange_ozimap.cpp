#include "KVL_geomap_interchange_ozimap.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <optional>
#include <vector>

#include "KVL_geobasics.h"
#include "KVL_geomap_interchange_crs.h"

namespace {

constexpr std::string_view kHeader = "OziExplorer Map Data File Version ";
constexpr std::string_view kLatLong = "Latitude/Longitude";
constexpr std::string_view kUtm = "(UTM) Universal Transverse Mercator";
constexpr const char* kEnd = "\r\n";

struct TOziDatum {
  TGeoEllipsoid Ellipsoid;
  std::string_view Name;
};
constexpr TOziDatum kDatums[] = {{gelWGS84, "WGS 84"}, {gelWGS72, "WGS 72"}};

// Fields of a Point line.
enum TPointField : std::size_t {
  pfX = 2, pfY = 3, pfLatDeg = 6, pfLatMin = 7, pfLatHemi = 8, pfLongDeg = 9, pfLongMin = 10,
  pfLongHemi = 11, pfZone = 13, pfEasting = 14, pfNorthing = 15, pfGridHemi = 16, kPointFields
};

// Value in fixed notation (navigation programs read no exponents): with Decimals digits after
// the point, or without Decimals the fewest that read back exactly.
std::string Fixed(double Value, std::optional<int> Decimals = std::nullopt) {
  char buffer[400];
  const auto [end, error] =
      Decimals ? std::to_chars(std::begin(buffer), std::end(buffer), Value,
                               std::chars_format::fixed, *Decimals)
               : std::to_chars(std::begin(buffer), std::end(buffer), Value,
                               std::chars_format::fixed);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// |Degrees| as whole degrees and minutes with 8 decimals, carried so that minutes stay below 60.
std::string DegreesMinutes(double Degrees) {
  constexpr int64_t kPerMinute = 100000000;
  const int64_t units = std::llround(std::abs(Degrees) * 60.0 * kPerMinute);
  const int64_t minutes = units % (60 * kPerMinute);
  std::string fraction = std::to_string(minutes % kPerMinute);
  fraction.insert(0, 8 - fraction.size(), '0');
  return std::to_string(units / (60 * kPerMinute)) + ',' + std::to_string(minutes / kPerMinute) +
         '.' + fraction;
}

std::string PointLine(int32_t Number, const TCalQuad* Point, TCalibModel Model,
                      const TCalibData& Data) {
  std::string line =
      std::string(Number < 10 ? "Point0" : "Point") + std::to_string(Number) + ",xy,";
  if (Point == nullptr) return line + " , ,in, deg, , ,N, , ,E, grid, , , ,N";
  line += std::to_string(Point->MapX) + ',' + std::to_string(Point->MapY) + ",in, deg,";
  if (Model == cmUTM) {
    return line + " , ,N, , ,E, grid," + std::to_string(Data.UTMZone) + ',' +
           Fixed(Point->Longitude) + ',' + Fixed(Point->Latitude) + ',' +
           (Data.UTMSouth ? 'S' : 'N');
  }
  return line + DegreesMinutes(Point->Latitude) + ',' + (Point->Latitude < 0 ? 'S' : 'N') + ',' +
         DegreesMinutes(Point->Longitude) + ',' + (Point->Longitude < 0 ? 'W' : 'E') +
         ", grid, , , ,N";
}

std::string OneLine(const std::string& Text) {
  std::string line = Text;
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// Degrees from a degrees field, a minutes field (may be empty) and a hemisphere letter.
std::optional<double> Angle(std::string_view Deg, std::string_view Min, std::string_view Hemi,
                            char Negative, char Positive) {
  double degrees = 0.0;
  double minutes = 0.0;
  if (!ParseInterchangeNumber(Deg, degrees)) return std::nullopt;
  if (!Min.empty() && !ParseInterchangeNumber(Min, minutes)) return std::nullopt;
  if (Hemi.size() != 1 || (Hemi[0] != Negative && Hemi[0] != Positive)) return std::nullopt;
  const double value = degrees + minutes / 60.0;
  return Hemi[0] == Negative ? -value : value;
}

}  // namespace

TInterchangeResult FormatOziMap(const TGeoCalibration& Calib, std::string& Text) {
  const TCalibModel model = Calib.CalibModel();
  if (model != cmEquiRect && model != cmBiquadraticPn && model != cmUTM) {
    const char* why = model == cmConicConformal
                          ? ": its latitude grows linearly with the distance from the "
                            "apex, Lambert Conformal Conic's does not"
                      : model == cmMillerCylindrical ? ": Miller's projection is not Mercator"
                                                     : "";
    return InterchangeFailure(0, std::string("calibration model \"") + CalibModelName(model) +
                                     "\" has no OziExplorer projection" + why);
  }
  const TCalibData& data = Calib.CalibData();
  if (data.NumCalQuads > kOziMapPoints) {
    return InterchangeFailure(0, std::to_string(data.NumCalQuads) +
                                     " calibration points; a .map holds " +
                                     std::to_string(kOziMapPoints));
  }
  if (data.NumCalQuads == 0) return InterchangeFailure(0, "no calibration points to write");
  if (!Calib.ExtentsComputable()) return InterchangeFailure(0, "the map image size is not known");
  const TImageSize size = Calib.ImageSize();

  TInterchangeResult result = InterchangeOk();
  std::string_view datum = kDatums[0].Name;
  for (const TOziDatum& known : kDatums) {
    if (known.Ellipsoid == data.Ellipsoid) datum = known.Name;
  }
  if (data.Ellipsoid != gelWGS84 && datum == kDatums[0].Name) {
    result.Message = "the ellipsoid " +
                     std::string(EllipsoidIdent[static_cast<std::size_t>(data.Ellipsoid)]) +
                     " has no OziExplorer datum: WGS 84 written";
  }
  std::string text = std::string(kHeader) + "2.2" + kEnd;
  text += OneLine(data.Caption) + kEnd + OneLine(data.MapFName) + kEnd + "1 ,Map Code," + kEnd;
  text += std::string(datum) + ',' + std::string(datum) + ",   0.0000,   0.0000," +
          std::string(datum) + kEnd;
  text += std::string("Reserved 1") + kEnd + "Reserved 2" + kEnd + "Magnetic Variation,,,E" + kEnd;
  text += "Map Projection," + std::string(model == cmUTM ? kUtm : kLatLong) + ",PolyCal," +
          (model == cmBiquadraticPn ? "Yes" : "No") + ",AutoCalOnly,No,BSBUseWPX,No" + kEnd;
  for (int32_t i = 1; i <= kOziMapPoints; ++i) {
    const TCalQuad* point = i <= data.NumCalQuads ? &data.CalQuads[i] : nullptr;
    text += PointLine(i, point, model, data) + kEnd;
  }
  text += std::string("Projection Setup,,,,,,,,,,") + kEnd;
  text += std::string("Map Feature = MF ; Map Comment = MC     These follow if they exist") + kEnd;
  text += std::string("Track File = TF      These follow if they exist") + kEnd;
  text += std::string("Moving Map Parameters = MM?    These follow if they exist") + kEnd;
  text += std::string("MM0,Yes") + kEnd + "MMPNUM,4" + kEnd;
  const std::string w = std::to_string(size.Width);
  const std::string h = std::to_string(size.Height);
  const std::string pixels[4] = {"0,0", w + ",0", w + ',' + h, "0," + h};
  for (int i = 0; i < 4; ++i) text += "MMPXY," + std::to_string(i + 1) + ',' + pixels[i] + kEnd;
  const TCorners corners[4] = {gcoTopLeft, gcoTopRight, gcoBottomRight, gcoBottomLeft};
  for (int i = 0; i < 4; ++i) {
    const auto& corner = data.Corners[corners[i]];
    text += "MMPLL," + std::to_string(i + 1) + ',' + Fixed(corner.Longit, 8) + ',' +
            Fixed(corner.Latit, 8) + kEnd;
  }
  text += "MM1B," + Fixed(data.Resolution, 6) + kEnd;
  text += std::string("MOP,Map Open Position,0,0") + kEnd;
  text += "IWH,Map Image Width/Height," + w + ',' + h + kEnd;
  Text = std::move(text);
  return result;
}

TInterchangeResult ReadOziMap(std::string_view Text, TGeoCalibration& Calib) {
  TCalibData data = Calib.CalibData();
  std::optional<TCalibModel> model;
  std::optional<TInterchangeCrs> grid;
  std::vector<TCalQuad> points;
  TInterchangeLines lines(Text);
  std::string_view content;
  while (lines.Next(content)) {
    const int64_t line = lines.Number();
    if (line == 1) {
      if (content.substr(0, kHeader.size()) != kHeader) {
        return InterchangeFailure(line, "not an OziExplorer map file");
      }
      continue;
    }
    if (line == 2 || line == 3) {
      (line == 2 ? data.Caption : data.MapFName) = std::string(content);
      continue;
    }
    if (line == 5) {
      const std::string_view name = InterchangeFields(content).front();
      bool known = false;
      for (const TOziDatum& datum : kDatums) {
        if (datum.Name == name) {
          data.Ellipsoid = datum.Ellipsoid;
          known = true;
        }
      }
      if (!known) return InterchangeFailure(line, "datum \"" + std::string(name) + "\" not read");
      continue;
    }
    const std::vector<std::string_view> fields = InterchangeFields(content);
    if (fields.front() == "Map Projection") {
      // One projection for all points: a second line could give points read before another.
      if (model) return InterchangeFailure(line, "a second projection line");
      const std::string_view name = fields.size() > 1 ? fields[1] : std::string_view();
      const bool poly = fields.size() > 3 && fields[2] == "PolyCal" && fields[3] == "Yes";
      if (name == kLatLong) {
        model = poly ? cmBiquadraticPn : cmEquiRect;
      } else if (name == kUtm) {
        model = cmUTM;
      } else {
        return InterchangeFailure(line, "projection \"" + std::string(name) + "\" not read");
      }
      continue;
    }
    if (fields.front().substr(0, 5) != "Point" || fields.size() < 2 || fields[1] != "xy") continue;
    if (!model) return InterchangeFailure(line, "a point before the projection line");
    if (fields.size() > pfY && fields[pfX].empty() && fields[pfY].empty()) continue;
    if (fields.size() < kPointFields) {
      return InterchangeFailure(line, "a point of " + std::to_string(fields.size()) +
                                          " fields, not " + std::to_string(kPointFields));
    }
    double x = 0.0;
    double y = 0.0;
    std::optional<int32_t> px;
    std::optional<int32_t> py;
    if (ParseInterchangeNumber(fields[pfX], x)) px = InterchangeWholePixel(x);
    if (ParseInterchangeNumber(fields[pfY], y)) py = InterchangeWholePixel(y);
    if (!px || !py) return InterchangeFailure(line, "the pixel position is not a pixel");
    if (points.size() == static_cast<std::size_t>(kMaxCalQuads)) {
      return InterchangeFailure(line, "more than " + std::to_string(kMaxCalQuads) + " points");
    }
    if (*model == cmUTM) {
      double zone = 0.0;
      double easting = 0.0;
      double northing = 0.0;
      const std::string_view hemi = fields[pfGridHemi];
      if (!ParseInterchangeNumber(fields[pfZone], zone) || zone != std::trunc(zone) ||
          zone < 1 || zone > kUTMZoneCount || !ParseInterchangeNumber(fields[pfEasting], easting) ||
          !ParseInterchangeNumber(fields[pfNorthing], northing) ||
          (hemi != "N" && hemi != "S")) {
        return InterchangeFailure(line, "no UTM grid zone, easting, northing and N or S");
      }
      const TInterchangeCrs crs{static_cast<int32_t>(zone), hemi == "S"};
      if (grid && !(*grid == crs)) return InterchangeFailure(line, "a point in another UTM zone");
      grid = crs;
      points.push_back(TCalQuad{northing, easting, *px, *py});
      continue;
    }
    const std::optional<double> lat =
        Angle(fields[pfLatDeg], fields[pfLatMin], fields[pfLatHemi], 'S', 'N');
    const std::optional<double> lon =
        Angle(fields[pfLongDeg], fields[pfLongMin], fields[pfLongHemi], 'W', 'E');
    if (!lat || !lon || std::abs(*lat) > 90.0 || std::abs(*lon) > 180.0) {
      return InterchangeFailure(line, "no latitude and longitude in degrees, minutes, N/S, E/W");
    }
    points.push_back(TCalQuad{*lat, *lon, *px, *py});
  }
  if (lines.Number() < 5) {
    return InterchangeFailure(lines.Number(), "the file ends before the datum line");
  }
  if (!model) return InterchangeFailure(0, "no projection line");
  if (points.empty()) return InterchangeFailure(0, "no calibration point");
  if (grid) {
    data.UTMZone = grid->UTMZone;
    data.UTMSouth = grid->South;
  }
  data.NumCalLines = 0;
  data.NumCalQuads = static_cast<int32_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    data.CalQuads[static_cast<int>(i) + 1] = points[i];
  }
  StoreReadCalibration(data, *model, Calib);
  return InterchangeOk();
}
