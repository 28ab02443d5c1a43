// The viewer driven as a person drives it: real X input events from xdotool on the window on a
// virtual display (ctest starts one for this test alone), so the events take the paths a mouse
// and a keyboard take. Open a map through the file dialog, zoom by a window, pan, go back, choose
// a model, calibrate three points by clicks and typing, save, quit; then open the calibration
// from another working directory and read the status bar and the residual table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "KVL_geomap.h"
#include "calibration_panel.h"
#include "main_window.h"

namespace {

constexpr int kWaitMs = 10000;

void Xdotool(const QStringList& Arguments) {
  ASSERT_EQ(QProcess::execute("xdotool", Arguments), 0) << Arguments.join(' ').toStdString();
}

// The blank map of 600 x 400 pixels: latitude 47 - y/400, longitude 9 + x/400 (degrees).
double TrueLatitude(int Y) { return 47.0 - Y / 400.0; }
double TrueLongitude(int X) { return 9.0 + X / 400.0; }

class Viewer {
 public:
  Viewer() {
    Window = std::make_unique<MapViewWindow>();
    Window->move(0, 0);
    Window->resize(1300, 850);
    Window->show();
    Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->isActiveWindow(); }, kWaitMs));
  }

  TGeoMap& Map() { return Window->Map(); }

  // Screen position of a control pixel of the map.
  QPoint Screen(QPoint Control) { return Map().mapToGlobal(Control); }

  void MoveTo(QPoint Control) {
    const QPoint at = Screen(Control);
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
  }

  void Click(QPoint Control) {
    MoveTo(Control);
    Xdotool({"click", "1"});
  }

  void Drag(QPoint From, QPoint To) {
    MoveTo(From);
    Xdotool({"mousedown", "1"});
    constexpr int kSteps = 5;
    // Each move handled before the next: queued moves would reach the window as one.
    for (int i = 1; i <= kSteps; ++i) {
      MoveTo(From + (To - From) * i / kSteps);
      QTest::qWait(30);
    }
    Xdotool({"mouseup", "1"});
    QTest::qWait(100);
  }

  // Clicks the toolbar button of a tool.
  void ChooseTool(MapViewWindow::Tool Tool) {
    auto* bar = Window->findChild<QToolBar*>("toolsBar");
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->widgetForAction(bar->actions().at(Tool));
    ASSERT_NE(button, nullptr);
    const QPoint at = button->mapToGlobal(button->rect().center());
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    Xdotool({"click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->CurrentTool() == Tool; }, kWaitMs));
  }

  // Ctrl+O, and the path typed into the file dialog once it is open.
  void OpenThroughDialog(const QString& Path) {
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&typist, Path] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr || !dialog->isActiveWindow()) return;
      typist.stop();
      Xdotool({"type", "--delay", "10", Path});
      Xdotool({"key", "Return"});
    });
    typist.start(50);
    Xdotool({"key", "ctrl+o"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return Map().MapImgWidth() == 600; }, kWaitMs))
        << Path.toStdString();
  }

  std::unique_ptr<MapViewWindow> Window;
};

