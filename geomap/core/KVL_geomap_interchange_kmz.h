// KMZ files: a zip archive of doc.kml (KVL_geomap_interchange_kml.h) and the map image it names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"

// Writes Path as a KMZ of Calib's GroundOverlay and the bytes of the image file ImagePath, stored
// under its file name. Refusals of FormatKml and files that cannot be read or written fail.
TInterchangeResult SaveKmz(const TGeoCalibration& Calib, const std::string& ImagePath,
                           const std::string& Path);
// The KML document of the KMZ Path (doc.kml, else its first .kml) and the pixel size of the
// image its GroundOverlay names, read from the image's header (JPEG, PNG or BMP). A .kml larger
// than 64 MB is refused; of the image only the first megabyte is read.
TInterchangeResult LoadKmz(const std::string& Path, std::string& Kml, TImageSize& Image);
// The pixel size in the header of a JPEG, PNG or BMP image, both sides at least 1; nullopt for
// other bytes.
std::optional<TImageSize> ImageSizeOfHeader(std::string_view Bytes);
