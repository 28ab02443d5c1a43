// TGeoMap's accessors in Qt's types for Qt's property system: each converts and forwards to the
// control's own property. The mirrored enumerations must match the core's exactly, or a value
// chosen in Qt Designer would land on a different enumerator.
#include <QMetaEnum>

#include "ColorConversion.h"
#include "KVL_geomap.h"

namespace {

template <class Core, class Mirror>
constexpr bool Same(Core A, Mirror B) {
  return static_cast<int>(A) == static_cast<int>(B);
}

// Every mirrored enumerator has the value of the core's enumerator of the same name.
static_assert(Same(::cmParabolicIp, GeoMapQt::cmParabolicIp) &&
              Same(::cmBiquadraticPn, GeoMapQt::cmBiquadraticPn) &&
              Same(::cmConicConformal, GeoMapQt::cmConicConformal) &&
              Same(::cmMillerCylindrical, GeoMapQt::cmMillerCylindrical) &&
              Same(::cmEquiRect, GeoMapQt::cmEquiRect) && Same(::cmUTM, GeoMapQt::cmUTM) &&
              Same(::cmUndefined, GeoMapQt::cmUndefined));
static_assert(Same(::fsNone, GeoMapQt::fsNone) && Same(::fsSimple, GeoMapQt::fsSimple) &&
              Same(::fsLowered, GeoMapQt::fsLowered) && Same(::fsRaised, GeoMapQt::fsRaised) &&
              Same(::fsEmbossed, GeoMapQt::fsEmbossed) && Same(::fsEngraved, GeoMapQt::fsEngraved));
static_assert(Same(::hemiNorth, GeoMapQt::hemiNorth) && Same(::hemiSouth, GeoMapQt::hemiSouth));
static_assert(Same(::maNone, GeoMapQt::maNone) && Same(::maPan, GeoMapQt::maPan) &&
              Same(::maPanHoriz, GeoMapQt::maPanHoriz) && Same(::maPanVert, GeoMapQt::maPanVert) &&
              Same(::maRubberBand, GeoMapQt::maRubberBand) && Same(::maZoom, GeoMapQt::maZoom) &&
              Same(::maZoomWind, GeoMapQt::maZoomWind) &&
              Same(::maZoomWindPos, GeoMapQt::maZoomWindPos) &&
              Same(::maZoomDrag, GeoMapQt::maZoomDrag) &&
              Same(::maDragCrossH, GeoMapQt::maDragCrossH) &&
              Same(::maDragLabel, GeoMapQt::maDragLabel) && Same(::maRotate, GeoMapQt::maRotate) &&
              Same(::maRotAndZoom, GeoMapQt::maRotAndZoom) &&
              Same(::maRotXOnly, GeoMapQt::maRotXOnly) && Same(::maRotZOnly, GeoMapQt::maRotZOnly));
static_assert(Same(::sgNone, GeoMapQt::sgNone) && Same(::sgPoints, GeoMapQt::sgPoints) &&
              Same(::sgLines, GeoMapQt::sgLines) &&
              Same(::sgPointsAndLines, GeoMapQt::sgPointsAndLines) &&
              Same(::sgUTMGrid, GeoMapQt::sgUTMGrid) &&
              Same(::sgPointsAndUTMGrid, GeoMapQt::sgPointsAndUTMGrid));

// QObject::setProperty takes any integer for an enumeration; a value that names no enumerator is
// ignored rather than handed to the core.
template <class Mirror>
bool Named(Mirror Value) {
  return QMetaEnum::fromType<Mirror>().valueToKey(Value) != nullptr;
}

}  // namespace

void TGeoMap::setAllowPan(bool Value) { SetAllowPan(Value); }
void TGeoMap::setAntiAlias(bool Value) { SetAntiAlias(Value); }
GeoMapQt::TCalibModel TGeoMap::calibModel() const {
  return static_cast<GeoMapQt::TCalibModel>(CalibModel());
}
void TGeoMap::setCalibModel(GeoMapQt::TCalibModel Value) {
  if (Named(Value)) SetCalibModel(static_cast<TCalibModel>(Value));
}
void TGeoMap::setCacheMagLimit(double Value) { SetCacheMagLimit(Value); }
QColor TGeoMap::colorBackGnd() const { return ToQColor(ColorBackGnd()); }
void TGeoMap::setColorBackGnd(const QColor& Value) { SetColorBackGnd(FromQColor(Value)); }
QColor TGeoMap::colorGraticule() const { return ToQColor(ColorGraticule()); }
void TGeoMap::setColorGraticule(const QColor& Value) { SetColorGraticule(FromQColor(Value)); }
QColor TGeoMap::colorCalibPoints() const { return ToQColor(ColorCalibPoints()); }
void TGeoMap::setColorCalibPoints(const QColor& Value) { SetColorCalibPoints(FromQColor(Value)); }
QColor TGeoMap::colorFrame() const { return ToQColor(ColorFrame()); }
void TGeoMap::setColorFrame(const QColor& Value) { SetColorFrame(FromQColor(Value)); }
void TGeoMap::setConfinePanToMapImage(bool Value) { SetConfinePanToMapImage(Value); }
QString TGeoMap::emptyMsg() const { return QString::fromStdString(EmptyMsg()); }
void TGeoMap::setEmptyMsg(const QString& Value) { SetEmptyMsg(Value.toStdString()); }
qlonglong TGeoMap::maxMapPixels() const { return MaxMapPixels(); }
void TGeoMap::setMaxMapPixels(qlonglong Value) { SetMaxMapPixels(Value); }
GeoMapQt::TFrameStyle TGeoMap::frameStyle() const {
  return static_cast<GeoMapQt::TFrameStyle>(FrameStyle());
}
void TGeoMap::setFrameStyle(GeoMapQt::TFrameStyle Value) {
  if (Named(Value)) SetFrameStyle(static_cast<TFrameStyle>(Value));
}
void TGeoMap::setGratLineDist(double Value) { SetGratLineDist(Value); }
void TGeoMap::setUTMGridDist(int Value) { SetUTMGridDist(Value); }
void TGeoMap::setUTMZone(int Value) { SetUTMZone(Value); }
GeoMapQt::THemisphere TGeoMap::utmHemisphere() const {
  return static_cast<GeoMapQt::THemisphere>(UTMHemisphere());
}
void TGeoMap::setUTMHemisphere(GeoMapQt::THemisphere Value) {
  if (Named(Value)) SetUTMHemisphere(static_cast<THemisphere>(Value));
}
GeoMapQt::TMouseActMode TGeoMap::mouseAction() const {
  return static_cast<GeoMapQt::TMouseActMode>(MouseAction());
}
void TGeoMap::setMouseAction(GeoMapQt::TMouseActMode Value) {
  if (Named(Value)) SetMouseAction(static_cast<TMouseActMode>(Value));
}
GeoMapQt::TShowGrat TGeoMap::showGraticule() const {
  return static_cast<GeoMapQt::TShowGrat>(ShowGraticule());
}
void TGeoMap::setShowGraticule(GeoMapQt::TShowGrat Value) {
  if (Named(Value)) SetShowGraticule(static_cast<TShowGrat>(Value));
}
