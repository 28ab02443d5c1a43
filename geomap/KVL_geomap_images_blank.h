// Blank graticule maps written as map files: a 16-colour BMP of the blank map and its
// calibration file.
#pragma once

#include <functional>
#include <string>

#include "KVL_geomap_blankmap.h"

class TCanvas;
class TMapImage;

// Draws a blank map of Box, lets DrawData add to it, and writes it to BmpFileName as a 16-colour
// BMP and its calibration record as it stands (the box's corners, resolution 0, cmBiquadraticPn,
// identifier kBlankMapDataID) to XmlFileName. Both files are replaced atomically; errors name the
// file and the reason. Before anything is drawn, raises EKVLGeoMapError with Image's name for a
// map beyond the pixel limit of a map image, for a step that gives more lines than the map has
// pixels between the frame's sides (such lines cannot be told apart, and a step too small to
// change the coordinate would never end), and for memory that cannot be had.
void WriteBlankMap(const TMapImage& Image, const TBlankMapBox& Box, const std::string& BmpFileName,
                   const std::string& XmlFileName, const std::function<void(TCanvas&)>& DrawData);
