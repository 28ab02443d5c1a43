// A program of another project: calibrates a 1000 x 1000 map, converts its middle pixel and
// reads a GPX waypoint (which links the XML library the map core uses). With the widget, it
// also builds a map control on whatever Qt platform it is given.
#include <cstdio>

// Headers named by their folder and by themselves alike.
#include "KVL_geomap_interchange_gpx.h"
#include "velmo/geomap/core/KVL_geomap_calibration.h"
#ifdef WITH_GUI
#include <QApplication>

#include "velmo/geomap/KVL_geomap.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  const TFixedImageExtent image({1000, 1000});
  TGeoCalibration calib(image);
  calib.SetCalibModel(cmEquiRect);
  calib.AddCalibPoint(0.0, 0.0, 0, 0);
  calib.AddCalibPoint(0.0, 10.0, 1000, 0);
  calib.AddCalibPoint(-10.0, 0.0, 0, 1000);
  bool valid = false;
  const double lat = calib.CalcLatitude(500, 500, valid);
  const double lon = calib.CalcLongitude(500, 500, valid);
  std::printf("lat %.6f lon %.6f\n", lat, lon);
  TLandMarkStore store;
  const bool read = static_cast<bool>(ReadGpx("<gpx><wpt lat=\"47.5\" lon=\"8\"/></gpx>", store));
  std::printf("waypoints %d\n", read ? store.NumLandMarks() : -1);
#ifdef WITH_GUI
  QApplication app(argc, argv);
  TGeoMap map;
  map.SetMagnification(2.0);
  map.Paint();
  std::printf("map %d x %d, %s, magnification %.1f\n", map.width(), map.height(),
              map.EmptyMsg().c_str(), map.Magnification());
#endif
  return valid ? 0 : 1;
}
