#include "KVL_geomap_interchange_formats.h"

#include "KVL_stringl.h"

std::string LoweredExtension(std::string_view Path) {
  const std::size_t point = Path.find_last_of("./\\");
  if (point == std::string_view::npos || Path[point] != '.') return {};
  return AsciiLowered(Path.substr(point + 1));
}

std::optional<TInterchangeFormat> InterchangeFormatOf(std::string_view Path) {
  const std::string extension = LoweredExtension(Path);
  for (const TInterchangeExtension& known : kInterchangeExtensions) {
    if (known.Extension == extension) return known.Format;
  }
  return std::nullopt;
}

TInterchangeContent InterchangeContent(TInterchangeFormat Format) {
  switch (Format) {
    case TInterchangeFormat::Points:
    case TInterchangeFormat::WorldFile:
      break;
    case TInterchangeFormat::Gpx:
    case TInterchangeFormat::GeoJson:
      return TInterchangeContent::Landmarks;
  }
  return TInterchangeContent::Calibration;
}