TEST(MapViewEndToEnd, AsAPersonUsesIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir root(dir.path());
  ASSERT_TRUE(root.mkpath("maps") && root.mkpath("elsewhere"));
  const QString stem = root.filePath("maps/valley");
  {
    TGeoMap author;
    author.CreateAndLoadEmptyMap(stem.toStdString(), 46.0, 9.0, 47.0, 10.5, 0.25, 0.25, 600, 400,
                                 nullptr);
  }
  ASSERT_TRUE(QFile::remove(stem + ".xml"));

  {
    Viewer viewer;
    TGeoMap& map = viewer.Map();
    viewer.OpenThroughDialog(stem + ".bmp");
    const double fitted = map.Magnification();

    viewer.ChooseTool(MapViewWindow::toolZoomWindow);
    viewer.Drag(QPoint(100, 100), QPoint(250, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.Magnification() > 2 * fitted; }, kWaitMs));
    const double windowed = map.Magnification();
    const TPoint windowedAt = map.TopLeft();

    viewer.ChooseTool(MapViewWindow::toolPan);
    viewer.Drag(QPoint(400, 300), QPoint(300, 250));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.TopLeft() != windowedAt; }, kWaitMs));
    // The drag counts from its first move, a fifth of the way: 80 of the 100 control pixels.
    EXPECT_NEAR(map.TopLeft().X - windowedAt.X, 80 / windowed, 1.0);

    // Back: to the zoom window's view, then to the fitted one.
    Xdotool({"key", "alt+Left"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.TopLeft() == windowedAt; }, kWaitMs));
    EXPECT_DOUBLE_EQ(map.Magnification(), windowed);
    Xdotool({"key", "alt+Left"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.Magnification() == fitted; }, kWaitMs));
    EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));

    // The equirectangular model, chosen in its list by keyboard.
    auto* model = viewer.Window->findChild<QComboBox*>("model");
    ASSERT_NE(model, nullptr);
    const QPoint combo = model->mapToGlobal(model->rect().center());
    Xdotool({"mousemove", QString::number(combo.x()), QString::number(combo.y())});
    Xdotool({"click", "1"});
    QTest::qWait(300);
    Xdotool({"key", "E"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.CalibModel() == cmEquiRect; }, kWaitMs));

    viewer.ChooseTool(MapViewWindow::toolCalibrate);
    const QPoint clicks[] = {{60, 50}, {380, 70}, {90, 230}};
    for (int i = 0; i < 3; ++i) {
      viewer.Click(clicks[i]);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return viewer.Window->Calibration().PendingPixel().has_value(); }, kWaitMs));
      const TPoint pixel = *viewer.Window->Calibration().PendingPixel();
      Xdotool({"type", "--delay", "10", QString::number(TrueLatitude(pixel.Y), 'f', 6)});
      Xdotool({"key", "Tab"});
      Xdotool({"type", "--delay", "10", QString::number(TrueLongitude(pixel.X), 'f', 6)});
      Xdotool({"key", "Return"});
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return map.CalibData().NumCalQuads == i + 1; }, kWaitMs));
    }

    Xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !viewer.Window->CalibrationModified(); }, kWaitMs));
    ASSERT_TRUE(QFile::exists(stem + ".xml"));
    Xdotool({"key", "ctrl+q"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Window->isVisible(); }, kWaitMs));
  }

  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root.filePath("elsewhere")));
  {
    Viewer viewer;
    viewer.OpenThroughDialog(root.filePath("maps/valley.xml"));
    TGeoMap& map = viewer.Map();
    EXPECT_EQ(map.CalibModel(), cmEquiRect);
    auto* table = viewer.Window->findChild<QTableWidget*>("calibPoints");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
      // Three points fit the plane exactly.
      EXPECT_EQ(table->item(r, CalibrationPanel::colDx)->text(), "0") << r;
      EXPECT_EQ(table->item(r, CalibrationPanel::colDy)->text(), "0") << r;
    }
    const QPoint cursor(300, 200);
    viewer.MoveTo(cursor);
    QLabel& status = viewer.Window->CursorLabel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.text().contains("UTM"); }, kWaitMs))
        << status.text().toStdString();
    const TPoint pixel = map.ControlToMapImage(TPoint{cursor.x(), cursor.y()});
    const QRegularExpressionMatch m =
        QRegularExpression("^x (\\d+)  y (\\d+)   ([0-9.]+), ([0-9.]+)").match(status.text());
    ASSERT_TRUE(m.hasMatch()) << status.text().toStdString();
    EXPECT_EQ(m.captured(1).toInt(), pixel.X);
    EXPECT_EQ(m.captured(2).toInt(), pixel.Y);
    EXPECT_NEAR(m.captured(3).toDouble(), TrueLatitude(pixel.Y), 0.5 / 400);
    EXPECT_NEAR(m.captured(4).toDouble(), TrueLongitude(pixel.X), 0.5 / 400);
    viewer.Window->close();
  }
  QDir::setCurrent(before);
}

}  // namespace

int main(int argc, char** argv) {
  // Real input needs a real display: the X server that ctest starts for this test.
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication::setOrganizationName("VelmoTests");
  QApplication::setApplicationName("test_mapview_e2e");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
