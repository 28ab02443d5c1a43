// The choices of a print before the printer's own dialog: the size (fit to the page, a map scale
// when the calibration gives a resolution, or map image pixels per millimetre) and the
// orientation. Object names: "fitPage", "mapScale", "mapScaleValue", "pixelsPerMm",
// "pixelsPerMmValue", "orientation".
#pragma once

#include <QDialog>
#include <optional>

#include "map_print.h"

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

class PrintOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Resolution: metres per map image pixel, none when the calibration gives none (the map scale
  // is then not offered).
  PrintOptionsDialog(const PrintRequest& Start, std::optional<double> Resolution,
                     QWidget* Parent = nullptr);
  PrintRequest Request() const;

 private:
  QRadioButton* FFitPage;
  QRadioButton* FMapScale;
  QRadioButton* FPixelsPerMm;
  QSpinBox* FScaleValue;
  QDoubleSpinBox* FPixelsValue;
  QComboBox* FOrientation;
};
