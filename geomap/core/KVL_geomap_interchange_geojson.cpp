#include "KVL_geomap_interchange_geojson.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "KVL_geomap_interchange_fields.h"

// Members keep the order they are written in: type, geometry, properties.
using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMinCoordinates = 2;  // longitude, latitude
constexpr std::size_t kMaxCoordinates = 3;  // and altitude
constexpr int kIndent = 1;

// A property value in the JSON type of its field.
json FieldValue(const TLandMarkField& Field, const TLandMark& LandMark) {
  const std::string text = Field.Get(LandMark);
  switch (Field.Kind) {
    case TFieldKind::Integer:
      return json::parse(text);
    case TFieldKind::Boolean:
      return text == "true";
    case TFieldKind::Color:
      if (text.front() != '#') return json::parse(text);  // a colour with a high byte
      break;
    case TFieldKind::Text:
    case TFieldKind::Symbol:
      break;
  }
  return text;
}

// The text form of a property value, or false when its JSON type does not suit the field.
bool FieldText(const TLandMarkField& Field, const json& Value, std::string& Text) {
  switch (Field.Kind) {
    case TFieldKind::Integer:
      if (!Value.is_number_integer()) return false;
      Text = Value.dump();
      return true;
    case TFieldKind::Boolean:
      if (!Value.is_boolean()) return false;
      Text = Value.get<bool>() ? "true" : "false";
      return true;
    case TFieldKind::Color:
      if (Value.is_number_unsigned()) {
        Text = Value.dump();
        return true;
      }
      break;
    case TFieldKind::Text:
    case TFieldKind::Symbol:
      break;
  }
  if (!Value.is_string()) return false;
  Text = Value.get<std::string>();
  return true;
}

class TFeatureReader {
 public:
  explicit TFeatureReader(const TLandMark& Template) : FTemplate(Template) {}

  // The landmark of Feature at Path; false when the feature is not a point (skip it).
  TInterchangeResult Read(const json& Feature, const std::string& Path, TLandMark& LandMark,
                          bool& IsPoint) const {
    IsPoint = false;
    if (!Feature.is_object() || Feature.value("type", json()) != "Feature") {
      return Fail(Path, "expected an object with \"type\": \"Feature\"");
    }
    const auto geometry = Feature.find("geometry");
    if (geometry == Feature.end() || geometry->is_null()) return InterchangeOk();
    if (!geometry->is_object()) return Fail(Path + ".geometry", "expected an object or null");
    if (geometry->value("type", json()) != "Point") return InterchangeOk();
    const auto coordinates = geometry->find("coordinates");
    TLandMark m = FTemplate;
    m.Time = 0.0;
    m.Altitude = 0.0;
    if (!ReadPosition(coordinates == geometry->end() ? json() : *coordinates, m)) {
      return Fail(Path + ".geometry.coordinates",
                  "expected [longitude, latitude] or [longitude, latitude, altitude] within "
                  "-180 ... 180 and -90 ... 90");
    }
    const auto properties = Feature.find("properties");
    if (properties != Feature.end() && !properties->is_null()) {
      if (!properties->is_object()) return Fail(Path + ".properties", "expected an object or null");
      for (const auto& [name, value] : properties->items()) {
        const std::string where = Path + ".properties." + name;
        if (name == "time") {
          if (!value.is_null() &&
              !(value.is_string() && ParseIsoTime(value.get<std::string>(), m.Time))) {
            return Fail(where, "expected a time \"YYYY-MM-DDTHH:MM:SSZ\" or null");
          }
          continue;
        }
        const TLandMarkField* field = FindLandMarkField(name);
        if (!field) continue;
        std::string text;
        if (!FieldText(*field, value, text) || !field->Set(m, text)) {
          return Fail(where, std::string("expected ") + FieldKindDescription(field->Kind));
        }
      }
    }
    LandMark = m;
    IsPoint = true;
    return InterchangeOk();
  }

