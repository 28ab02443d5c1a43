// The viewer tests' window and helpers: a window with a blank 600 x 400 map beside it, answers to
// the message boxes and file dialogs it opens, and readers of its tables and status texts.
#pragma once

#include <gtest/gtest.h>

#include <GeographicLib/UTMUPS.hpp>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "calibration_panel.h"
#include "cursor_readout.h"
#include "main_window.h"
#include "map_overlay.h"
#include "map_print.h"

namespace mapview_test {

// The next message box that opens is answered with Button; its text is kept.
class MessageBoxAnswer {
 public:
  explicit MessageBoxAnswer(QMessageBox::StandardButton Button) {
    QObject::connect(&FTimer, &QTimer::timeout, [this, Button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      FText = box->text();
      FTimer.stop();
      box->button(Button)->click();
    });
    FTimer.start(20);
  }
  const QString& Text() const { return FText; }

 private:
  QTimer FTimer;
  QString FText;
};

inline void Wheel(QWidget& Target, QPoint At, int Notches) {
  QWheelEvent event(QPointF(At), QPointF(Target.mapToGlobal(At)), QPoint(),
                    QPoint(0, 120 * Notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(&Target, &event);
}

// The next save dialog that opens gets Name typed in Folder and is accepted.
class SaveDialogAnswer {
 public:
  SaveDialogAnswer(const QString& Folder, const QString& Name) {
    QObject::connect(&FTimer, &QTimer::timeout, [this, Folder, Name] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      FTimer.stop();
      dialog->setDirectory(Folder);
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (edit != nullptr) edit->setText(Name);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Save button
      FAnswered = edit != nullptr;
    });
    FTimer.start(20);
  }
  bool Answered() const { return FAnswered; }

 private:
  QTimer FTimer;
  bool FAnswered = false;
};

// The working directory of the test, restored at the end of the scope.
class WorkingDirectory {
 public:
  WorkingDirectory() : FSaved(QDir::currentPath()) {}
  ~WorkingDirectory() { QDir::setCurrent(FSaved); }
  static void Set(const QString& Path) {
    ASSERT_TRUE(QDir::setCurrent(Path)) << Path.toStdString();
  }

 private:
  QString FSaved;
};

// An uncalibrated map of 600 x 400 pixels: the blank map the control draws, without the
// calibration written beside it.
class MapView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    {
      TGeoMap author;
      author.CreateAndLoadEmptyMap(Stem().toStdString(), 46.0, 9.0, 47.0, 10.5, 0.25, 0.25, 600,
                                   400, nullptr);
    }
    ASSERT_TRUE(QFile::remove(Stem() + ".xml"));
    Window.resize(1300, 800);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  }

  QString Stem() const { return Dir.filePath("valley"); }
  QString MapPath() const { return Stem() + ".bmp"; }
  TGeoMap& Map() { return Window.Map(); }
  template <typename T>
  T* Find(const char* Name) {
    T* widget = Window.findChild<T*>(Name);
    EXPECT_NE(widget, nullptr) << Name;
    return widget;
  }

