// QGIS georeferencer .points files: the calibration points of the point models as CSV,
//
//   mapX,mapY,pixelX,pixelY,enable
//   16.3,48.2,0,-0,1
//
// mapX is the longitude (easting under cmUTM), mapY the latitude (northing); pixelX is our map
// image column and pixelY minus our row (the georeferencer's pixel Y grows upwards). Both measure
// from the image's upper-left corner, as our pixels do, so nothing else is shifted.
//
// A first line "#CRS: EPSG:n" names the points' CRS where one names them exactly (point models on
// WGS 84: EPSG:4326, or the UTM zone under cmUTM); otherwise there is none and QGIS asks.
//
// Reading takes the columns by their names in the header (any order and case, more columns
// allowed, enable optional), skips blank lines and lines starting with "#", and passes over
// disabled points (enable 0). The "#CRS:" line (EPSG code or WKT, as newer QGIS versions write)
// must name EPSG:4326 or a WGS 84 UTM zone (KVL_geomap_interchange_crs.h); it sets the WGS 84
// ellipsoid and the zone. Pixel positions are rounded to whole pixels (halves to even), as our
// calibration stores them.
#pragma once

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"

// The text of Calib's calibration points; refused for cmParabolicIp (lines, not points) and
// cmUndefined.
TInterchangeResult FormatPointsFile(const TGeoCalibration& Calib, std::string& Text);

// Replaces Calib's calibration points by the enabled points of Text, removes its calibration
// lines, stores Model (a point model) and recalculates; the map file name, caption and UTM
// settings are kept (under cmUTM the zone and hemisphere must be set on Calib before, unless the
// file's CRS line names them; a CRS that does not fit Model is refused). On failure
// Calib is unchanged. Result.Skipped counts the disabled points. A fit error of the model
// (EKVLError, as from RecalcCalibration) propagates after the calibration is restored.
TInterchangeResult ReadPointsFile(std::string_view Text, TCalibModel Model, TGeoCalibration& Calib);
