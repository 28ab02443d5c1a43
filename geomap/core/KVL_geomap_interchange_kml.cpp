/*
 * Converts a map calibration to and from a KML GroundOverlay. FormatKml takes the calibration's
 * four image corners, writes them as a LatLonBox when they form an unmirrored rectangle within
 * tolerance and as a gx:LatLonQuad otherwise, and serialises the tree with pugixml. ReadKml parses
 * the whole text, takes the first GroundOverlay, turns either form into four corners, pairs them
 * with the pixel corners of the image and stores them as four calibration quads. BoxOf and QuadOf
 * convert between the two forms, and both use the corner order of TQuad. KmlImageName reads only
 * the overlay's image reference.
 */
#include "KVL_geomap_interchange_kml.h"

#include <array>
#include <cmath>
#include <numbers>
#include <pugixml.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "KVL_geomap_interchange_crs.h"

namespace {

constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";
constexpr const char* kGxNamespace = "http://www.google.com/kml/ext/2.2";
// Corners this close to a rectangle (relative to the map's extent) are written as a LatLonBox.
constexpr double kRectangleTolerance = 1e-9;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Serves both as a point in degrees and as a difference of two points, which is what the operators
// below are used for.
struct TLonLat {
  double X;  // longitude
  double Y;  // latitude
};
TLonLat operator+(TLonLat A, TLonLat B) { return {A.X + B.X, A.Y + B.Y}; }
TLonLat operator-(TLonLat A, TLonLat B) { return {A.X - B.X, A.Y - B.Y}; }
TLonLat operator*(double S, TLonLat A) { return {S * A.X, S * A.Y}; }
double Length(TLonLat A) { return std::hypot(A.X, A.Y); }

// The image corners in the order of gx:LatLonQuad: lower left, lower right, upper right,
// upper left.
using TQuad = std::array<TLonLat, 4>;

TQuad CornersOf(const TCalibData& Data) {
  const auto at = [&Data](TCorners c) {
    return TLonLat{Data.Corners[c].Longit, Data.Corners[c].Latit};
  };
  // Reorders the corners so that index 3 is the top left, from which BoxOf measures the edges.
  return {at(gcoBottomLeft), at(gcoBottomRight), at(gcoTopRight), at(gcoTopLeft)};
}

// A LatLonBox: the box north ... south, west ... east turned by Rotation degrees about its centre.
struct TBox {
  double North, South, East, West, Rotation;
};

// The box whose corners Quad are, when they form an unmirrored rectangle.
std::optional<TBox> BoxOf(const TQuad& Quad) {
  // Example: corners (0,0), (2,0), (2,1), (0,1) give u = (2,0), v = (0,-1), w = 2, h = 1, skew
  // (0,0), a dot product of 0 and cross = -2, so the box is north 1, south 0, east 2, west 0,
  // rotation 0.
  const TLonLat u = Quad[2] - Quad[3];  // along the top edge, left to right
  const TLonLat v = Quad[0] - Quad[3];  // down the left edge
  const double w = Length(u);
  const double h = Length(v);
  if (w == 0.0 || h == 0.0) return std::nullopt;
  const double extent = std::max(w, h);
  // Zero exactly when both diagonals share a midpoint, that is when the corners form a
  // parallelogram; the dot-product test below then demands a right angle.
  const TLonLat skew = (Quad[3] + Quad[1]) - (Quad[2] + Quad[0]);
  // A mirrored or degenerate image gives cross >= 0, and it is written as a quad instead.
  const double cross = u.X * v.Y - u.Y * v.X;  // negative when v is u turned clockwise
  if (Length(skew) > kRectangleTolerance * extent ||
      std::abs(u.X * v.X + u.Y * v.Y) > kRectangleTolerance * w * h || cross >= 0.0) {
    return std::nullopt;
  }
  const TLonLat centre = 0.5 * (Quad[3] + Quad[1]);
  // North and south are the centre plus or minus half the edge lengths along the turned axes, not
  // the corners' true extremes; the rotation is counterclockwise in degrees.
  return TBox{centre.Y + h / 2, centre.Y - h / 2, centre.X + w / 2, centre.X - w / 2,
              std::atan2(u.Y, u.X) * kDegreesPerRadian};
}

// Reverses BoxOf. With the example box it gives turned(-1,-0.5) = (1-1, 0.5-0.5) = (0,0), the
// lower left corner again.
TQuad QuadOf(const TBox& Box) {
  const TLonLat centre{(Box.East + Box.West) / 2, (Box.North + Box.South) / 2};
  const double w = (Box.East - Box.West) / 2;
  const double h = (Box.North - Box.South) / 2;
  const double a = Box.Rotation / kDegreesPerRadian;
  const auto turned = [&](double X, double Y) {
    return centre + TLonLat{X * std::cos(a) - Y * std::sin(a), X * std::sin(a) + Y * std::cos(a)};
  };
  return {turned(-w, -h), turned(w, -h), turned(w, h), turned(-w, h)};
}

// The element name without a namespace prefix.
std::string_view LocalName(const pugi::xml_node& Node) {
  // Drops any prefix, so that "gx:LatLonQuad" and "LatLonQuad" match alike.
  const std::string_view name = Node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns a null node when there is no match. pugixml answers queries on a null node with null
// nodes and empty text, so calls can be chained without checks.
pugi::xml_node Child(const pugi::xml_node& Node, std::string_view Local) {
  for (const pugi::xml_node& child : Node.children()) {
    if (child.type() == pugi::node_element && LocalName(child) == Local) return child;
  }
  return {};
}

// The first element of that local name in document order.
pugi::xml_node Find(const pugi::xml_node& Root, std::string_view Local) {
  // Searches the whole subtree depth-first, so a GroundOverlay inside a Document or Folder is
  // still found.
  return Root.find_node([Local](const pugi::xml_node& n) {
    return n.type() == pugi::node_element && LocalName(n) == Local;
  });
}

TInterchangeResult Fail(std::string_view Text, const pugi::xml_node& Node,
                        const std::string& Reason) {
  // offset_debug is negative when no offset is known, and the line is then reported as 0.
  const std::ptrdiff_t offset = Node.offset_debug();
  return InterchangeFailure(offset < 0 ? 0 : LineOfOffset(Text, static_cast<std::size_t>(offset)),
                            Reason);
}

}  // namespace

TInterchangeResult FormatKml(const TGeoCalibration& Calib, std::string_view ImageName,
                             std::string& Text) {
  const TCalibData& data = Calib.CalibData();
  // Corners come only from a calibration with quads or lines and known extents; anything else is
  // refused before any text is produced.
  if (data.NumCalQuads == 0 && data.NumCalLines == 0) {
    return InterchangeFailure(0, "no calibration points to write");
  }
  if (!Calib.ExtentsComputable()) return InterchangeFailure(0, "the map image size is not known");
  const TQuad quad = CornersOf(data);
  for (const TLonLat& p : quad) {
    // Only the latitude is bounded here; any finite longitude passes.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::abs(p.Y) > 90.0) {
      return InterchangeFailure(0, "the map's corners are not on the globe");
    }
  }
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node kml = doc.append_child("kml");
  kml.append_attribute("xmlns") = kKmlNamespace;
  kml.append_attribute("xmlns:gx") = kGxNamespace;
  pugi::xml_node overlay = kml.append_child("GroundOverlay");
  overlay.append_child("name").text() = data.Caption.c_str();
  overlay.append_child("Icon").append_child("href").text() = std::string(ImageName).c_str();
  // A box is preferred whenever the corners allow it, and the quad is the fallback for skewed or
  // mirrored corners.
  if (const std::optional<TBox> box = BoxOf(quad)) {
    pugi::xml_node node = overlay.append_child("LatLonBox");
    const std::pair<const char*, double> sides[] = {{"north", box->North},
                                                    {"south", box->South},
                                                    {"east", box->East},
                                                    {"west", box->West},
                                                    {"rotation", box->Rotation}};
    for (const auto& [name, value] : sides) {
      node.append_child(name).text() = InterchangeNumber(value).c_str();
    }
  } else {
    std::string coordinates;
    for (const TLonLat& p : quad) {
      if (!coordinates.empty()) coordinates += ' ';
      // Each corner becomes "longitude,latitude", and the pairs are separated by single spaces in
      // TQuad order.
      coordinates += InterchangeNumber(p.X) + ',' + InterchangeNumber(p.Y);
    }
    overlay.append_child("gx:LatLonQuad").append_child("coordinates").text() =
        coordinates.c_str();
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  // Text is assigned only here, so it is unchanged on every refusal above.
  Text = out.str();
  return InterchangeOk();
}

std::string KmlImageName(std::string_view Text) {
  pugi::xml_document doc;
  // A parse failure or an absent element both give an empty name.
  if (!doc.load_buffer(Text.data(), Text.size())) return {};
  return Child(Child(Find(doc, "GroundOverlay"), "Icon"), "href").child_value();
}

TInterchangeResult ReadKml(std::string_view Text, TImageSize Image, TGeoCalibration& Calib,
                           std::string& ImageName) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(Text.data(), Text.size());
  // Every failure return comes before the assignments at the end, so Calib and ImageName stay
  // unchanged on failure.
  if (!parsed) {
    return InterchangeFailure(LineOfOffset(Text, static_cast<std::size_t>(parsed.offset)),
                              std::string("not well-formed XML: ") + parsed.description());
  }
  const pugi::xml_node overlay = Find(doc, "GroundOverlay");
  if (!overlay) return InterchangeFailure(0, "no <GroundOverlay>");
  // The image size is checked after the overlay lookup, so a document without an overlay is
  // reported as such first.
  if (Image.Width <= 0 || Image.Height <= 0) {
    return InterchangeFailure(0, "the size of the overlay's image is not known");
  }
  TQuad quad{};
  if (const pugi::xml_node box = Child(overlay, "LatLonBox")) {
    TBox b{0, 0, 0, 0, 0};
    const std::pair<const char*, double*> sides[] = {{"north", &b.North},
                                                     {"south", &b.South},
                                                     {"east", &b.East},
                                                     {"west", &b.West},
                                                     {"rotation", &b.Rotation}};
    for (const auto& [name, value] : sides) {
      const pugi::xml_node side = Child(box, name);
      // A missing rotation keeps the 0 from b's initialisation; each of the other four sides is
      // required.
      const bool optional = std::string_view(name) == "rotation";
      if (!side && optional) continue;
      if (!side || !ParseInterchangeNumber(side.child_value(), *value)) {
        return Fail(Text, side ? side : box, std::string("<LatLonBox> needs a number in <") +
                                                 name + ">");
      }
    }
    // The comparisons are written negated so that NaN values fail as well.
    if (!(b.North > b.South) || !(b.East > b.West) || std::abs(b.North) > 90.0 ||
        std::abs(b.South) > 90.0) {
      return Fail(Text, box, "<LatLonBox> needs north > south and east > west within the globe");
    }
    quad = QuadOf(b);
  } else if (const pugi::xml_node corners = Child(Child(overlay, "LatLonQuad"), "coordinates")) {
    std::istringstream in{std::string(corners.child_value())};
    std::string tuple;
    int n = 0;
    // Each whitespace-separated tuple must have two or three fields, and a third field is ignored.
    // A tuple of the wrong form, or a latitude beyond 90, stops the loop with n below 4.
    for (; in >> tuple; ++n) {
      const std::vector<std::string_view> fields = InterchangeFields(tuple);
      if (n >= 4 || fields.size() < 2 || fields.size() > 3 ||
          !ParseInterchangeNumber(fields[0], quad[static_cast<std::size_t>(n)].X) ||
          !ParseInterchangeNumber(fields[1], quad[static_cast<std::size_t>(n)].Y) ||
          std::abs(quad[static_cast<std::size_t>(n)].Y) > 90.0) {
        break;
      }
    }
    if (n != 4 || in >> tuple) {
      return Fail(Text, corners,
                  "<gx:LatLonQuad> needs four longitude,latitude pairs in <coordinates>");
    }
  } else {
    return Fail(Text, overlay, "<GroundOverlay> has neither <LatLonBox> nor <gx:LatLonQuad>");
  }
  const double w = Image.Width;
  const double h = Image.Height;
  // Pixel corners in TQuad order. The image's bottom row is y = h, so the lower left corner is (0,
  // h).
  const std::array<std::pair<double, double>, 4> pixels = {{{0, h}, {w, h}, {w, 0}, {0, 0}}};
  // Starts from a copy of the current data, so fields not set below keep their values.
  TCalibData data = Calib.CalibData();
  data.Ellipsoid = gelWGS84;
  data.NumCalLines = 0;
  data.NumCalQuads = 4;
  for (int i = 0; i < 4; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // Fills slots 1 to 4, giving the latitude (Y) before the longitude (X) and then the pixel x
    // and y.
    data.CalQuads[i + 1] = TCalQuad{quad[k].Y, quad[k].X, static_cast<int32_t>(pixels[k].first),
                                    static_cast<int32_t>(pixels[k].second)};
  }
  // Read again from the overlay; it is empty when there is no Icon or href.
  ImageName = Child(Child(overlay, "Icon"), "href").child_value();
  data.MapFName = ImageName;
  StoreReadCalibration(data, cmEquiRect, Calib);
  return InterchangeOk();
}
