// The viewer tests own the application; the settings (recent files) go to a directory of their
// own, so that a run neither reads nor changes the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // The window is driven by events sent to it: no display is needed, also when ctest lists the
  // tests. A platform given in the environment still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication::setOrganizationName("VelmoTests");
  QApplication::setApplicationName("test_mapview");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
