// The status bar's text for the point under the cursor: the map image pixel, the position in
// decimal degrees and in degrees, minutes and seconds, and its UTM zone, easting and northing.
#pragma once

#include <QString>

#include "KVL_geomap_types.h"

class TGeoMap;

// Control is a point of the control, in control pixels. Without a map image the text is empty;
// without a valid calibration only the pixel is given.
QString CursorReadout(const TGeoMap& Map, TPoint Control);
