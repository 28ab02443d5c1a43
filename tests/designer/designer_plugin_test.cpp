// The map control's Designer plugin, loaded from its file the way Qt Designer loads it: what the
// widget box shows, and a control whose published properties Designer's property editor reads
// and writes through Qt's property system.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>

namespace {

QDesignerCustomWidgetInterface* LoadPlugin() {
  static QPluginLoader loader(QStringLiteral(VELMO_DESIGNER_PLUGIN));
  QObject* instance = loader.instance();
  EXPECT_NE(instance, nullptr) << loader.errorString().toStdString();
  return qobject_cast<QDesignerCustomWidgetInterface*>(instance);
}

TEST(DesignerPlugin, DescribesTheMapControl) {
  QDesignerCustomWidgetInterface* plugin = LoadPlugin();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name(), "TGeoMap");
  EXPECT_EQ(plugin->group(), "Velmo");
  EXPECT_EQ(plugin->includeFile(), "KVL_geomap.h");
  EXPECT_FALSE(plugin->isContainer());
  // Designer takes the new widget's class from domXml; it must be the class the plugin names.
  EXPECT_TRUE(plugin->domXml().contains("<widget class=\"TGeoMap\""));
}

struct TPropertyCase {
  const char* Name;
  QVariant Written;
  QVariant Read;  // compared as text: enumerations read back as their names
  bool Enumeration = false;
};

TEST(DesignerPlugin, CreatesAMapWhosePublishedPropertiesAreEditable) {
  QDesignerCustomWidgetInterface* plugin = LoadPlugin();
  ASSERT_NE(plugin, nullptr);
  QWidget form;
  QWidget* map = plugin->createWidget(&form);
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->metaObject()->className(), "TGeoMap");
  EXPECT_EQ(map->parent(), &form);

  // Every value differs from the default; the clamped ones show that the control's own setter ran.
  const TPropertyCase cases[] = {
      {"AllowPan", false, false},
      {"AntiAlias", false, false},
      {"CalibModel", "cmEquiRect", "cmEquiRect", true},
      {"CacheMagLimit", -1.0, 0.0},
      {"ColorBackGnd", QColor(1, 2, 3), QColor(1, 2, 3)},
      {"ColorGraticule", QColor(4, 5, 6), QColor(4, 5, 6)},
      {"ColorCalibPoints", QColor(7, 8, 9), QColor(7, 8, 9)},
      {"ColorFrame", QColor(10, 11, 12), QColor(10, 11, 12)},
      {"ConfinePanToMapImage", false, false},
      {"EmptyMsg", "Keine Karte", "Keine Karte"},
      {"FrameStyle", "fsRaised", "fsRaised", true},
      {"MaxMapPixels", qlonglong(400'000'000), qlonglong(400'000'000)},
      {"GratLineDist", 75.0, 60.0},
      {"UTMGridDist", 20000000, 10000000},
      {"UTMZone", 33, 33},
      {"UTMHemisphere", "hemiSouth", "hemiSouth", true},
      {"MouseAction", "maZoom", "maZoom", true},
      {"ShowGraticule", "sgLines", "sgLines", true},
  };
  const QMetaObject* meta = map->metaObject();
  for (const TPropertyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int index = meta->indexOfProperty(c.Name);
    ASSERT_GE(index, 0);
    const QMetaProperty property = meta->property(index);
    EXPECT_TRUE(property.isWritable() && property.isDesignable());
    // Enumerations offer their names in Designer's property editor.
    EXPECT_EQ(property.isEnumType(), c.Enumeration);
    EXPECT_NE(map->property(c.Name).toString(), c.Read.toString());
    EXPECT_TRUE(map->setProperty(c.Name, c.Written));
    EXPECT_EQ(map->property(c.Name).toString(), c.Read.toString());
  }
}

TEST(DesignerPlugin, IgnoresEnumerationValuesWithoutAName) {
  QDesignerCustomWidgetInterface* plugin = LoadPlugin();
  ASSERT_NE(plugin, nullptr);
  std::unique_ptr<QWidget> map(plugin->createWidget(nullptr));
  for (const char* name :
       {"CalibModel", "FrameStyle", "UTMHemisphere", "MouseAction", "ShowGraticule"}) {
    SCOPED_TRACE(name);
    const QString before = map->property(name).toString();
    ASSERT_FALSE(before.isEmpty());
    map->setProperty(name, 99);
    EXPECT_EQ(map->property(name).toString(), before);
  }
}

// A form opened at run time, as Designer's preview and QUiLoader open it: the map comes from the
// plugin and takes the form's values, enumerations written with their scope included.
TEST(DesignerPlugin, BuildsTheMapOfAFormAtRunTime) {
  // Only this build's plugin: the loader would load Qt's own Designer plugins (WebEngine's among
  // them) from the library paths as it is made.
  const QStringList libraryPaths = QCoreApplication::libraryPaths();
  QCoreApplication::setLibraryPaths({});
  QUiLoader loader;
  QCoreApplication::setLibraryPaths(libraryPaths);
  loader.addPluginPath(QFileInfo(QStringLiteral(VELMO_DESIGNER_PLUGIN)).absolutePath());
  ASSERT_TRUE(loader.availableWidgets().contains("TGeoMap"));
  QFile file(QStringLiteral(VELMO_MAP_FORM));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::unique_ptr<QWidget> form(loader.load(&file));
  ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
  const QWidget* map = form->findChild<QWidget*>("geoMap");
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->metaObject()->className(), "TGeoMap");
  EXPECT_FALSE(map->property("AllowPan").toBool());
  EXPECT_EQ(map->property("CalibModel").toString(), "cmUTM");
  EXPECT_EQ(map->property("ColorFrame").value<QColor>(), QColor(1, 2, 3));
  EXPECT_EQ(map->property("EmptyMsg").toString(), "Keine Karte");
  EXPECT_EQ(map->property("UTMHemisphere").toString(), "hemiSouth");
  EXPECT_EQ(map->property("ShowGraticule").toString(), "sgLines");
}

}  // namespace
