// The calibration dock: the model, the entry of a point's coordinates for the pixel last clicked,
// the table of points with their residuals, the root mean square and CalibQuality, removing the
// selected point and undoing the last removal.
//
// The widgets carry object names, so that tests (and accessibility tools) find them: "model",
// "pendingPixel", "latitude", "longitude", "northing", "easting", "utmZone", "hemisphere",
// "lineKind", "lineValue", "addPoint", "removePoint", "restorePoint", "calibPoints", "rms",
// "quality".
#pragma once

#include <QWidget>
#include <optional>

#include "KVL_geomap_types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class TGeoMap;

class CalibrationPanel : public QWidget {
  Q_OBJECT

 public:
  enum Column { colFirst, colSecond, colX, colY, colDx, colDy, colCount };

  CalibrationPanel(TGeoMap& Map, QWidget* Parent = nullptr);

  // The map image pixel that the next point is given for; the first coordinate field gets the
  // focus.
  void SetPendingPixel(TPoint Pixel);
  std::optional<TPoint> PendingPixel() const { return FPending; }
  // Adds the pending pixel with the typed coordinates. False, with a message box giving the
  // reason, when no pixel is pending, a field does not hold a coordinate or the control refuses.
  bool AddPendingPoint();
  // Shows the control's calibration: after a file was loaded or the map changed.
  void Refresh();

 signals:
  // The calibration points or the model changed (not by Refresh).
  void CalibrationChanged();

 private:
  void ModelChosen(int Index);
  void RemoveSelected();
  void Restore();
  void ShowEntryForModel();
  void FillTable();
  void AfterChange();
  bool AddWithTypedCoordinates(TPoint Pixel);

  TGeoMap& FMap;
  std::optional<TPoint> FPending;
  QComboBox* FModel;
  QLabel* FPixel;
  QStackedWidget* FEntry;
  QLineEdit* FLatitude;
  QLineEdit* FLongitude;
  QLineEdit* FNorthing;
  QLineEdit* FEasting;
  QSpinBox* FZone;
  QComboBox* FHemisphere;
  QComboBox* FLineKind;
  QLineEdit* FLineValue;
  QPushButton* FAdd;
  QTableWidget* FTable;
  QLabel* FRms;
  QLabel* FQuality;
};
