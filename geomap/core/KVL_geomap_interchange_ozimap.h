// OziExplorer .map files (version 2.2), which navigation programs (GPXSee, OsmAnd, GDAL) read
// beside a map image: the image file name, the datum, the projection and up to 30 calibration
// points, each a pixel with its latitude and longitude (degrees and decimal minutes) or, under
// UTM, its grid zone, easting and northing. Pixels count from the image's upper-left corner, as
// ours do.
//
// Our models as .map projections:
//   cmEquiRect       Latitude/Longitude, PolyCal No
//   cmBiquadraticPn  Latitude/Longitude, PolyCal Yes (the points fitted by a polynomial)
//   cmUTM            (UTM) Universal Transverse Mercator, the points in grid coordinates
// The others are refused: our conic fit takes the latitude linear in the distance from the apex,
// so no Lambert Conformal Conic parameters give the same map; Miller's cylinder is not Mercator;
// cmParabolicIp holds lines.
// Datums: gelWGS84 is "WGS 84", gelWGS72 "WGS 72"; another ellipsoid names no datum, so "WGS 84"
// is written with a warning.
#pragma once

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"

// A .map holds at most this many calibration points.
inline constexpr int32_t kOziMapPoints = 30;

// The .map text of Calib (CR LF line ends); it needs the map image size (IWH, the MMPLL corners
// and MM1B come from it). Result.Message holds a warning on success when the datum is not the
// calibration's.
TInterchangeResult FormatOziMap(const TGeoCalibration& Calib, std::string& Text);

// Replaces Calib's calibration points by the used Point lines of Text (those with a pixel; empty
// ones are passed over) and its model by the one the projection line names; the datum sets the
// ellipsoid, a UTM point's grid the zone and hemisphere, the title the caption and the image line
// the map file name. The corner, scale and size lines are not needed and not read. On failure
// Calib is unchanged and the message names the line. A fit error of the model propagates as
// from ReadPointsFile.
TInterchangeResult ReadOziMap(std::string_view Text, TGeoCalibration& Calib);