 private:
  static bool ReadPosition(const json& Coordinates, TLandMark& LandMark) {
    if (!Coordinates.is_array() || Coordinates.size() < kMinCoordinates ||
        Coordinates.size() > kMaxCoordinates) {
      return false;
    }
    for (const json& c : Coordinates) {
      if (!c.is_number()) return false;
    }
    LandMark.Longitude = Coordinates[0].get<double>();
    LandMark.Latitude = Coordinates[1].get<double>();
    if (Coordinates.size() == kMaxCoordinates) LandMark.Altitude = Coordinates[2].get<double>();
    return ValidPosition(LandMark.Latitude, LandMark.Longitude) && std::isfinite(LandMark.Altitude);
  }

  static TInterchangeResult Fail(const std::string& Path, const std::string& Reason) {
    return InterchangeFailure(0, Path + ": " + Reason);
  }

  const TLandMark& FTemplate;
};

}  // namespace

TInterchangeResult FormatGeoJson(const TLandMarkStore& Store, std::string& Text) {
  json features = json::array();
  int index = 0;
  for (const TLandMark& m : Store.Entries()) {
    ++index;
    if (!ValidPosition(m.Latitude, m.Longitude) || !std::isfinite(m.Altitude)) {
      return InterchangeFailure(0, "landmark " + std::to_string(index) +
                                       ": GeoJSON needs a latitude of -90 ... 90, a longitude of "
                                       "-180 ... 180 and a finite altitude");
    }
    json properties = json::object();
    for (const TLandMarkField& field : LandMarkFields()) {
      properties[field.Name] = FieldValue(field, m);
    }
    if (const std::string time = IsoTime(m.Time); !time.empty()) properties["time"] = time;
    features.push_back(
        {{"type", "Feature"},
         {"geometry", {{"type", "Point"}, {"coordinates", {m.Longitude, m.Latitude, m.Altitude}}}},
         {"properties", std::move(properties)}});
  }
  const json collection = {{"type", "FeatureCollection"}, {"features", std::move(features)}};
  // Texts are UTF-8 already; a font name that is not is written with U+FFFD, not refused.
  Text = collection.dump(kIndent, ' ', false, json::error_handler_t::replace) + '\n';
  return InterchangeOk();
}

TInterchangeResult ReadGeoJson(std::string_view Text, TLandMarkStore& Store) {
  json document;
  try {
    document = json::parse(Text.begin(), Text.end());
  } catch (const json::parse_error& error) {
    // The byte count is 1-based and points at the character after the fault.
    const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
    return InterchangeFailure(LineOfOffset(Text, offset),
                              "not well-formed JSON: " + std::string(error.what()));
  } catch (const json::exception& error) {  // a number beyond the range of a double
    return InterchangeFailure(0, "not valid JSON: " + std::string(error.what()));
  }
  const TFeatureReader reader(Store.LandMarkDefault());
  std::vector<TLandMark> landmarks;
  TInterchangeResult result = InterchangeOk();
  const auto take = [&](const json& feature, const std::string& path) {
    TLandMark m;
    bool isPoint = false;
    TInterchangeResult r = reader.Read(feature, path, m, isPoint);
    if (isPoint) {
      landmarks.push_back(std::move(m));
    } else if (r) {
      ++result.Skipped;
    }
    return r;
  };
  const json type = document.is_object() ? document.value("type", json()) : json();
  if (type == "Feature") {
    if (TInterchangeResult r = take(document, "feature"); !r) return r;
  } else if (type == "FeatureCollection") {
    const auto features = document.find("features");
    if (features == document.end() || !features->is_array()) {
      return InterchangeFailure(0, "features: expected an array");
    }
    for (std::size_t i = 0; i < features->size(); ++i) {
      if (TInterchangeResult r = take((*features)[i], "features[" + std::to_string(i) + "]"); !r)
        return r;
    }
  } else {
    return InterchangeFailure(0, "expected a GeoJSON FeatureCollection or Feature");
  }
  ReplaceLandMarks(Store, std::move(landmarks));
  return result;
}
