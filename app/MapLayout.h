// The stored layout of the launcher's two map controls: the property values a window layout
// gives them, applied through their setters as a loaded layout is.
#pragma once

#include <QRect>
#include <string>

#include "KVL_geomap_render.h"
#include "KVL_geomap_types.h"

class TGeoMap;

// The picture's properties keep the renderer's defaults, stated there once.
struct TMapLayout : TRenderSettings {
  bool AllowPan = true;
  TCalibModel CalibModel = cmUndefined;
  bool ConfinePanToMapImage = true;
  int32_t UTMZone = 0;
  THemisphere UTMHemisphere = hemiNorth;
  TMouseActMode MouseAction = maPan;
};

// Both map controls carry the same values.
inline const TMapLayout kLauncherMapLayout{};

// Places Map at Geometry and gives it the values of Layout, with no view entering its zoom
// history.
void ApplyMapLayout(TGeoMap& Map, const QRect& Geometry, const TMapLayout& Layout);
