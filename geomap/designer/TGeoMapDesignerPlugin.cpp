#include "TGeoMapDesignerPlugin.h"

#include "KVL_geomap.h"

QString TGeoMapDesignerPlugin::toolTip() const {
  return QStringLiteral("Raster map tied to geographic coordinates");
}

QString TGeoMapDesignerPlugin::whatsThis() const {
  return QStringLiteral(
      "TGeoMap shows a calibrated raster map with graticules, UTM grids and landmarks.");
}

QWidget* TGeoMapDesignerPlugin::createWidget(QWidget* Parent) { return new TGeoMap(Parent); }

// A new control on a form gets the control's own default size.
QString TGeoMapDesignerPlugin::domXml() const {
  return QStringLiteral(
             "<ui language=\"c++\"><widget class=\"TGeoMap\" name=\"geoMap\">"
             "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>%1</width>"
             "<height>%2</height></rect></property></widget></ui>")
      .arg(TGeoMap::kDefaultWidth)
      .arg(TGeoMap::kDefaultHeight);
}
