// The calibration dock: the model, the entry of a point's coordinates for the pixel last clicked,
// the table of points with their residuals and leave-one-out errors, the root mean square and
// CalibQuality, every model that the points allow compared side by side (RMS and leave-one-out
// RMS) with the suspect point named (a double click on a model chooses it), removing the
// selected point and undoing the last removal.
//
// The widgets carry object names, so that tests (and accessibility tools) find them: "model",
// "pendingPixel", "latitude", "longitude", "northing", "easting", "utmZone", "hemisphere",
// "lineKind", "lineValue", "addPoint", "removePoint", "restorePoint", "calibPoints", "rms",
// "quality", "modelComparison", "suspect", "residualScale".
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "KVL_geomap_calibration_quality.h"
#include "KVL_geomap_types.h"
#include "map_overlay.h"

class QComboBox;
class QDoubleSpinBox;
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
  enum Column { colFirst, colSecond, colX, colY, colDx, colDy, colLeaveOneOut, colCount };
  enum ComparisonColumn { cmpModel, cmpRms, cmpLeaveOneOut, cmpSuspect, cmpCount };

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
  // The models that the points allow, fitted side by side, as last shown.
  const std::vector<TModelFit>& ModelFits() const { return FFits; }
  // What the map shows of the calibration being entered.
  CalibrationOverlay Overlay() const;

 signals:
  // The calibration points or the model changed (not by Refresh).
  void CalibrationChanged();
  // The dock shows the calibration anew (after every change, also by Refresh).
  void Shown();

 private:
  void ModelChosen(int Index);
  void RemoveSelected();
  void Restore();
  void ShowEntryForModel();
  void FillTable();
  void FillComparison();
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
  QTableWidget* FComparison;
  QLabel* FSuspect;
  QDoubleSpinBox* FResidualScale;
  std::vector<TModelFit> FFits;
};
