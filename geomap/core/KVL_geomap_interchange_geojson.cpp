#include "KVL_geomap_interchange_geojson.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "KVL_geomap_interchange_fields.h"

// Members keep the order they are written in: type, geometry, properties.
using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMinCoordinates = 2;  // longitude, latitude
constexpr std::size_t kMaxCoordinates = 3;  // and altitude

// The text form of a property value, or false when its JSON type does not suit the field.
bool FieldText(const TLandMarkField& Field, const json& Value, std::string& Text) {
  switch (Field.Kind) {
    case TFieldKind::Integer:
      if (Value.is_number_unsigned()) {
        Text = std::to_string(Value.get<json::number_unsigned_t>());
      } else if (Value.is_number_integer()) {
        Text = std::to_string(Value.get<json::number_integer_t>());
      } else {
        return false;
      }
      return true;
    case TFieldKind::Boolean:
      if (!Value.is_boolean()) return false;
      Text = Value.get<bool>() ? "true" : "false";
      return true;
    case TFieldKind::Color:
      if (Value.is_number_unsigned()) {
        Text = std::to_string(Value.get<json::number_unsigned_t>());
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

// A number as nlohmann-json writes it (the shortest form that reads back, "1.0" for whole
// numbers), which these files had first.
void WriteNumber(TInterchangeOutput& Out, double Value) {
  std::array<char, 64> buffer{};
  const char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), Value);
  Out << std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

// Whether a field's text form is written as a JSON string: texts, symbols and "#rrggbb"
// colours; the other forms are JSON numbers or Booleans already.
bool IsString(const TLandMarkField& Field, const std::string& Text) {
  return Field.Kind == TFieldKind::Text || Field.Kind == TFieldKind::Symbol ||
         (Field.Kind == TFieldKind::Color && Text.front() == '#');
}

// A JSON string with nlohmann-json's escapes. Texts beyond ASCII go through nlohmann-json itself,
// which writes bytes that are not UTF-8 as U+FFFD.
void WriteString(TInterchangeOutput& Out, const std::string& Text) {
  const bool ascii = std::all_of(Text.begin(), Text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    Out << json(Text).dump(-1, ' ', false, json::error_handler_t::replace);
    return;
  }
  constexpr char kHex[] = "0123456789abcdef";
  Out << '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    Out << std::string_view(Text).substr(run, i - run);
    run = i + 1;
    switch (c) {
      case '"': Out << "\\\""; break;
      case '\\': Out << "\\\\"; break;
      case '\b': Out << "\\b"; break;
      case '\f': Out << "\\f"; break;
      case '\n': Out << "\\n"; break;
      case '\r': Out << "\\r"; break;
      case '\t': Out << "\\t"; break;
      default: Out << "\\u00" << kHex[c >> 4] << kHex[c & 0xFu]; break;
    }
  }
  Out << std::string_view(Text).substr(run) << '"';
}

// The bytes of an input as an iterator range for nlohmann-json, which takes them one at a time;
// each block is dropped once the parser has passed it.
class TInputBytes {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    iterator() = default;
    explicit iterator(TInterchangeInput* Input)
        : FInput(Input),
          FByte(Input->Window().data()),
          FEnd(Input->Window().data() + Input->Window().size()) {}
    const char& operator*() const { return *FByte; }
    iterator& operator++() {
      ++FByte;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++FByte;
      return before;
    }
    // Only an iterator at the end of the input equals the end iterator (the one without input).
    bool operator==(const iterator& Other) const {
      const bool atEnd = FByte == FEnd && !Refill();
      const bool otherAtEnd = Other.FByte == Other.FEnd && !Other.Refill();
      return atEnd == otherAtEnd;
    }

   private:
    // Drops the window passed over and reads on; false at the end of the input.
    bool Refill() const {
      if (!FInput) return false;
      FInput->Drop(FInput->Window().size() - static_cast<std::size_t>(FEnd - FByte));
      while (FInput->Window().empty()) {
        if (!FInput->More()) return false;
      }
      FByte = FInput->Window().data();
      FEnd = FByte + FInput->Window().size();
      return true;
    }

    TInterchangeInput* FInput = nullptr;
    mutable const char* FByte = nullptr;
    mutable const char* FEnd = nullptr;
  };

  explicit TInputBytes(TInterchangeInput& Input) : FInput(&Input) {}
  iterator begin() const { return iterator(FInput); }
  iterator end() const { return {}; }

 private:
  TInterchangeInput* FInput;
};

