#include "MapLayout.h"

#include "KVL_geomap.h"

void ApplyMapLayout(TGeoMap& Map, const QRect& Geometry, const TMapLayout& Layout) {
  Map.BeginLayoutLoad();
  Map.setGeometry(Geometry);
  Map.SetAllowPan(Layout.AllowPan);
  Map.SetAntiAlias(Layout.AntiAlias);
  Map.SetCalibModel(Layout.CalibModel);
  Map.SetCacheMagLimit(Layout.CacheMagLimit);
  Map.SetColorBackGnd(Layout.ColorBackGnd);
  Map.SetColorGraticule(Layout.ColorGraticule);
  Map.SetColorCalibPoints(Layout.ColorCalibPoints);
  Map.SetColorFrame(Layout.ColorFrame);
  Map.SetConfinePanToMapImage(Layout.ConfinePanToMapImage);
  Map.SetEmptyMsg(Layout.EmptyMsg);
  Map.SetFrameStyle(Layout.FrameStyle);
  Map.SetGratLineDist(Layout.GratLineDist);
  Map.SetUTMGridDist(Layout.UTMGridDist);
  Map.SetUTMZone(Layout.UTMZone);
  Map.SetUTMHemisphere(Layout.UTMHemisphere);
  Map.SetMouseAction(Layout.MouseAction);
  Map.SetShowGraticule(Layout.ShowGraticule);
  Map.EndLayoutLoad();
}
