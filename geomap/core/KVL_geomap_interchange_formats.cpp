#include "KVL_geomap_interchange_formats.h"

#include "KVL_geomap_interchange_geojson.h"
#include "KVL_geomap_interchange_gpx.h"
#include "KVL_geomap_interchange_ozimap.h"
#include "KVL_geomap_interchange_points.h"
#include "KVL_geomap_interchange_worldfile.h"
#include "KVL_stringl.h"

namespace {

TInterchangeResult OtherContent(TInterchangeFormat Format) {
  return InterchangeFailure(0, InterchangeContent(Format) == TInterchangeContent::Landmarks
                                   ? "the format holds landmarks, not a calibration"
                                   : "the format holds a calibration, not landmarks");
}

}  // namespace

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
    case TInterchangeFormat::OziMap:
      break;
    case TInterchangeFormat::Gpx:
    case TInterchangeFormat::GeoJson:
      return TInterchangeContent::Landmarks;
  }
  return TInterchangeContent::Calibration;
}

TInterchangeResult ReadInterchangeCalibration(TInterchangeFormat Format, std::string_view Text,
                                              TImageSize Image, TCalibModel Model,
                                              TGeoCalibration& Calib) {
  switch (Format) {
    case TInterchangeFormat::Points:
      return ReadPointsFile(Text, Model, Calib);
    case TInterchangeFormat::WorldFile: {
      TWorldFile world;
      TInterchangeResult read = ParseWorldFile(Text, world);
      if (read) read = CalibrationFromWorldFile(world, Image, Model, Calib);
      return read;
    }
    case TInterchangeFormat::OziMap:
      return ReadOziMap(Text, Calib);
    case TInterchangeFormat::Gpx:
    case TInterchangeFormat::GeoJson:
      break;
  }
  return OtherContent(Format);
}

TInterchangeResult FormatInterchangeCalibration(TInterchangeFormat Format,
                                                const TGeoCalibration& Calib, std::string& Text) {
  switch (Format) {
    case TInterchangeFormat::Points:
      return FormatPointsFile(Calib, Text);
    case TInterchangeFormat::WorldFile: {
      TWorldFile world;
      const TInterchangeResult written = WorldFileFromCalibration(Calib, world);
      if (written) Text = FormatWorldFile(world);
      return written;
    }
    case TInterchangeFormat::OziMap:
      return FormatOziMap(Calib, Text);
    case TInterchangeFormat::Gpx:
    case TInterchangeFormat::GeoJson:
      break;
  }
  return OtherContent(Format);
}

TInterchangeResult ReadInterchangeLandmarks(TInterchangeFormat Format, std::string_view Text,
                                            TLandMarkStore& Store) {
  switch (Format) {
    case TInterchangeFormat::Gpx:
      return ReadGpx(Text, Store);
    case TInterchangeFormat::GeoJson:
      return ReadGeoJson(Text, Store);
    case TInterchangeFormat::Points:
    case TInterchangeFormat::WorldFile:
    case TInterchangeFormat::OziMap:
      break;
  }
  return OtherContent(Format);
}

TInterchangeResult FormatInterchangeLandmarks(TInterchangeFormat Format,
                                              const TLandMarkStore& Store, std::string& Text) {
  switch (Format) {
    case TInterchangeFormat::Gpx:
      return FormatGpx(Store, Text);
    case TInterchangeFormat::GeoJson:
      return FormatGeoJson(Store, Text);
    case TInterchangeFormat::Points:
    case TInterchangeFormat::WorldFile:
    case TInterchangeFormat::OziMap:
      break;
  }
  return OtherContent(Format);
}