// Builds one JSON value from parser events.
class TJsonBuilder {
 public:
  bool Busy() const { return !FStack.empty(); }
  std::size_t Depth() const { return FStack.size(); }
  void Key(std::string&& Key) { FKey = std::move(Key); }
  // A scalar within the value.
  void Add(json&& Value) { Slot() = std::move(Value); }
  // An array or object: the value itself when nothing is open.
  void Open(json&& Container) {
    json& slot = FStack.empty() ? FValue : Slot();
    slot = std::move(Container);
    FStack.push_back(&slot);
  }
  // Closes the innermost array or object; true when that completes the value.
  bool Close() {
    FStack.pop_back();
    return FStack.empty();
  }
  json Take() { return std::move(FValue); }

 private:
  json& Slot() {
    json& top = *FStack.back();
    if (!top.is_array()) return top[FKey];
    top.push_back(json());
    return top.back();
  }

  json FValue;
  std::vector<json*> FStack;  // the open arrays and objects, outermost first
  std::string FKey;
};

// Parser events of a GeoJSON document: the root object's members are kept as values, except the
// features array, whose features become landmarks one at a time, so that no tree of the whole
// document is built.
class TGeoJsonHandler {
 public:
  TGeoJsonHandler(const TLandMark& Template, TLandMarkFiller& LandMarks)
      : FReader(Template), FLandMarks(LandMarks) {}

  bool null() { return Scalar(json()); }
  bool boolean(bool Value) { return Scalar(Value); }
  bool number_integer(json::number_integer_t Value) { return Scalar(Value); }
  bool number_unsigned(json::number_unsigned_t Value) { return Scalar(Value); }
  bool number_float(json::number_float_t Value, const std::string&) { return Scalar(Value); }
  bool string(std::string& Value) { return Scalar(std::move(Value)); }
  bool binary(json::binary_t& Value) { return Scalar(json::binary(std::move(Value))); }
  bool key(std::string& Key) {
    if (FBuilder.Busy()) {
      FBuilder.Key(std::move(Key));
    } else {
      FKey = std::move(Key);
    }
    return true;
  }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) {
    if (!FBuilder.Busy() && FDepth == 1 && FKey == "features") {
      FDepth = 2;
      FMembers.erase("features");  // a later member of the same name replaces an earlier one
      FHasFeatures = true;
      FLandMarks.Clear();
      FFeatureError.reset();
      FSkipped = 0;
      FIndex = 0;
      return true;
    }
    return Open(json::array());
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t Position, const std::string&,
                   const nlohmann::detail::exception& Error) {
    FParseError = Position;
    FParseErrorId = Error.id;
    FParseErrorText = Error.what();
    return false;
  }

  // What the document says: the features read, or the first fault.
  TInterchangeResult Result(const TInterchangeInput& Input) {
    if (FTooDeep) {
      return InterchangeFailure(
          0, "not valid GeoJSON: nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    if (FParseError) {
      if (FParseErrorId == kNumberOutOfRange) {
        return InterchangeFailure(0, "not valid JSON: " + FParseErrorText);
      }
      // The position counts from 1 and points at the byte after the fault.
      const uint64_t offset = *FParseError > 0 ? *FParseError - 1 : 0;
      const uint64_t inWindow = offset > Input.Dropped() ? offset - Input.Dropped() : 0;
      return InterchangeFailure(Input.LineAt(static_cast<std::size_t>(inWindow)),
                                "not well-formed JSON: " + FParseErrorText);
    }
    const json type = FRootIsObject ? FMembers.value("type", json()) : json();
    if (type == "Feature") {
      TLandMark m;
      bool isPoint = false;
      TInterchangeResult r = FReader.Read(FMembers, "feature", m, isPoint);
      FLandMarks.Clear();
      if (isPoint) FLandMarks.Add(std::move(m));
      if (r && !isPoint) r.Skipped = 1;
      return r;
    }
    if (type != "FeatureCollection") {
      return InterchangeFailure(0, "expected a GeoJSON FeatureCollection or Feature");
    }
    if (!FHasFeatures) return InterchangeFailure(0, "features: expected an array");
    if (FFeatureError) return *FFeatureError;
    TInterchangeResult result = InterchangeOk();
    result.Skipped = FSkipped;
    return result;
  }

 private:
  static constexpr int kNumberOutOfRange = 406;
  // Far beyond GeoJSON's own nesting (a MultiPolygon's coordinates are four arrays deep).
  static constexpr std::size_t kMaxNesting = 128;

  bool Scalar(json&& Value) {
    if (FBuilder.Busy()) {
      FBuilder.Add(std::move(Value));
    } else {
      Complete(std::move(Value));
    }
    return true;
  }

  bool Open(json&& Container) {
    // Each open level holds a value: a file of nothing but "[" would otherwise take gigabytes.
    if (FBuilder.Depth() >= kMaxNesting) {
      FTooDeep = true;
      return false;
    }
    if (!FBuilder.Busy() && FDepth == 0) {
      FDepth = 1;
      FRootIsObject = Container.is_object();
      if (FRootIsObject) return true;
    }
    FBuilder.Open(std::move(Container));
    return true;
  }

  bool Close() {
    if (FBuilder.Busy()) {
      if (FBuilder.Close()) Complete(FBuilder.Take());
    } else {
      --FDepth;  // the features array or the root
    }
    return true;
  }

  // A value in the root object, or a feature.
  void Complete(json&& Value) {
    if (FDepth == 2) {
      Feature(Value);
    } else if (FDepth == 1 && FRootIsObject) {
      if (FKey == "features") FHasFeatures = false;
      FMembers[FKey] = std::move(Value);
    }
  }

  void Feature(const json& Value) {
    const std::string path = "features[" + std::to_string(FIndex++) + "]";
    if (FFeatureError) return;
    TLandMark m;
    bool isPoint = false;
    TInterchangeResult r = FReader.Read(Value, path, m, isPoint);
    if (isPoint) {
      FLandMarks.Add(std::move(m));
    } else if (r) {
      ++FSkipped;
    } else {
      FFeatureError = std::move(r);
    }
  }

  const TFeatureReader FReader;
  TJsonBuilder FBuilder;
  int FDepth = 0;  // 1 in the root object, 2 in its features array, outside FBuilder's value
  bool FRootIsObject = false;
  std::string FKey;
  json FMembers = json::object();  // the root's members but the features array
  bool FHasFeatures = false;
  TLandMarkFiller& FLandMarks;
  std::optional<TInterchangeResult> FFeatureError;
  int32_t FSkipped = 0;
  std::size_t FIndex = 0;
  std::optional<uint64_t> FParseError;
  bool FTooDeep = false;
  int FParseErrorId = 0;
  std::string FParseErrorText;
};

}  // namespace

