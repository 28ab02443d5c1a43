#include "cursor_readout.h"

#include "KVL_geobasics.h"
#include "KVL_geomap.h"
#include "KVL_geomap_calibration_quality.h"
#include "KVL_stringl.h"

namespace {

constexpr int kDecimalDegreeDecimals = 6;  // about 0.1 m
constexpr int kSecondDecimals = 2;

// "47° 42' 0.00\" N": the hemisphere letter instead of a sign, as maps print it.
QString DegreesMinutesSeconds(double Value, char Positive, char Negative) {
  const std::string text = FormatDegrees(2, kSecondDecimals, Value < 0 ? -Value : Value);
  return QString::fromStdString(text) + ' ' + QChar(Value < 0 ? Negative : Positive);
}

// In the order of TCalibModel.
const char* const kModelNames[] = {
    QT_TRANSLATE_NOOP("QObject", "graticule"),
    QT_TRANSLATE_NOOP("QObject", "biquadratic"),
    QT_TRANSLATE_NOOP("QObject", "conic"),
    QT_TRANSLATE_NOOP("QObject", "Miller"),
    QT_TRANSLATE_NOOP("QObject", "equirectangular"),
    QT_TRANSLATE_NOOP("QObject", "UTM"),
};

}  // namespace

QString CalibrationShortfall(const TGeoMap& Map) {
  if (CalibrationUsable(Map.Calibration())) return {};
  const TCalibModel model = Map.CalibModel();
  if (model == cmUndefined) return QObject::tr("not calibrated: no calibration model chosen");
  const QString name = QObject::tr(kModelNames[model]);
  if (model == cmParabolicIp) {
    return QObject::tr(
               "not calibrated: the %1 model needs 2 parallels and 2 meridians of 3 points each")
        .arg(name);
  }
  return QObject::tr("not calibrated: the %1 model needs %2 points, %3 given")
      .arg(name)
      .arg(MinCalibPoints(model))
      .arg(Map.CalibData().NumCalQuads);
}

QString CursorReadout(const TGeoMap& Map, TPoint Control) {
  if (Map.MapImgWidth() <= 0 || Map.MapImgHeight() <= 0) return {};
  const TPoint pixel = Map.ControlToMapImage(Control);
  QString text = QObject::tr("x %1  y %2").arg(pixel.X).arg(pixel.Y);
  const QString shortfall = CalibrationShortfall(Map);
  if (!shortfall.isEmpty()) return text + "   (" + shortfall + ')';
  bool latValid = false;
  bool longValid = false;
  const double lat = Map.CalcLatitude(pixel, latValid);
  const double lon = Map.CalcLongitude(pixel, longValid);
  if (!latValid || !longValid) return text;
  text += QObject::tr("   %1, %2   %3  %4")
              .arg(lat, 0, 'f', kDecimalDegreeDecimals)
              .arg(lon, 0, 'f', kDecimalDegreeDecimals)
              .arg(DegreesMinutesSeconds(lat, 'N', 'S'), DegreesMinutesSeconds(lon, 'E', 'W'));
  int zone = 0;
  double easting = 0.0;
  double northing = 0.0;
  LatLongToUTM(Map.CalibData().Ellipsoid, lat, lon, zone, easting, northing);
  if (zone > 0) {
    text += QObject::tr("   UTM %1%2  E %3  N %4")
                .arg(zone)
                .arg(lat < 0 ? 'S' : 'N')
                .arg(easting, 0, 'f', 0)
                .arg(northing, 0, 'f', 0);
  }
  return text;
}
