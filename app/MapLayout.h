// The stored layout of the launcher's two map controls: the property values a window layout
// gives them, applied through their setters as a loaded layout is.
#pragma once

#include <QRect>
#include <string>

#include "KVL_colors.h"
#include "KVL_geomap_types.h"

class TGeoMap;

struct TMapLayout {
  bool AllowPan = true;
  bool AntiAlias = true;
  TCalibModel CalibModel = cmUndefined;
  double CacheMagLimit = 0.6666666666666666;
  TColor ColorBackGnd = clSilver;
  TColor ColorGraticule = clBlue;
  TColor ColorCalibPoints = clRed;
  TColor ColorFrame = clBlack;
  bool ConfinePanToMapImage = true;
  std::string EmptyMsg = "GeoMap: empty";
  TFrameStyle FrameStyle = fsSimple;
  int32_t UTMGridDist = 0;
  int32_t UTMZone = 0;
  THemisphere UTMHemisphere = hemiNorth;
  TMouseActMode MouseAction = maPan;
  TShowGrat ShowGraticule = sgNone;
};

// Both map controls carry the same values.
inline const TMapLayout kLauncherMapLayout{};

// Places Map at Geometry and gives it the values of Layout, with no view entering its zoom
// history.
void ApplyMapLayout(TGeoMap& Map, const QRect& Geometry, const TMapLayout& Layout);
