#include "KVL_geomap_interchange_gpx.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <string>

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

// Text with the escapes that pugixml writes: in element text &, < and >; in attribute values &,
// < and " and the blanks that an attribute value would otherwise lose (tab, line feed, carriage
// return) as character references.
void WriteEscaped(TInterchangeOutput& Out, std::string_view Text, bool Attribute) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char* escape = nullptr;
    switch (Text[i]) {
      case '&': escape = "&amp;"; break;
      case '<': escape = "&lt;"; break;
      case '>': escape = Attribute ? nullptr : "&gt;"; break;
      case '"': escape = Attribute ? "&quot;" : nullptr; break;
      case '\t': escape = Attribute ? "&#09;" : nullptr; break;
      case '\n': escape = Attribute ? "&#10;" : nullptr; break;
      case '\r': escape = Attribute ? "&#13;" : nullptr; break;
      default: break;
    }
    if (!escape) continue;
    Out << Text.substr(run, i - run) << escape;
    run = i + 1;
  }
  Out << Text.substr(run);
}

// The element name without a namespace prefix.
std::string_view LocalName(std::string_view Name) {
  const std::size_t colon = Name.find(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}
std::string_view LocalName(const pugi::xml_node& Node) { return LocalName(Node.name()); }

// The name in the tag that starts Tag ("<name ..." or "</name ...").
std::string_view ElementName(std::string_view Tag) {
  const std::size_t start = Tag.size() > 1 && Tag[1] == '/' ? 2 : 1;
  const std::size_t end = Tag.find_first_of(" \t\r\n/>", start);
  return Tag.substr(start, (end == std::string_view::npos ? Tag.size() : end) - start);
}

bool StartsWith(std::string_view Text, std::size_t Pos, std::string_view Prefix) {
  return Text.substr(Pos, Prefix.size()) == Prefix;
}

// Finds the elements of the root of a GPX document one at a time in a window of the input, so
// that each is parsed on its own and the document is never held as one tree. Between the root's
// elements it checks only the nesting of the tags; pugixml checks each waypoint whole.
class TGpxScanner {
 public:
  explicit TGpxScanner(TInterchangeInput& Input) : FInput(Input) {}

  // Reads the prolog and the root's start tag, which must be <gpx>.
  TInterchangeResult Start() {
    // The scanner looks for ASCII bytes: a byte order mark or a zero byte in the first two says
    // that the file has wider characters.
    Has(1);
    const std::string_view head = FInput.Window().substr(0, 2);
    if (head == "\xFE\xFF" || head == "\xFF\xFE" || head.find('\0') != std::string_view::npos) {
      return InterchangeFailure(1, "GPX in UTF-16 or UTF-32 is not read: save it as UTF-8");
    }
    std::size_t pos = 0;
    while (true) {
      pos = Find("<", pos);
      if (pos == kNone) return Malformed(FInput.Window().size(), "no document element found");
      if (!IsMarkupOtherThanTag(pos)) break;
      pos = MarkupEnd(pos);
      if (pos == kNone) return Malformed(FInput.Window().size(), "unexpected end of data");
    }
    const std::size_t end = MarkupEnd(pos);
    if (end == kNone) return Malformed(FInput.Window().size(), "unexpected end of data");
    const std::string_view tag = FInput.Window().substr(pos, end - pos);
    FRoot = std::string(ElementName(tag));
    FClosed = tag.ends_with("/>");
    // The prolog and the root's start tag, closed, tell the encoding and whether they are
    // well-formed.
    std::string prolog(FInput.Window().substr(0, end));
    if (!FClosed) prolog += "</" + FRoot + ">";
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(prolog.data(), prolog.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
      return Malformed(static_cast<std::size_t>(parsed.offset), parsed.description());
    }
    FEncoding = parsed.encoding;
    if (LocalName(FRoot) != "gpx") {
      return InterchangeFailure(0, "the root element is <" + FRoot + ">, not <gpx>");
    }
    FInput.Drop(end);
    return InterchangeOk();
  }

  // The next element of the root, which the window then starts with; empty after the root's
  // end tag. The element stays valid until the next call.
  TInterchangeResult NextChild(std::string_view& Element) {
    FInput.Drop(FDone);
    FDone = 0;
    Element = {};
    std::size_t pos = 0;
    while (!FClosed) {
      pos = Find("<", pos);
      if (pos == kNone) return Malformed(FInput.Window().size(), "<" + FRoot + "> is not closed");
      if (IsMarkupOtherThanTag(pos)) {
        pos = MarkupEnd(pos);
        if (pos == kNone) return Malformed(FInput.Window().size(), "unexpected end of data");
        continue;
      }
      const std::size_t end = MarkupEnd(pos);
      if (end == kNone) return Malformed(FInput.Window().size(), "unexpected end of data");
      const std::string_view tag = FInput.Window().substr(pos, end - pos);
      if (tag[1] == '/') {
        if (ElementName(tag) != FRoot) return Malformed(pos, "start-end tags mismatch");
        FClosed = true;
        break;
      }
      FInput.Drop(pos);
      return ElementAtStart(Element);
    }
    return InterchangeOk();
  }

  // Parses Element, the front of the window, into Doc.
  TInterchangeResult Parse(std::string_view Element, pugi::xml_document& Doc) const {
    const pugi::xml_parse_result parsed =
        Doc.load_buffer(Element.data(), Element.size(), pugi::parse_default, FEncoding);
    if (!parsed) return Malformed(static_cast<std::size_t>(parsed.offset), parsed.description());
    return InterchangeOk();
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  // The element at the front of the window, to its end tag.
  TInterchangeResult ElementAtStart(std::string_view& Element) {
    int64_t depth = 0;
    std::size_t pos = 0;
    while (true) {
      const std::size_t end = MarkupEnd(pos);
      if (end == kNone) return Malformed(FInput.Window().size(), "unexpected end of data");
      if (!IsMarkupOtherThanTag(pos)) {
        const std::string_view tag = FInput.Window().substr(pos, end - pos);
        if (tag[1] == '/') {
          --depth;
        } else if (!tag.ends_with("/>")) {
          ++depth;
        }
      }
      if (depth <= 0) {
        FDone = end;
        Element = FInput.Window().substr(0, end);
        return InterchangeOk();
      }
      pos = Find("<", end);
      if (pos == kNone) return Malformed(FInput.Window().size(), "unexpected end of data");
    }
  }

  // The offset of Needle at or after From, reading more of the input as needed; kNone at the end.
  std::size_t Find(std::string_view Needle, std::size_t From) {
    while (true) {
      const std::size_t found = FInput.Window().find(Needle, From);
      if (found != kNone) return found;
      const std::size_t size = FInput.Window().size();
      From = std::max(From, size >= Needle.size() ? size - Needle.size() + 1 : 0);
      if (!FInput.More()) return kNone;
    }
  }

  // Whether the window holds the byte at Pos, reading more as needed.
  bool Has(std::size_t Pos) {
    while (Pos >= FInput.Window().size()) {
      if (!FInput.More()) return false;
    }
    return true;
  }

  // A comment, processing instruction, CDATA section or document type at Pos (a "<").
  bool IsMarkupOtherThanTag(std::size_t Pos) {
    return Has(Pos + 1) && (FInput.Window()[Pos + 1] == '!' || FInput.Window()[Pos + 1] == '?');
  }

  // The offset just past the markup that starts at Pos (a "<"); kNone when the input ends first.
  std::size_t MarkupEnd(std::size_t Pos) {
    Has(Pos + 9);
    const std::string_view window = FInput.Window();
    const auto past = [this](std::string_view Close, std::size_t From) {
      const std::size_t found = Find(Close, From);
      return found == kNone ? kNone : found + Close.size();
    };
    if (StartsWith(window, Pos, "<!--")) return past("-->", Pos + 4);
    if (StartsWith(window, Pos, "<![CDATA[")) return past("]]>", Pos + 9);
    if (StartsWith(window, Pos, "<?")) return past("?>", Pos + 2);
    // A tag or a document type: up to the ">" outside quotes (and a document type's brackets).
    char quote = 0;
    int brackets = 0;
    for (std::size_t i = Pos + 1; Has(i); ++i) {
      const char c = FInput.Window()[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        return i + 1;
      }
    }
    return kNone;
  }

  TInterchangeResult Malformed(std::size_t Offset, const std::string& Reason) const {
    return InterchangeFailure(FInput.LineAt(Offset), "not well-formed XML: " + Reason);
  }

  TInterchangeInput& FInput;
  std::string FRoot;
  bool FClosed = false;       // the root's end tag (or an empty root) has been read
  std::size_t FDone = 0;      // the length of the element NextChild gave last
  pugi::xml_encoding FEncoding = pugi::encoding_utf8;
};

pugi::xml_node Child(const pugi::xml_node& Node, std::string_view Local) {
  for (const pugi::xml_node& child : Node.children()) {
    if (child.type() == pugi::node_element && LocalName(child) == Local) return child;
  }
  return {};
}

class TWaypointReader {
 public:
  explicit TWaypointReader(const TLandMark& Template) : FTemplate(Template) {}

  // The landmark of the wpt Node, parsed from the front of Input's window, the Index-th
  // (1-based); a failure names them.
  TInterchangeResult Read(const pugi::xml_node& Node, int Index, const TInterchangeInput& Input,
                          TLandMark& LandMark) {
    FLine = Input.LineAt(static_cast<std::size_t>(std::max<ptrdiff_t>(0, Node.offset_debug())));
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

  const TLandMark& FTemplate;
  int64_t FLine = 0;
  std::string FWhere;
};

}  // namespace

TInterchangeResult WriteGpx(const TLandMarkStore& Store, TInterchangeOutput& Out) {
  int index = 0;
  for (const TLandMark& m : Store.Entries()) {
    ++index;
    if (!ValidPosition(m.Latitude, m.Longitude) || !std::isfinite(m.Altitude)) {
      return InterchangeFailure(0, "landmark " + std::to_string(index) +
                                       ": GPX needs a latitude of -90 ... 90, a longitude of "
                                       "-180 ... 180 and a finite altitude");
    }
  }
  // The layout and escaping of pugixml's indented output, which these files had first.
  Out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"Velmo\" "
         "xmlns=\""
      << kGpxNamespace << "\" xmlns:velmo=\"" << kOurNamespace << '"';
  if (Store.Entries().empty()) {
    Out << " />\n";
    return InterchangeOk();
  }
  Out << ">\n";
  std::string value;
  for (const TLandMark& m : Store.Entries()) {
    Out << "  <wpt lat=\"" << InterchangeNumber(m.Latitude) << "\" lon=\""
        << InterchangeNumber(m.Longitude) << "\">\n    <ele>" << InterchangeNumber(m.Altitude)
        << "</ele>\n";
    if (const std::string time = IsoTime(m.Time); !time.empty()) {
      Out << "    <time>" << time << "</time>\n";
    }
    for (const TStandardElement& s : kStandard) {
      value = FindLandMarkField(s.Field)->Get(m);
      if (value.empty()) continue;
      Out << "    <" << s.Element << '>';
      WriteEscaped(Out, XmlText(value), false);
      Out << "</" << s.Element << ">\n";
    }
    Out << "    <extensions>\n      <" << kExtensionElement;
    for (const TLandMarkField& field : LandMarkFields()) {
      if (IsStandardField(field.Name)) continue;
      Out << ' ' << field.Name << "=\"";
      WriteEscaped(Out, XmlText(field.Get(m)), true);
      Out << '"';
    }
    Out << " />\n    </extensions>\n  </wpt>\n";
  }
  Out << "</gpx>\n";
  return InterchangeOk();
}

TInterchangeResult FormatGpx(const TLandMarkStore& Store, std::string& Text) {
  std::string text;
  TInterchangeOutput out(text);
  const TInterchangeResult result = WriteGpx(Store, out);
  if (result) Text = std::move(text);
  return result;
}

TInterchangeResult ReadGpx(std::string_view Text, TLandMarkStore& Store) {
  TInterchangeInput input(Text);
  return ReadGpx(input, Store);
}

TInterchangeResult ReadGpx(TInterchangeInput& Input, TLandMarkStore& Store) {
  TGpxScanner scanner(Input);
  if (TInterchangeResult r = scanner.Start(); !r) return r;
  TWaypointReader reader(Store.LandMarkDefault());
  TLandMarkFiller landmarks(Store);
  pugi::xml_document doc;
  int index = 0;
  while (true) {
    std::string_view element;
    if (TInterchangeResult r = scanner.NextChild(element); !r) return r;
    if (element.empty()) break;
    if (LocalName(ElementName(element)) != "wpt") continue;
    if (TInterchangeResult r = scanner.Parse(element, doc); !r) return r;
    TLandMark m;
    if (TInterchangeResult r = reader.Read(doc.first_child(), ++index, Input, m); !r) return r;
    landmarks.Add(std::move(m));
  }
  landmarks.Commit();
  return InterchangeOk();
}
