/*
 * Sends each interchange format to its own reader or writer, and refuses any format whose content
 * is of the other kind. GPX and GeoJSON landmarks go through TInterchangeInput and
 * TInterchangeOutput, on an in-memory text or on a file stream. The calibration formats work on
 * whole texts. InterchangeContent decides what a format holds, and OtherContent words the refusal
 * from that same answer, so the two always agree. Saving writes through WriteFileAtomically, and a
 * writer's refusal is thrown out as TRefused so that the old file stays in place.
 */
#include "KVL_geomap_interchange_formats.h"

#include <filesystem>

#include "KVL_bytestream.h"
#include "KVL_geomap_interchange_geojson.h"
#include "KVL_geomap_interchange_gpx.h"
#include "KVL_geomap_interchange_kml.h"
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

// Ends a file written atomically without putting it in place.
struct TRefused {};

// Only Gpx and GeoJson have landmark readers; the calibration formats break out of the switch and
// reach the refusal.
TInterchangeResult ReadLandmarks(TInterchangeFormat Format, TInterchangeInput& Input,
                                 TLandMarkStore& Store) {
  switch (Format) {
    case TInterchangeFormat::Gpx:
      return ReadGpx(Input, Store);
    case TInterchangeFormat::GeoJson:
      return ReadGeoJson(Input, Store);
    case TInterchangeFormat::Points:
    case TInterchangeFormat::WorldFile:
    case TInterchangeFormat::OziMap:
    case TInterchangeFormat::Kmz:
      break;
  }
  return OtherContent(Format);
}

TInterchangeResult WriteLandmarks(TInterchangeFormat Format, const TLandMarkStore& Store,
                                  TInterchangeOutput& Out) {
  switch (Format) {
    case TInterchangeFormat::Gpx:
      return WriteGpx(Store, Out);
    case TInterchangeFormat::GeoJson:
      return WriteGeoJson(Store, Out);
    case TInterchangeFormat::Points:
    case TInterchangeFormat::WorldFile:
    case TInterchangeFormat::OziMap:
    case TInterchangeFormat::Kmz:
      break;
  }
  return OtherContent(Format);
}

}  // namespace

// The search stops at the last point or path separator, and only a point yields an extension.
// "Maps/Trip.GPX" gives "gpx", and "v1.2/readme" gives empty because the last hit is the slash.
std::string LoweredExtension(std::string_view Path) {
  const std::size_t point = Path.find_last_of("./\\");
  if (point == std::string_view::npos || Path[point] != '.') return {};
  return AsciiLowered(Path.substr(point + 1));
}

// Compares against the table in order; "geojson" and "json" both name GeoJson.
std::optional<TInterchangeFormat> InterchangeFormatOf(std::string_view Path) {
  const std::string extension = LoweredExtension(Path);
  for (const TInterchangeExtension& known : kInterchangeExtensions) {
    if (known.Extension == extension) return known.Format;
  }
  return std::nullopt;
}

// The four calibration formats break out of the switch to the Calibration answer after it.
TInterchangeContent InterchangeContent(TInterchangeFormat Format) {
  switch (Format) {
    case TInterchangeFormat::Points:
    case TInterchangeFormat::WorldFile:
    case TInterchangeFormat::OziMap:
    case TInterchangeFormat::Kmz:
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
    // The world file is converted only when it parses, and Image supplies the map size that the
    // file itself lacks.
    case TInterchangeFormat::WorldFile: {
      TWorldFile world;
      TInterchangeResult read = ParseWorldFile(Text, world);
      if (read) read = CalibrationFromWorldFile(world, Image, Model, Calib);
      return read;
    }
    case TInterchangeFormat::OziMap:
      return ReadOziMap(Text, Calib);
    // The image file name that ReadKml gives back in image is not used here.
    case TInterchangeFormat::Kmz: {
      std::string image;
      return ReadKml(Text, Image, Calib, image);
    }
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
    case TInterchangeFormat::Kmz:
      // The KML names the calibration's own map file as its overlay image.
      return FormatKml(Calib, Calib.CalibData().MapFName, Text);
    case TInterchangeFormat::Gpx:
    case TInterchangeFormat::GeoJson:
      break;
  }
  return OtherContent(Format);
}

TInterchangeResult ReadInterchangeLandmarks(TInterchangeFormat Format, std::string_view Text,
                                            TLandMarkStore& Store) {
  TInterchangeInput input(Text);
  return ReadLandmarks(Format, input, Store);
}

TInterchangeResult FormatInterchangeLandmarks(TInterchangeFormat Format,
                                              const TLandMarkStore& Store, std::string& Text) {
  // Writes into a local string and moves it into Text only on success, so a refusal leaves Text as
  // it was.
  std::string text;
  TInterchangeOutput out(text);
  const TInterchangeResult result = WriteLandmarks(Format, Store, out);
  if (result) Text = std::move(text);
  return result;
}

TInterchangeResult LoadInterchangeLandmarks(TInterchangeFormat Format, const std::string& Path,
                                            TLandMarkStore& Store) {
  std::error_code error;
  // The error_code overload reports a failure instead of throwing, so a missing path or a
  // directory gets the same "cannot open" as a stream that fails to open.
  if (!std::filesystem::is_regular_file(Path, error)) return InterchangeFailure(0, "cannot open");
  try {
    // Any EFileError thrown inside the try, whether from opening or from reading, is reported as
    // "cannot open".
    TFileStream file(Path, fmOpenRead);
    TInterchangeInput input(file);
    return ReadLandmarks(Format, input, Store);
  } catch (const EFileError&) {
    return InterchangeFailure(0, "cannot open");
  }
}

TInterchangeResult SaveInterchangeLandmarks(TInterchangeFormat Format,
                                            const TLandMarkStore& Store, const std::string& Path) {
  TInterchangeResult result;
  try {
    // The throw of TRefused leaves the lambda without putting the file in place, and the empty
    // catch then returns the writer's failure. Flush runs only on success, so the buffered text
    // reaches the file first. Other exceptions, such as EFileError, pass on to the caller.
    WriteFileAtomically(Path, [&](TFileStream& File) {
      TInterchangeOutput out(File);
      result = WriteLandmarks(Format, Store, out);
      if (!result) throw TRefused();
      out.Flush();
    });
  } catch (const TRefused&) {
  }
  return result;
}