  // One click at a map image pixel (the view shows the map 1:1 from its corner) and the typed
  // coordinates.
  void CalibrateAt(TPoint Pixel, const char* Latitude, const char* Longitude) {
    QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(Pixel.X, Pixel.Y));
    ASSERT_TRUE(Window.Calibration().PendingPixel().has_value());
    Find<QLineEdit>("latitude")->setText(Latitude);
    Find<QLineEdit>("longitude")->setText(Longitude);
    QTest::mouseClick(Find<QPushButton>("addPoint"), Qt::LeftButton);
  }

  // The menu command with this text (shortcut marks included).
  void Trigger(const QString& Text) {
    for (QAction* action : Window.findChildren<QAction*>()) {
      if (action->text() == Text) {
        action->trigger();
        return;
      }
    }
    ADD_FAILURE() << "no action " << Text.toStdString();
  }

  QAction* ToolAction(MapViewWindow::Tool Tool) {
    for (QAction* action : Window.findChildren<QAction*>()) {
      if (action->isCheckable() && action->shortcut() == QKeySequence(kToolKeys[Tool])) {
        return action;
      }
    }
    ADD_FAILURE() << "no tool action " << Tool;
    return nullptr;
  }
  static constexpr const char* kToolKeys[] = {"P", "W", "D", "C", "L", "F", "R"};

  void MoveTo(QPoint At, Qt::MouseButtons Buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, QPointF(At), QPointF(Map().mapToGlobal(At)), Qt::NoButton,
                     Buttons, Qt::NoModifier);
    QApplication::sendEvent(&Map(), &move);
  }

  // A left-button drag as the mouse makes it: press, moves in steps, release.
  void Drag(QPoint From, QPoint To) {
    QTest::mousePress(&Map(), Qt::LeftButton, {}, From);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) MoveTo(From + (To - From) * i / kSteps, Qt::LeftButton);
    QTest::mouseRelease(&Map(), Qt::LeftButton, {}, To);
  }

  QRgb ShownPixel(QPoint At) { return Map().FrontBuffer().Image().pixel(At); }

  void ShowOneToOne() {
    Map().SetMagnification(1.0);
    Map().SetTopLeft(TPoint{0, 0});
  }

  // The test map opened at 1:1 with Model chosen in the dock and the calibration tool picked.
  void StartCalibrating(TCalibModel Model) {
    ASSERT_TRUE(Window.OpenFile(MapPath()));
    ShowOneToOne();
    QComboBox* model = Find<QComboBox>("model");
    model->setCurrentIndex(Model);
    emit model->activated(Model);
    Window.SetTool(MapViewWindow::toolCalibrate);
  }

  // The equirectangular calibration of the test: lat = 47 - y/400, long = 9 + x/400, the last
  // point clicked 3 pixels right of where it belongs.
  void Calibrate() {
    ASSERT_NO_FATAL_FAILURE(StartCalibrating(cmEquiRect));
    CalibrateAt(TPoint{100, 100}, "46.75", "9.25");
    CalibrateAt(TPoint{500, 100}, "46 45 N", "10 15 E");
    CalibrateAt(TPoint{100, 300}, "46.25", "9.25");
    CalibrateAt(TPoint{503, 300}, "46.25", "10.25");
  }

  QTemporaryDir Dir;
  MapViewWindow Window;
};

struct Row {
  double First, Second;
  int X, Y, Dx, Dy;
};

inline std::vector<Row> TableRows(QTableWidget& Table) {
  std::vector<Row> rows;
  for (int r = 0; r < Table.rowCount(); ++r) {
    auto cell = [&](int c) { return Table.item(r, c)->text(); };
    rows.push_back(Row{cell(0).toDouble(), cell(1).toDouble(), cell(2).toInt(), cell(3).toInt(),
                       cell(4).toInt(), cell(5).toInt()});
  }
  return rows;
}

// What the residual columns must say: the stored pixel minus the pixel the calibration gives for
// the point's coordinates.
inline void ExpectResidualsOfFit(const TGeoMap& Map, const std::vector<Row>& Rows) {
  for (const Row& row : Rows) {
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(Map.CalcPixelCoords(row.First, row.Second, x, y));
    EXPECT_EQ(row.Dx, row.X - x) << row.X << ' ' << row.Y;
    EXPECT_EQ(row.Dy, row.Y - y) << row.X << ' ' << row.Y;
  }
}

inline double Number(const QString& Text, const char* Pattern) {
  const QRegularExpressionMatch m = QRegularExpression(Pattern).match(Text);
  EXPECT_TRUE(m.hasMatch()) << Pattern << " in " << Text.toStdString();
  return m.captured(1).toDouble();
}

}  // namespace mapview_test
