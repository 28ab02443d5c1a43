#include "KVL_geomap_interchange_gpx.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "KVL_geomap_interchange_fields.h"
#include "KVL_utf8.h"

namespace {

constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* kOurNamespace = "urn:velmo:landmark:1";
constexpr const char* kExtensionElement = "velmo:landmark";

// The fields that GPX elements of their own carry, with those elements.
struct TStandardElement {
  const char* Element;
  const char* Field;
};
constexpr TStandardElement kStandard[] = {
    {"name", "name"}, {"desc", "caption"}, {"sym", "symbol"}, {"type", "class"}};

bool IsStandardField(std::string_view Field) {
  for (const TStandardElement& s : kStandard) {
    if (Field == s.Field) return true;
  }
  return false;
}

// Text as XML 1.0 can hold it: the control characters it has no place for (all below 32 but tab,
// line feed and carriage return) become "?", bytes that are not UTF-8 U+FFFD.
std::string XmlText(const std::string& Text) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const std::size_t length = Utf8CharLength(Text, i);
    const char32_t c = length == 1 && static_cast<unsigned char>(Text[i]) >= 0x80
                           ? kReplacement
                           : Utf8Decode(Text, i, length);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += '?';
    } else if (c == 0xFFFE || c == 0xFFFF) {
      Utf8Append(out, kReplacement);
    } else {
      Utf8Append(out, c);
    }
    i += length;
  }
  return out;
}

// The element name without a namespace prefix.
std::string_view LocalName(const pugi::xml_node& Node) {
  const std::string_view name = Node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& Node, std::string_view Local) {
  for (const pugi::xml_node& child : Node.children()) {
    if (child.type() == pugi::node_element && LocalName(child) == Local) return child;
  }
  return {};
}

class TWaypointReader {
 public:
  TWaypointReader(std::string_view Text, const TLandMark& Template)
      : FLines(Text), FTemplate(Template) {}

  // The landmark of the wpt Node, the Index-th (1-based); a failure names them.
  TInterchangeResult Read(const pugi::xml_node& Node, int Index, TLandMark& LandMark) {
    FLine = FLines.LineOf(static_cast<std::size_t>(std::max<ptrdiff_t>(0, Node.offset_debug())));
    FWhere = "wpt " + std::to_string(Index);
    TLandMark m = FTemplate;
    m.Time = 0.0;
    if (!ParseInterchangeNumber(Node.attribute("lat").value(), m.Latitude) ||
        !ParseInterchangeNumber(Node.attribute("lon").value(), m.Longitude) ||
        !ValidPosition(m.Latitude, m.Longitude)) {
      return Fail("lat and lon must be numbers within -90 ... 90 and -180 ... 180");
    }
    if (const pugi::xml_node ele = Child(Node, "ele")) {
      if (!ParseInterchangeNumber(ele.child_value(), m.Altitude)) return Fail("bad <ele>");
    }
    if (const pugi::xml_node time = Child(Node, "time")) {
      if (!ParseIsoTime(time.child_value(), m.Time)) return Fail("bad <time>");
    }
    for (const TStandardElement& s : kStandard) {
      // Foreign symbol names and classes are common in GPX: they keep the default.
      if (const pugi::xml_node e = Child(Node, s.Element))
        FindLandMarkField(s.Field)->Set(m, e.child_value());
    }
    if (!Child(Node, "desc")) {
      if (const pugi::xml_node cmt = Child(Node, "cmt"))
        FindLandMarkField("caption")->Set(m, cmt.child_value());
    }
    const pugi::xml_node ours = Child(Child(Node, "extensions"), "landmark");
    for (const pugi::xml_attribute& a : ours.attributes()) {
      const TLandMarkField* field = FindLandMarkField(a.name());
      if (!field || IsStandardField(field->Name)) continue;
      if (!field->Set(m, a.value())) {
        return Fail(std::string("attribute ") + field->Name + "=\"" + a.value() + "\" is not " +
                    FieldKindDescription(field->Kind));
      }
    }
    LandMark = m;
    return InterchangeOk();
  }

 private:
  TInterchangeResult Fail(const std::string& Reason) const {
    return InterchangeFailure(FLine, FWhere + ": " + Reason);
  }

  TLineCounter FLines;
  const TLandMark& FTemplate;
  int64_t FLine = 0;
  std::string FWhere;
};

}  // namespace

TInterchangeResult FormatGpx(const TLandMarkStore& Store, std::string& Text) {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node gpx = doc.append_child("gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = "Velmo";
  gpx.append_attribute("xmlns") = kGpxNamespace;
  gpx.append_attribute("xmlns:velmo") = kOurNamespace;
  int index = 0;
  for (const TLandMark& m : Store.Entries()) {
    ++index;
    if (!ValidPosition(m.Latitude, m.Longitude) || !std::isfinite(m.Altitude)) {
      return InterchangeFailure(0, "landmark " + std::to_string(index) +
                                       ": GPX needs a latitude of -90 ... 90, a longitude of "
                                       "-180 ... 180 and a finite altitude");
    }
    pugi::xml_node wpt = gpx.append_child("wpt");
    wpt.append_attribute("lat") = InterchangeNumber(m.Latitude).c_str();
    wpt.append_attribute("lon") = InterchangeNumber(m.Longitude).c_str();
    wpt.append_child("ele").text() = InterchangeNumber(m.Altitude).c_str();
    if (const std::string time = IsoTime(m.Time); !time.empty()) {
      wpt.append_child("time").text() = time.c_str();
    }
    for (const TStandardElement& s : kStandard) {
      const std::string value = XmlText(FindLandMarkField(s.Field)->Get(m));
      if (!value.empty()) wpt.append_child(s.Element).text() = value.c_str();
    }
    pugi::xml_node ours = wpt.append_child("extensions").append_child(kExtensionElement);
    for (const TLandMarkField& field : LandMarkFields()) {
      if (!IsStandardField(field.Name)) {
        ours.append_attribute(field.Name) = XmlText(field.Get(m)).c_str();
      }
    }
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  Text = out.str();
  return InterchangeOk();
}

TInterchangeResult ReadGpx(std::string_view Text, TLandMarkStore& Store) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(Text.data(), Text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    return InterchangeFailure(LineOfOffset(Text, static_cast<std::size_t>(parsed.offset)),
                              std::string("not well-formed XML: ") + parsed.description());
  }
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root) != "gpx") {
    return InterchangeFailure(0,
                              "the root element is <" + std::string(root.name()) + ">, not <gpx>");
  }
  TWaypointReader reader(Text, Store.LandMarkDefault());
  std::vector<TLandMark> landmarks;
  int index = 0;
  for (const pugi::xml_node& node : root.children()) {
    if (node.type() != pugi::node_element || LocalName(node) != "wpt") continue;
    TLandMark m;
    if (TInterchangeResult r = reader.Read(node, ++index, m); !r) return r;
    landmarks.push_back(std::move(m));
  }
  ReplaceLandMarks(Store, std::move(landmarks));
  return InterchangeOk();
}
