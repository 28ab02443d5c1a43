// Properties and view operations of the map control that repaint: the room takes the value
// (comparing or clamping), then the control repaints where the property repaints.
#include "KVL_geomap.h"

void TGeoMap::SetAntiAlias(bool Value) {
  FRenderer.SetAntiAlias(Value);
  Paint();
}

void TGeoMap::SetCacheMagLimit(double Value) {
  FRenderer.SetCacheMagLimit(Value);
  // At or above the full limit no cache is ever used, so the picture cannot change.
  if (Magnification() < TRenderSettings::kFullCacheMagLimit) Paint();
}

void TGeoMap::SetColorBackGnd(TColor Value) {
  FRenderer.SetColorBackGnd(Value);
  Paint();
}

void TGeoMap::SetColorGraticule(TColor Value) {
  FRenderer.SetColorGraticule(Value);
  Paint();
}

void TGeoMap::SetColorCalibPoints(TColor Value) {
  FRenderer.SetColorCalibPoints(Value);
  Paint();
}

void TGeoMap::SetColorFrame(TColor Value) {
  FRenderer.SetColorFrame(Value);
  Paint();
}

void TGeoMap::SetEmptyMsg(const std::string& Value) {
  FRenderer.SetEmptyMsg(Value);
  Paint();
}

void TGeoMap::SetFrameStyle(TFrameStyle Value) {
  if (FRenderer.SetFrameStyle(Value)) Paint();
}

void TGeoMap::SetGratLineDist(double Value) {
  FRenderer.SetGratLineDist(Value);
  Paint();
}

void TGeoMap::SetUTMGridDist(int32_t Value) {
  FRenderer.SetUTMGridDist(Value);
  Paint();
}

void TGeoMap::SetShowGraticule(TShowGrat Value) {
  if (FRenderer.SetShowGraticule(Value)) Paint();
}

void TGeoMap::SetLMRandomDisplayThreshold(int32_t Value) {
  if (FLandMarks.SetLMRandomDisplayThreshold(Value)) Paint();
}

void TGeoMap::SetMagnification(double Value) {
  if (FView.SetMagnification(Value)) Paint();
}

void TGeoMap::SetSuppressPaint(bool Value) {
  if (Value == FSuppressPaint) return;
  FSuppressPaint = Value;
  if (!FSuppressPaint) Paint();
}

void TGeoMap::SetTopLeft(TPoint Value) {
  FView.SetTopLeft(Value);
  Paint();
}

void TGeoMap::ZoomHistory(int32_t Index) {
  if (FView.ZoomHistory(Index)) Paint();
}

void TGeoMap::ZoomFitPage() {
  if (FView.ZoomFitPage()) Paint();
}

void TGeoMap::BringMapPixelToCenter(TPoint APoint) {
  FView.BringMapPixelToCenter(APoint);
  Paint();
}

void TGeoMap::BringLocationToCenter(double Latitude, double Longitude) {
  int32_t x = 0, y = 0;
  if (!CalcPixelCoords(Latitude, Longitude, x, y)) return;
  FView.BringImagePixelToCenterWithin(TPoint{x, y});
  Paint();
}

double TGeoMap::LastClickLatitude() const {
  bool valid = false;
  const double lat = CalcLatitude(FMouse.LastClickPos(), valid);
  return valid ? lat : 0.0;
}

double TGeoMap::LastClickLongitude() const {
  bool valid = false;
  const double lon = CalcLongitude(FMouse.LastClickPos(), valid);
  return valid ? lon : 0.0;
}
