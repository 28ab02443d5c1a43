// The map control's published properties in Qt's property system, for Qt Designer and
// QObject::setProperty. The core's enumerations have no Qt, so they are mirrored here as Qt
// enumerations, value for value and name for name; KVL_geomap_qtproperties.cpp checks that the
// two agree. Designer saves a value as GeoMapQt::<name>, which is what uic then compiles.
#pragma once

#include <QObject>

namespace GeoMapQt {
Q_NAMESPACE

enum TCalibModel {
  cmParabolicIp,
  cmBiquadraticPn,
  cmConicConformal,
  cmMillerCylindrical,
  cmEquiRect,
  cmUTM,
  cmUndefined
};
Q_ENUM_NS(TCalibModel)
enum TFrameStyle { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
Q_ENUM_NS(TFrameStyle)
enum THemisphere { hemiNorth, hemiSouth };
Q_ENUM_NS(THemisphere)
enum TMouseActMode {
  maNone,
  maPan,
  maPanHoriz,
  maPanVert,
  maRubberBand,
  maZoom,
  maZoomWind,
  maZoomWindPos,
  maZoomDrag,
  maDragCrossH,
  maDragLabel,
  maRotate,
  maRotAndZoom,
  maRotXOnly,
  maRotZOnly
};
Q_ENUM_NS(TMouseActMode)
enum TShowGrat { sgNone, sgPoints, sgLines, sgPointsAndLines, sgUTMGrid, sgPointsAndUTMGrid };
Q_ENUM_NS(TShowGrat)

}  // namespace GeoMapQt
