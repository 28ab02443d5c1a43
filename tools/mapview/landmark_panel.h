// The landmark dock: the symbol and caption that the next landmark gets, and the operations at a
// map pixel: add, find the nearest, remove the nearest. Object names: "landmarkSymbol",
// "landmarkCaption", "landmarkFound".
#pragma once

#include <QWidget>

#include "KVL_geomap_types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TGeoMap;

class LandmarkPanel : public QWidget {
  Q_OBJECT

 public:
  LandmarkPanel(TGeoMap& Map, QWidget* Parent = nullptr);

  // Each takes a map image pixel; false, with a message box, where the map has no calibration.
  bool AddAt(TPoint Pixel);
  bool FindNearest(TPoint Pixel);
  bool RemoveNearest(TPoint Pixel);

 signals:
  void LandmarksChanged();

 private:
  bool Position(TPoint Pixel, double& Lat, double& Long, const QString& Title);

  TGeoMap& FMap;
  QComboBox* FSymbol;
  QLineEdit* FCaption;
  QLabel* FFound;
};
