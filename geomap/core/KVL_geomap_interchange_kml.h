// A calibrated map as a KML GroundOverlay, the document of a KMZ file beside its image:
//
//   <GroundOverlay><name>caption</name><Icon><href>map.jpg</href></Icon>
//     <LatLonBox><north/><south/><east/><west/><rotation/></LatLonBox>     or
//     <gx:LatLonQuad><coordinates>lon,lat ... (lower left, lower right, upper right,
//       upper left)</coordinates></gx:LatLonQuad></GroundOverlay>
//
// The four image corners come from the calibration. When they form a rectangle in longitude and
// latitude, not mirrored (a north-up map, or one turned about its centre), the LatLonBox with its
// rotation (degrees, counterclockwise) says it; any other map gets the four corners as a
// gx:LatLonQuad, which Google Earth stretches the image over. Reading takes either form back as
// four calibration points at the image corners.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"

// The KML document of Calib's map, whose image the KMZ holds as ImageName. Refused without
// calibration points or a known image size, and under a model whose corners are not
// geographic coordinates.
TInterchangeResult FormatKml(const TGeoCalibration& Calib, std::string_view ImageName,
                             std::string& Text);
// The first GroundOverlay of the KML document Text as a calibration of four points at the corners
// of an image of size Image, with the model cmEquiRect on WGS 84; its image's name (the Icon's
// href) in ImageName and as the map file name.
// On failure Calib is unchanged and the message names the element or line at fault.
TInterchangeResult ReadKml(std::string_view Text, TImageSize Image, TGeoCalibration& Calib,
                           std::string& ImageName);
// The href of the first GroundOverlay's Icon; empty when there is none or Text is not XML.
std::string KmlImageName(std::string_view Text);
