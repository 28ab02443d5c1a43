// The status bar's text for the point under the cursor: the map image pixel, the position in
// decimal degrees and in degrees, minutes and seconds, and its UTM zone, easting and northing.
#pragma once

#include <QString>

#include "KVL_geomap_types.h"

class TGeoMap;

// Control is a point of the control, in control pixels. Without a map image the text is empty;
// until the calibration is usable for its model the pixel is followed by the reason
// (CalibrationShortfall) instead of a position.
QString CursorReadout(const TGeoMap& Map, TPoint Control);

// Why the map's calibration cannot give positions yet ("the UTM model needs 3 points, 1 given");
// empty when it can.
QString CalibrationShortfall(const TGeoMap& Map);