TInterchangeResult WriteGeoJson(const TLandMarkStore& Store, TInterchangeOutput& Out) {
  int index = 0;
  for (const TLandMark& m : Store.Entries()) {
    ++index;
    if (!ValidPosition(m.Latitude, m.Longitude) || !std::isfinite(m.Altitude)) {
      return InterchangeFailure(0, "landmark " + std::to_string(index) +
                                       ": GeoJSON needs a latitude of -90 ... 90, a longitude of "
                                       "-180 ... 180 and a finite altitude");
    }
  }
  // The layout of nlohmann-json's output with an indent of one space, which these files had first.
  Out << "{\n \"type\": \"FeatureCollection\",\n \"features\": [";
  if (Store.Entries().empty()) {
    Out << "]\n}\n";
    return InterchangeOk();
  }
  std::string text;
  bool first = true;
  for (const TLandMark& m : Store.Entries()) {
    Out << (first ? "\n" : ",\n")
        << "  {\n   \"type\": \"Feature\",\n   \"geometry\": {\n    \"type\": \"Point\",\n"
           "    \"coordinates\": [\n     ";
    first = false;
    WriteNumber(Out, m.Longitude);
    Out << ",\n     ";
    WriteNumber(Out, m.Latitude);
    Out << ",\n     ";
    WriteNumber(Out, m.Altitude);
    Out << "\n    ]\n   },\n   \"properties\": {";
    const char* separator = "\n    \"";
    for (const TLandMarkField& field : LandMarkFields()) {
      Out << separator << field.Name << "\": ";
      separator = ",\n    \"";
      text = field.Get(m);
      if (IsString(field, text)) {
        WriteString(Out, text);
      } else {
        Out << text;
      }
    }
    if (const std::string time = IsoTime(m.Time); !time.empty()) {
      Out << separator << "time\": ";
      WriteString(Out, time);
    }
    Out << "\n   }\n  }";
  }
  Out << "\n ]\n}\n";
  return InterchangeOk();
}

TInterchangeResult FormatGeoJson(const TLandMarkStore& Store, std::string& Text) {
  std::string text;
  TInterchangeOutput out(text);
  const TInterchangeResult result = WriteGeoJson(Store, out);
  if (result) Text = std::move(text);
  return result;
}

TInterchangeResult ReadGeoJson(std::string_view Text, TLandMarkStore& Store) {
  TInterchangeInput input(Text);
  return ReadGeoJson(input, Store);
}

TInterchangeResult ReadGeoJson(TInterchangeInput& Input, TLandMarkStore& Store) {
  TLandMarkFiller landmarks(Store);
  TGeoJsonHandler handler(Store.LandMarkDefault(), landmarks);
  TInputBytes bytes(Input);
  json::sax_parse(bytes.begin(), bytes.end(), &handler);
  TInterchangeResult result = handler.Result(Input);
  if (result) landmarks.Commit();
  return result;
}
