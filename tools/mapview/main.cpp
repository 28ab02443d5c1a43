// velmo-mapview [FILE]: views and calibrates a map; FILE is a map image or a calibration file.
#include <QApplication>

#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Velmo");
  QApplication::setApplicationName("velmo-mapview");
  MapViewWindow window;
  window.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) window.OpenFile(arguments[1]);
  return QApplication::exec();
}
