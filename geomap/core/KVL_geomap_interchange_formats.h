// The GIS interchange formats and the file extensions that name them: the one table from which
// the command-line tool and the viewer both choose a reader or writer, so that they take the same
// files, and the reader and writer of each format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"
#include "KVL_geomap_landmarks.h"

enum class TInterchangeFormat { Points, WorldFile, OziMap, Kmz, Gpx, GeoJson };

// What a format holds: a calibration or landmarks, never both.
enum class TInterchangeContent { Calibration, Landmarks };

struct TInterchangeFormatInfo {
  TInterchangeFormat Format;
  std::string_view Name;  // for file dialogs
};

struct TInterchangeExtension {
  std::string_view Extension;  // lower case, without the point
  TInterchangeFormat Format;
};

inline constexpr TInterchangeFormatInfo kInterchangeFormats[] = {
    {TInterchangeFormat::Points, "Calibration points"},
    {TInterchangeFormat::WorldFile, "World files"},
    {TInterchangeFormat::OziMap, "OziExplorer maps"},
    {TInterchangeFormat::Kmz, "KMZ ground overlays"},
    {TInterchangeFormat::Gpx, "GPX"},
    {TInterchangeFormat::GeoJson, "GeoJSON"},
};

// A format's extensions in the order file dialogs list them.
inline constexpr TInterchangeExtension kInterchangeExtensions[] = {
    {"points", TInterchangeFormat::Points},  {"jgw", TInterchangeFormat::WorldFile},
    {"bpw", TInterchangeFormat::WorldFile},  {"wld", TInterchangeFormat::WorldFile},
    {"map", TInterchangeFormat::OziMap},     {"kmz", TInterchangeFormat::Kmz},
    {"gpx", TInterchangeFormat::Gpx},
    {"geojson", TInterchangeFormat::GeoJson},
    {"json", TInterchangeFormat::GeoJson},
};

// The extension of the file name in Path, after its last point, lower-cased; empty when the
// name has none.
std::string LoweredExtension(std::string_view Path);

// The format that the extension of Path names, in any case; nullopt when it names none.
std::optional<TInterchangeFormat> InterchangeFormatOf(std::string_view Path);

TInterchangeContent InterchangeContent(TInterchangeFormat Format);

// The reader and the writer of Format. A calibration is read as ReadPointsFile and
// CalibrationFromWorldFile read it: Model is the model it gets, Image the map image size that a
// world file needs (it holds none); a .map names its own model (Model is not used). The text of
// a KMZ is its KML document (KVL_geomap_interchange_kml.h; the archive itself is written and
// read by KVL_geomap_interchange_kmz.h), naming the calibration's map file. A format of
// the other content is refused, Calib or Store unchanged. A writer's warning comes back in the
// Message of a successful result.
TInterchangeResult ReadInterchangeCalibration(TInterchangeFormat Format, std::string_view Text,
                                              TImageSize Image, TCalibModel Model,
                                              TGeoCalibration& Calib);
TInterchangeResult FormatInterchangeCalibration(TInterchangeFormat Format,
                                                const TGeoCalibration& Calib, std::string& Text);
TInterchangeResult ReadInterchangeLandmarks(TInterchangeFormat Format, std::string_view Text,
                                            TLandMarkStore& Store);
TInterchangeResult FormatInterchangeLandmarks(TInterchangeFormat Format,
                                              const TLandMarkStore& Store, std::string& Text);
// The landmark readers and writers on files, a block at a time, so that neither the file nor a
// document tree of it is held whole. Loading fails with "cannot open" when Path is not a regular
// file that can be read. Saving replaces Path atomically and leaves it as it was on a refusal;
// a failure to write raises EFileError.
TInterchangeResult LoadInterchangeLandmarks(TInterchangeFormat Format, const std::string& Path,
                                            TLandMarkStore& Store);
TInterchangeResult SaveInterchangeLandmarks(TInterchangeFormat Format,
                                            const TLandMarkStore& Store, const std::string& Path);
