// A form that places the map control as Qt Designer saves it, compiled by uic: the generated code
// calls the control's Qt property setters by name, and the values reach the control.
#include <gtest/gtest.h>

#include <QWidget>

#include "KVL_geomap.h"
#include "ui_geomap_form.h"

TEST(GeoMapForm, SetsThePublishedPropertiesOfTheForm) {
  QWidget form;
  Ui::MapForm ui;
  ui.setupUi(&form);
  const TGeoMap& map = *ui.geoMap;
  EXPECT_FALSE(map.AllowPan());
  EXPECT_EQ(map.CalibModel(), cmUTM);
  EXPECT_EQ(map.ColorFrame(), 0x00030201u);
  EXPECT_EQ(map.EmptyMsg(), "Keine Karte");
  EXPECT_EQ(map.GratLineDist(), 2.5);
  EXPECT_EQ(map.UTMZone(), 33);
  EXPECT_EQ(map.UTMHemisphere(), hemiSouth);
  EXPECT_EQ(map.ShowGraticule(), sgLines);
}
