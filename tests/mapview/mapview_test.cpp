// The viewer's window as a user drives it: open a map, calibrate it by clicks and typed
// coordinates, save, reopen; the status bar; errors as message boxes.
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

namespace {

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

void Wheel(QWidget& Target, QPoint At, int Notches) {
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

  // The equirectangular calibration of the test: lat = 47 - y/400, long = 9 + x/400, the last
  // point clicked 3 pixels right of where it belongs.
  void Calibrate() {
    ASSERT_TRUE(Window.OpenFile(MapPath()));
    ShowOneToOne();
    QComboBox* model = Find<QComboBox>("model");
    model->setCurrentIndex(cmEquiRect);
    emit model->activated(cmEquiRect);
    Window.SetTool(MapViewWindow::toolCalibrate);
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

std::vector<Row> TableRows(QTableWidget& Table) {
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
void ExpectResidualsOfFit(const TGeoMap& Map, const std::vector<Row>& Rows) {
  for (const Row& row : Rows) {
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(Map.CalcPixelCoords(row.First, row.Second, x, y));
    EXPECT_EQ(row.Dx, row.X - x) << row.X << ' ' << row.Y;
    EXPECT_EQ(row.Dy, row.Y - y) << row.X << ' ' << row.Y;
  }
}

double Number(const QString& Text, const char* Pattern) {
  const QRegularExpressionMatch m = QRegularExpression(Pattern).match(Text);
  EXPECT_TRUE(m.hasMatch()) << Pattern << " in " << Text.toStdString();
  return m.captured(1).toDouble();
}

TEST_F(MapView, CalibrateByClicksShowsResidualsSavesAndReopens) {
  Calibrate();
  QTableWidget* table = Find<QTableWidget>("calibPoints");
  std::vector<Row> rows = TableRows(*table);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].First, 46.75);  // typed as degrees and minutes
  EXPECT_EQ(rows[1].Second, 10.25);
  EXPECT_EQ(rows[3].X, 503);
  ExpectResidualsOfFit(Map(), rows);
  // The misplaced point leaves a residual in x that an affine fit of four points cannot absorb.
  int sumOfSquares = 0;
  for (const Row& row : rows) sumOfSquares += row.Dx * row.Dx + row.Dy * row.Dy;
  EXPECT_GT(sumOfSquares, 0);
  const QString rms = Find<QLabel>("rms")->text();
  EXPECT_NEAR(Number(rms, "([0-9.]+) px"), std::sqrt(sumOfSquares / 4.0), 0.005)
      << rms.toStdString();
  double qualX = 0.0;
  double qualY = 0.0;
  Map().CalibQuality(qualX, qualY);
  EXPECT_GT(qualX, 0.0);
  EXPECT_NEAR(Number(Find<QLabel>("quality")->text(), "x ([0-9.]+) px"), qualX, 0.005);
  EXPECT_TRUE(Window.CalibrationModified());

  // Without the misplaced point three points fit exactly; undoing the removal brings it back.
  table->selectRow(3);
  QTest::mouseClick(Find<QPushButton>("removePoint"), Qt::LeftButton);
  rows = TableRows(*table);
  ASSERT_EQ(rows.size(), 3u);
  for (const Row& row : rows) EXPECT_EQ(std::abs(row.Dx) + std::abs(row.Dy), 0) << row.X;
  QTest::mouseClick(Find<QPushButton>("restorePoint"), Qt::LeftButton);
  const std::vector<Row> saved = TableRows(*table);
  ASSERT_EQ(saved.size(), 4u);

  bool valid = false;
  const double latBefore = Map().CalcLatitude(250, 170, valid);
  ASSERT_TRUE(valid);
  const double longBefore = Map().CalcLongitude(250, 170, valid);

  ASSERT_TRUE(Window.SaveCalibration(Stem() + ".xml"));
  EXPECT_FALSE(Window.CalibrationModified());
  Map().ClearCalibData();
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  EXPECT_EQ(Map().CalibModel(), cmEquiRect);
  const std::vector<Row> reopened = TableRows(*table);
  ASSERT_EQ(reopened.size(), 4u);
  for (std::size_t i = 0; i < reopened.size(); ++i) {
    EXPECT_EQ(reopened[i].X, saved[i].X);
    EXPECT_EQ(reopened[i].Y, saved[i].Y);
    EXPECT_NEAR(reopened[i].First, saved[i].First, 1e-6);
    EXPECT_NEAR(reopened[i].Second, saved[i].Second, 1e-6);
  }
  EXPECT_NEAR(Map().CalcLatitude(250, 170, valid), latBefore, 1e-9);
  EXPECT_NEAR(Map().CalcLongitude(250, 170, valid), longBefore, 1e-9);
}

TEST_F(MapView, StatusBarGivesThePositionUnderTheCursor) {
  Calibrate();
  ShowOneToOne();
  // The position of pixel (200, 150) as the calibration gives it; the text must give it in each
  // form.
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), QPointF(200, 150), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&Map(), &move);
  const QString text = Window.CursorLabel().text();
  bool valid = false;
  const double lat = Map().CalcLatitude(200, 150, valid);
  const double lon = Map().CalcLongitude(200, 150, valid);
  EXPECT_TRUE(text.startsWith("x 200  y 150")) << text.toStdString();
  EXPECT_NEAR(Number(text, "(46\\.[0-9]{6}),"), lat, 1e-6) << text.toStdString();
  EXPECT_NEAR(Number(text, ", (9\\.[0-9]{6})"), lon, 1e-6) << text.toStdString();
  const double minutes = Number(text, "46\u00b0 ([0-9]+)'");
  const double seconds = Number(text, "46\u00b0 [0-9]+' ([0-9.]+)\" N");
  EXPECT_NEAR(46 + minutes / 60 + seconds / 3600, lat, 0.01 / 3600) << text.toStdString();
  int zone = 0;
  bool north = false;
  double easting = 0.0;
  double northing = 0.0;
  GeographicLib::UTMUPS::Forward(lat, lon, zone, north, easting, northing);
  EXPECT_TRUE(text.contains(QString("UTM %1N").arg(zone))) << text.toStdString();
  EXPECT_NEAR(Number(text, "E ([0-9]+)"), easting, 0.5 + 1e-3);
  EXPECT_NEAR(Number(text, "N ([0-9]+)"), northing, 0.5 + 1e-3);
}

// Files that cannot be opened: a message box with the reason, the window still usable.
TEST_F(MapView, BadFilesGiveAMessageBox) {
  QFile garbage(Dir.filePath("garbage.bmp"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("BM this is not a picture");
  garbage.close();
  QFile broken(Dir.filePath("broken.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<?xml version=\"1.0\"?>\n<geomap id=\"x\">\n<calmodel>equirect</calmodel>\n");
  broken.close();
  for (const QString& path :
       {Dir.filePath("garbage.bmp"), Dir.filePath("broken.xml"), Dir.filePath("missing.jpg")}) {
    MessageBoxAnswer answer(QMessageBox::Ok);
    EXPECT_FALSE(Window.OpenFile(path)) << path.toStdString();
    EXPECT_FALSE(answer.Text().isEmpty()) << path.toStdString();
  }
  EXPECT_TRUE(Window.OpenFile(MapPath()));
  EXPECT_EQ(Map().MapImgWidth(), 600);
}

// Opening another file with unsaved calibration points asks first; Cancel keeps everything.
TEST_F(MapView, UnsavedCalibrationIsNotDroppedWithoutAsking) {
  Calibrate();
  {
    MessageBoxAnswer answer(QMessageBox::Cancel);
    EXPECT_FALSE(Window.OpenFile(MapPath()));
    EXPECT_TRUE(answer.Text().contains("calibration")) << answer.Text().toStdString();
  }
  EXPECT_EQ(Map().CalibData().NumCalQuads, 4);
  EXPECT_TRUE(Window.CalibrationModified());
  {
    MessageBoxAnswer answer(QMessageBox::Discard);
    EXPECT_TRUE(Window.OpenFile(MapPath()));
  }
  EXPECT_EQ(Map().CalibData().NumCalQuads, 0);
  EXPECT_FALSE(Window.CalibrationModified());
}

// Closing asks for the landmarks too; Cancel keeps the window open.
TEST_F(MapView, ClosingWithUnsavedLandmarksAsks) {
  Calibrate();
  Window.SetTool(MapViewWindow::toolAddLandmark);
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(300, 200));
  ASSERT_TRUE(Window.LandmarksModified());
  MessageBoxAnswer answer(QMessageBox::Cancel);
  EXPECT_FALSE(Window.close());
  EXPECT_TRUE(answer.Text().contains("the calibration and the landmarks"))
      << answer.Text().toStdString();
  EXPECT_TRUE(Window.isVisible());
}

// Landmarks at clicks: added with the chosen symbol and caption, found, removed, saved and loaded.
TEST_F(MapView, LandmarksAtClicks) {
  Calibrate();
  Window.SetTool(MapViewWindow::toolAddLandmark);
  Find<QComboBox>("landmarkSymbol")->setCurrentIndex(lmTriangle);
  Find<QLineEdit>("landmarkCaption")->setText("Hut");
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(300, 200));
  ASSERT_EQ(Map().NumLandMarks(), 1);
  const TLandMark hut = Map().LandMark(1);
  EXPECT_EQ(hut.Caption.Text.ToString(), "Hut");
  EXPECT_EQ(hut.SymbolProps.Kind, lmTriangle);
  bool valid = false;
  EXPECT_DOUBLE_EQ(hut.Latitude, Map().CalcLatitude(300, 200, valid));
  EXPECT_TRUE(Window.LandmarksModified());

  Window.SetTool(MapViewWindow::toolFindLandmark);
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(340, 230));
  EXPECT_TRUE(Find<QLabel>("landmarkFound")->text().startsWith("Hut"));
  EXPECT_EQ(Map().HighLightLandMark(), 1);

  const QString file = Dir.filePath("huts.xml");
  ASSERT_TRUE(Window.SaveLandmarks(file));
  EXPECT_FALSE(Window.LandmarksModified());
  Window.SetTool(MapViewWindow::toolRemoveLandmark);
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(280, 190));
  EXPECT_EQ(Map().NumLandMarks(), 0);
  EXPECT_TRUE(Window.LandmarksModified());
  {
    MessageBoxAnswer answer(QMessageBox::Discard);
    ASSERT_TRUE(Window.LoadLandmarks(file));
  }
  ASSERT_EQ(Map().NumLandMarks(), 1);
  EXPECT_EQ(Map().LandMark(1), hut);
}


TEST_F(MapView, WheelZoomsAboutTheCursorAndHistoryGoesBackAndForward) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  const double fitted = Map().Magnification();
  const QPoint at(200, 150);
  const TPoint under = Map().ControlToMapImage(TPoint{at.x(), at.y()});
  Wheel(Map(), at, 1);
  EXPECT_NEAR(Map().Magnification(), fitted * WheelZoom::kNotchFactor, 1e-9);
  const TPoint after = Map().ControlToMapImage(TPoint{at.x(), at.y()});
  EXPECT_LE(std::abs(after.X - under.X), 1);
  // Vertically the zoomed view would reach past the image's bottom: it stops at the edge, as a
  // drag stops there.
  const TPoint shown = Map().TopLeft();
  Map().PanMapToFillWindow();
  EXPECT_EQ(Map().TopLeft(), shown);
  const TPoint once = Map().TopLeft();
  Wheel(Map(), QPoint(50, 60), 2);
  const double thrice = fitted * std::pow(WheelZoom::kNotchFactor, 3);
  EXPECT_NEAR(Map().Magnification(), thrice, 1e-9);

  ZoomHistoryCursor& history = Window.History();
  ASSERT_TRUE(history.Back(Map()));
  EXPECT_NEAR(Map().Magnification(), fitted * WheelZoom::kNotchFactor, 1e-9);
  EXPECT_EQ(Map().TopLeft(), once);
  ASSERT_TRUE(history.Back(Map()));
  EXPECT_NEAR(Map().Magnification(), fitted, 1e-9);
  EXPECT_FALSE(history.Back(Map()));  // the opened map's view is the oldest
  EXPECT_NEAR(Map().Magnification(), fitted, 1e-9);
  ASSERT_TRUE(history.Forward(Map()));
  ASSERT_TRUE(history.Forward(Map()));
  EXPECT_NEAR(Map().Magnification(), thrice, 1e-9);
  EXPECT_FALSE(history.Forward(Map()));
}

TEST_F(MapView, ExportsPicturesAndPrintsToPdf) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ASSERT_TRUE(Window.ExportMap(Dir.filePath("whole.png")));
  const QImage whole(Dir.filePath("whole.png"));
  // At magnification 1 without overlays the picture is the map image itself, in the colours of
  // the control's 15-bit work bitmaps.
  const QImage map = Map().MapBitmap().Image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(whole.size(), map.size());
  int worst = 0;
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) {
      const QRgb a = whole.pixel(x, y);
      const QRgb b = map.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
    }
  }
  EXPECT_LE(worst, 7);
  ASSERT_TRUE(Window.ExportView(Dir.filePath("view.png")));
  EXPECT_EQ(QImage(Dir.filePath("view.png")).size(), Map().size());

  ASSERT_TRUE(Window.PrintToPdf(Dir.filePath("map.pdf"), PrintRequest{}));
  QProcess info;
  info.start("pdfinfo", {Dir.filePath("map.pdf")});
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                  .contains(QRegularExpression("Pages:\\s+1\\n")));

  // A place that cannot be written: a message box, no crash.
  for (auto save : {&MapViewWindow::ExportMap, &MapViewWindow::ExportView}) {
    MessageBoxAnswer answer(QMessageBox::Ok);
    EXPECT_FALSE((Window.*save)(Dir.filePath("no/such/dir/x.png")));
    EXPECT_TRUE(answer.Text().contains("no/such/dir")) << answer.Text().toStdString();
  }
}

// Each model takes its form of coordinates from the entry fields.
TEST_F(MapView, EntryFieldsGiveEachModelItsFormOfPoint) {
  const struct {
    TCalibModel Model;
    std::vector<std::pair<const char*, const char*>> Texts;
    std::vector<std::pair<const char*, int>> Choices;
    std::function<void(const TCalibData&)> Check;
  } cases[] = {
      {cmUTM,
       {{"northing", "5172000.5"}, {"easting", "512000"}},
       {{"utmZone", 32}, {"hemisphere", 0}},
       [](const TCalibData& d) {
         ASSERT_EQ(d.NumCalQuads, 1);
         EXPECT_EQ(d.CalQuads[1], (TCalQuad{5172000.5, 512000.0, 120, 80}));
         EXPECT_EQ(d.UTMZone, 32);
         EXPECT_FALSE(d.UTMSouth);
       }},
      {cmParabolicIp,
       {{"lineValue", "46 30"}},
       {{"lineKind", 1}},
       [](const TCalibData& d) {
         ASSERT_EQ(d.NumCalLines, 1);
         EXPECT_EQ(d.CalLines[1].LineType, gtlParallel);
         EXPECT_EQ(d.CalLines[1].LineValue, 46.5);
         ASSERT_EQ(d.CalLines[1].NumPoints, 1);
         EXPECT_EQ(d.CalLines[1].CalPoints[1], (TPoint{120, 80}));
       }},
      {cmBiquadraticPn,
       {{"latitude", "33 52 S"}, {"longitude", "151.2"}},
       {},
       [](const TCalibData& d) {
         ASSERT_EQ(d.NumCalQuads, 1);
         EXPECT_EQ(d.CalQuads[1], (TCalQuad{-(33.0 + 52.0 / 60), 151.2, 120, 80}));
       }},
  };
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ShowOneToOne();
  Window.SetTool(MapViewWindow::toolCalibrate);
  for (const auto& c : cases) {
    SCOPED_TRACE(CalibModelName(c.Model));
    Map().ClearCalibData();
    QComboBox* model = Find<QComboBox>("model");
    model->setCurrentIndex(c.Model);
    emit model->activated(c.Model);
    ASSERT_EQ(Map().CalibModel(), c.Model);
    QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(120, 80));
    for (const auto& [name, index] : c.Choices) {
      if (auto* spin = Window.findChild<QSpinBox*>(name)) {
        spin->setValue(index);
      } else {
        Find<QComboBox>(name)->setCurrentIndex(index);
      }
    }
    for (const auto& [name, text] : c.Texts) Find<QLineEdit>(name)->setText(text);
    MessageBoxAnswer refusal(QMessageBox::Ok);
    QTest::keyClick(Find<QLineEdit>(c.Texts.front().first), Qt::Key_Return);
    EXPECT_EQ(refusal.Text().toStdString(), "");
    c.Check(Map().CalibData());
  }
}

// Calibrations and landmarks through the GIS formats and back.
TEST_F(MapView, InterchangeFormatsReadBackWhatWasWritten) {
  Calibrate();
  Window.SetTool(MapViewWindow::toolAddLandmark);
  Find<QLineEdit>("landmarkCaption")->setText("Hut");
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(300, 200));
  const TCalibData calibrated = Map().CalibData();
  const TLandMark hut = Map().LandMark(1);
  bool valid = false;
  const double lat = Map().CalcLatitude(250, 170, valid);

  for (const char* name : {"valley.points", "valley.bpw"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Window.ExportCalibration(Dir.filePath(name)));
    Map().ClearCalibData();
    ASSERT_TRUE(Window.ImportCalibration(Dir.filePath(name)));
    EXPECT_EQ(Map().CalibModel(), cmEquiRect);
    EXPECT_NEAR(Map().CalcLatitude(250, 170, valid), lat, 1e-9);
  }
  // The .points file carries the points themselves.
  ASSERT_TRUE(Window.ImportCalibration(Dir.filePath("valley.points")));
  ASSERT_EQ(Map().CalibData().NumCalQuads, calibrated.NumCalQuads);
  for (int i = 1; i <= calibrated.NumCalQuads; ++i) {
    EXPECT_EQ(Map().CalibData().CalQuads[i], calibrated.CalQuads[i]) << i;
  }
  EXPECT_EQ(TableRows(*Find<QTableWidget>("calibPoints")).size(), 4u);

  for (const char* name : {"huts.gpx", "huts.geojson"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Window.ExportLandmarks(Dir.filePath(name)));
    Map().RemoveAllLandMarks();
    {
      MessageBoxAnswer answer(QMessageBox::Discard);
      ASSERT_TRUE(Window.ImportLandmarks(Dir.filePath(name)));
    }
    ASSERT_EQ(Map().NumLandMarks(), 1);
    EXPECT_EQ(Map().LandMark(1), hut);
  }

  MessageBoxAnswer refusal(QMessageBox::Ok);
  EXPECT_FALSE(Window.ImportCalibration(Dir.filePath("huts.gpx")));
  EXPECT_TRUE(refusal.Text().contains("huts.gpx")) << refusal.Text().toStdString();
}

// The image's loading reports its progress in the status bar, which hides the bar at the end.
TEST_F(MapView, LoadingShowsProgress) {
  QProgressBar* bar = Find<QProgressBar>("loadingProgress");
  std::vector<int> values;
  QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values.push_back(v); });
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), 100);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_FALSE(bar->isVisible());
}

// Opened files go to the front of the recent list; one that has gone leaves it when it fails.
TEST_F(MapView, RecentFilesKeepTheNewestFirst) {
  const QString other = Dir.filePath("other.bmp");
  ASSERT_TRUE(QFile::copy(MapPath(), other));
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ASSERT_TRUE(Window.OpenFile(other));
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  const QStringList entries = RecentFiles().Entries();
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries[0], QFileInfo(MapPath()).absoluteFilePath());
  EXPECT_EQ(entries[1], QFileInfo(other).absoluteFilePath());
  EXPECT_EQ(entries.count(entries[0]), 1);
  ASSERT_TRUE(QFile::remove(other));
  MessageBoxAnswer answer(QMessageBox::Ok);
  EXPECT_FALSE(Window.OpenFile(entries[1]));
  EXPECT_FALSE(RecentFiles().Entries().contains(entries[1]));
}

// The control stores the unchanged view again on every release in pan mode: a plain click must
// not leave Back stepping onto the view shown.
TEST_F(MapView, BackAfterAPlainClickReturnsToThePreviousView) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  const double fitted = Map().Magnification();
  Wheel(Map(), QPoint(200, 150), 2);
  const double zoomed = Map().Magnification();
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(310, 220));
  Trigger("&Back");
  EXPECT_NEAR(Map().Magnification(), fitted, 1e-9);
  EXPECT_EQ(Map().TopLeft(), (TPoint{0, 0}));
  Trigger("&Forward");
  EXPECT_NEAR(Map().Magnification(), zoomed, 1e-9);
}

TEST_F(MapView, BackAfterAZoomWindowReturnsToTheViewBeforeIt) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  Wheel(Map(), QPoint(200, 150), -1);  // a view before the fit, to step back past
  Trigger("Zoom to &Fit");
  const double fitted = Map().Magnification();
  Window.SetTool(MapViewWindow::toolZoomWindow);
  Drag(QPoint(100, 100), QPoint(180, 160));
  const double windowed = Map().Magnification();
  const TPoint windowedAt = Map().TopLeft();
  ASSERT_GT(windowed, 3 * fitted);
  Trigger("&Back");
  EXPECT_NEAR(Map().Magnification(), fitted, 1e-9);
  EXPECT_EQ(Map().TopLeft(), (TPoint{0, 0}));
  Trigger("&Forward");
  EXPECT_NEAR(Map().Magnification(), windowed, 1e-9);
  EXPECT_EQ(Map().TopLeft(), windowedAt);
}

// The status bar tells what is under the cursor after every change of view, not only after the
// mouse moved.
TEST_F(MapView, CursorReadoutFollowsEveryChangeOfView) {
  Calibrate();
  Trigger("Zoom to &Fit");
  const QPoint cursor(200, 150);
  MoveTo(cursor);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"wheel elsewhere", [&] { Wheel(Map(), QPoint(400, 300), 2); }},
      {"zoom in", [&] { Trigger("Zoom &In"); }},
      {"zoom to fit", [&] { Trigger("Zoom to &Fit"); }},
      {"back", [&] { Trigger("&Back"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const QString before = Window.CursorLabel().text();
    change();
    EXPECT_NE(Window.CursorLabel().text(), before);
    EXPECT_EQ(Window.CursorLabel().text(), CursorReadout(Map(), TPoint{cursor.x(), cursor.y()}));
  }
  // A zoom window ends with the cursor at the release, over the new view.
  Window.SetTool(MapViewWindow::toolZoomWindow);
  Drag(QPoint(100, 100), QPoint(180, 160));
  EXPECT_EQ(Window.CursorLabel().text(), CursorReadout(Map(), TPoint{180, 160}));
}

// Zooming out by wheel or menu confines the view to the image as a drag does; otherwise the next
// drag jumps to the confined view.
TEST_F(MapView, ZoomingOutKeepsTheViewOnTheImage) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  const QPoint corner(Map().width() - 5, Map().height() - 5);
  Wheel(Map(), corner, 6);
  Wheel(Map(), QPoint(5, 5), -3);
  Trigger("Zoom &Out");
  const TPoint shown = Map().TopLeft();
  Map().PanMapToFillWindow();
  ASSERT_EQ(Map().TopLeft(), shown);
  // A short drag moves the view by its own length, no more.
  const double mag = Map().Magnification();
  Drag(QPoint(300, 200), QPoint(296, 197));
  EXPECT_LE(std::abs(Map().TopLeft().X - shown.X), 4 / mag + 1);
  EXPECT_LE(std::abs(Map().TopLeft().Y - shown.Y), 3 / mag + 1);
}

// The clicked pixel is marked until its coordinates are given; the calibration marks show from
// the start.
TEST_F(MapView, PendingPixelIsMarkedAndCalibrationMarksShowByDefault) {
  EXPECT_EQ(Map().ShowGraticule(), sgPoints);
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  EXPECT_EQ(Map().ShowGraticule(), sgPoints);
  ShowOneToOne();
  QComboBox* model = Find<QComboBox>("model");
  model->setCurrentIndex(cmEquiRect);
  emit model->activated(cmEquiRect);
  Window.SetTool(MapViewWindow::toolCalibrate);
  const QPoint arm(120, 80 - 6);  // on the mark's vertical arm
  const auto magenta = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) > 200; };
  EXPECT_FALSE(magenta(ShownPixel(arm)));
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(120, 80));
  EXPECT_TRUE(magenta(ShownPixel(arm)));
  Find<QLineEdit>("latitude")->setText("46.8");
  Find<QLineEdit>("longitude")->setText("9.3");
  QTest::mouseClick(Find<QPushButton>("addPoint"), Qt::LeftButton);
  EXPECT_FALSE(magenta(ShownPixel(arm)));
}

// Until the calibration has the points its model needs, the status bar says so instead of giving
// positions, and landmarks cannot be placed.
TEST_F(MapView, NoPositionsBeforeTheCalibrationIsUsable) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ShowOneToOne();
  QComboBox* model = Find<QComboBox>("model");
  model->setCurrentIndex(cmEquiRect);
  emit model->activated(cmEquiRect);
  Window.SetTool(MapViewWindow::toolCalibrate);
  CalibrateAt(TPoint{100, 100}, "46.75", "9.25");
  CalibrateAt(TPoint{500, 100}, "46.75", "10.25");
  MoveTo(QPoint(200, 150));
  const QString text = Window.CursorLabel().text();
  EXPECT_TRUE(text.contains("needs 3 points, 2 given")) << text.toStdString();
  EXPECT_FALSE(text.contains("UTM")) << text.toStdString();
  EXPECT_FALSE(ToolAction(MapViewWindow::toolAddLandmark)->isEnabled());
  {
    Window.SetTool(MapViewWindow::toolAddLandmark);
    MessageBoxAnswer answer(QMessageBox::Ok);
    QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(answer.Text().contains("needs 3 points")) << answer.Text().toStdString();
    EXPECT_EQ(Map().NumLandMarks(), 0);
  }
  Window.SetTool(MapViewWindow::toolCalibrate);
  CalibrateAt(TPoint{100, 300}, "46.25", "9.25");
  EXPECT_TRUE(ToolAction(MapViewWindow::toolAddLandmark)->isEnabled());
  const QString calibrated = Window.CursorLabel().text();
  EXPECT_TRUE(calibrated.contains("UTM")) << calibrated.toStdString();
}

// Every model the points allow, side by side; the point clicked beside its place is named and
// its residual vector drawn.
TEST_F(MapView, ModelsComparedAndTheSuspectPointShown) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ShowOneToOne();
  QComboBox* model = Find<QComboBox>("model");
  model->setCurrentIndex(cmEquiRect);
  emit model->activated(cmEquiRect);
  Window.SetTool(MapViewWindow::toolCalibrate);
  // lat = 47 - y/400, long = 9 + x/400; the fifth of eight points clicked 8 pixels left of its
  // place.
  CalibrateAt(TPoint{100, 100}, "46.75", "9.25");
  CalibrateAt(TPoint{500, 100}, "46.75", "10.25");
  CalibrateAt(TPoint{100, 300}, "46.25", "9.25");
  CalibrateAt(TPoint{500, 300}, "46.25", "10.25");
  CalibrateAt(TPoint{292, 200}, "46.5", "9.75");
  CalibrateAt(TPoint{200, 260}, "46.35", "9.5");
  CalibrateAt(TPoint{400, 160}, "46.6", "10");
  CalibrateAt(TPoint{160, 200}, "46.5", "9.4");
  QTableWidget* comparison = Find<QTableWidget>("modelComparison");
  QStringList models;
  for (int r = 0; r < comparison->rowCount(); ++r) models << comparison->item(r, 0)->text();
  EXPECT_EQ(models, QStringList({"Biquadratic", "Conic conformal", "Miller cylindrical",
                                 "Equirectangular"}));
  const std::vector<TModelFit>& fits = Window.Calibration().ModelFits();
  ASSERT_EQ(fits.size(), 4u);
  const TModelFit& equirect = fits[3];
  EXPECT_EQ(equirect.Suspect, 5);
  EXPECT_NEAR(comparison->item(3, CalibrationPanel::cmpLeaveOneOut)->text().toDouble(),
              *equirect.LeaveOneOutRms, 0.005);
  EXPECT_EQ(comparison->item(3, CalibrationPanel::cmpSuspect)->text(), "5");
  EXPECT_TRUE(Find<QLabel>("suspect")->text().startsWith("Point 5 is suspect"))
      << Find<QLabel>("suspect")->text().toStdString();
  QTableWidget* points = Find<QTableWidget>("calibPoints");
  EXPECT_NEAR(points->item(4, CalibrationPanel::colLeaveOneOut)->text().toDouble(), 8.0, 1.0);
  // The vector points from the clicked pixel toward the fitted one, ten times longer: about
  // 60 pixels to the right (the fit of all six points takes up part of the offset).
  const TCalibResidual r = *equirect.Points[4].Residual;
  ASSERT_LT(r.dx, -2);
  const QPoint along(292 - 5 * static_cast<int>(r.dx), 200 - 5 * static_cast<int>(r.dy));
  const QRgb c = ShownPixel(along);
  EXPECT_TRUE(qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) << std::hex << c;
  Map().SetShowGraticule(sgNone);
  EXPECT_FALSE(qRed(ShownPixel(along)) > 200 && qGreen(ShownPixel(along)) < 60);
}

// A saved calibration names its map so that it reopens: relative to the calibration's folder
// when the map lies there, absolute otherwise, whatever the working directory was or is.
TEST_F(MapView, SavedCalibrationReopensItsMapFromAnyWorkingDirectory) {
  QDir root(Dir.path());
  ASSERT_TRUE(root.mkpath("town") && root.mkpath("elsewhere"));
  ASSERT_TRUE(QFile::copy(MapPath(), root.filePath("town/town.bmp")));
  WorkingDirectory keep;
  const struct {
    const char* Name;
    const char* OpenFrom;     // working directory while opening and saving, below the root
    const char* Map;          // as opened
    const char* Calibration;  // as saved
    const char* Stored;       // the map's name in the file; empty: the absolute path
    const char* MoveTo;       // the town folder's new name after saving; empty: stays
    const char* ReopenedAs;   // the calibration, below the root, after the move
  } cases[] = {
      {"relative from a parent folder", "", "town/town.bmp", "town/town.xml", "town.bmp", "",
       "town/town.xml"},
      {"by bare name", "town", "town.bmp", "town.xml", "town.bmp", "", "town/town.xml"},
      {"absolute, then moved", "elsewhere", "", "", "town.bmp", "moved", "moved/town.xml"},
      {"beside another folder", "town", "town.bmp", "../elsewhere/town.xml", "", "",
       "elsewhere/town.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString town = root.filePath("town");
    WorkingDirectory::Set(root.filePath(c.OpenFrom));
    const QString map = *c.Map ? QString(c.Map) : town + "/town.bmp";
    const QString calibration = *c.Calibration ? QString(c.Calibration) : town + "/town.xml";
    ASSERT_TRUE(Window.OpenFile(map));
    ASSERT_TRUE(Window.SaveCalibration(calibration));
    QFile saved(calibration);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString stored = *c.Stored ? QString(c.Stored) : town + "/town.bmp";
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains("map=\"" + stored + "\""));
    saved.close();
    if (*c.MoveTo) {
      ASSERT_TRUE(root.rename("town", c.MoveTo));
    }
    // Reopened by a relative and by an absolute name, from two other working directories.
    const QString reopened = root.filePath(c.ReopenedAs);
    const QFileInfo where(reopened);
    for (const auto& [from, name] : {std::pair{where.absolutePath(), where.fileName()},
                                     std::pair{QDir::tempPath(), reopened}}) {
      WorkingDirectory::Set(from);
      Map().Clear();
      MessageBoxAnswer failure(QMessageBox::Ok);
      EXPECT_TRUE(Window.OpenFile(name)) << name.toStdString();
      EXPECT_EQ(failure.Text().toStdString(), "");
      EXPECT_EQ(Map().MapImgWidth(), 600) << from.toStdString();
    }
    if (*c.MoveTo) {
      ASSERT_TRUE(root.rename(c.MoveTo, "town"));
    }
  }
}

// A name typed without an extension gets the one of the file's kind.
TEST_F(MapView, SaveDialogsAddTheExtension) {
  Calibrate();
  const struct {
    const char* Command;
    const char* Typed;
    const char* Written;
  } cases[] = {
      {"Save Landmar&ks As...", "huts", "huts.xml"},
      {"Save Calibration &As...", "valley-cal", "valley-cal.xml"},
      {"Export &Whole Map as PNG...", "whole", "whole.png"},
      {"&Export View as PNG...", "view", "view.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    SaveDialogAnswer answer(Dir.path(), c.Typed);
    Trigger(c.Command);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(QFileInfo(Dir.filePath(c.Written)).isFile());
    EXPECT_FALSE(QFileInfo(Dir.filePath(c.Typed)).exists());
  }
}

// What pdfimages tells of a PDF's pictures: how many, and the first one's printed size.
struct PrintedPictures {
  int Count = 0;
  double WidthMm = 0.0;
  double HeightMm = 0.0;
};

PrintedPictures MeasurePdf(const QString& Path) {
  QProcess list;
  list.start("pdfimages", {"-list", Path});
  EXPECT_TRUE(list.waitForFinished(30000));
  PrintedPictures printed;
  // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
  const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n');
  for (const QString& line : lines.mid(2)) {
    const QStringList f = line.simplified().split(' ');
    if (f.size() < 14) continue;
    if (printed.Count++ > 0) continue;
    printed.WidthMm = f[3].toDouble() / f[12].toDouble() * 25.4;
    printed.HeightMm = f[4].toDouble() / f[13].toDouble() * 25.4;
  }
  return printed;
}

QString PdfPageSize(const QString& Path) {
  QProcess info;
  info.start("pdfinfo", {Path});
  EXPECT_TRUE(info.waitForFinished(30000));
  return QRegularExpression("Page size:\\s+([0-9.]+ x [0-9.]+)")
      .match(QString::fromUtf8(info.readAllStandardOutput()))
      .captured(1);
}

// The view's part of the map, and nothing beside it, printed at the size asked for on A4 with
// 10 mm margins (190 x 277 mm to print on); the map is calibrated in UTM at 10 m a pixel.
TEST_F(MapView, PrintsFitTheChosenSize) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  ShowOneToOne();
  QComboBox* model = Find<QComboBox>("model");
  model->setCurrentIndex(cmUTM);
  emit model->activated(cmUTM);
  Window.SetTool(MapViewWindow::toolCalibrate);
  Find<QSpinBox>("utmZone")->setValue(32);
  for (const TPoint p : {TPoint{100, 100}, TPoint{500, 100}, TPoint{100, 300}}) {
    QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
    Find<QLineEdit>("northing")->setText(QString::number(5200000 - 10 * p.Y));
    Find<QLineEdit>("easting")->setText(QString::number(500000 + 10 * p.X));
    QTest::mouseClick(Find<QPushButton>("addPoint"), Qt::LeftButton);
  }
  ASSERT_EQ(Map().CalibData().NumCalQuads, 3);
  const std::optional<double> resolution = MapResolution(Map());
  ASSERT_TRUE(resolution.has_value());
  // Metres a pixel as the calibration measures them along the middle row (a great circle on the
  // sphere, not the grid).
  EXPECT_NEAR(*resolution, 10.0, 0.02);
  Trigger("Zoom to &Fit");
  const double perPixelAt25k = *resolution * 1000.0 / 25000.0;  // mm
  const auto portrait = QPageLayout::Portrait;
  const auto landscape = QPageLayout::Landscape;
  const struct {
    const char* Name;
    PrintRequest Request;
    double WidthMm, HeightMm;
  } cases[] = {
      {"fit, portrait", {PrintRequest::szFitPage, 0, 0, portrait}, 190.0, 190.0 * 400 / 600},
      {"fit, landscape", {PrintRequest::szFitPage, 0, 0, landscape}, 277.0, 277.0 * 400 / 600},
      {"1:25,000", {PrintRequest::szMapScale, 25000, 0, landscape}, 600 * perPixelAt25k,
       400 * perPixelAt25k},
      {"4 pixels per mm", {PrintRequest::szPixelsPerMm, 0, 4.0, portrait}, 150.0, 100.0},
      // 1 mm a pixel does not fit: the middle of the view that does is printed.
      {"1:10,000, cut to the page", {PrintRequest::szMapScale, 10000, 0, portrait},
       std::floor(190.0 / (*resolution / 10.0)) * *resolution / 10.0,
       std::floor(277.0 / (*resolution / 10.0)) * *resolution / 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString pdf = Dir.filePath("print.pdf");
    ASSERT_TRUE(Window.PrintToPdf(pdf, c.Request));
    EXPECT_EQ(PdfPageSize(pdf), c.Request.Orientation == portrait ? "595 x 842" : "842 x 595");
    const PrintedPictures printed = MeasurePdf(pdf);
    EXPECT_EQ(printed.Count, 1);
    EXPECT_NEAR(printed.WidthMm, c.WidthMm, 0.5);
    EXPECT_NEAR(printed.HeightMm, c.HeightMm, 0.5);
  }
}

// A map as a person scans it: GMT's Iberia in a Lambert conformal conic projection, calibrated
// with the conic model at its graticule crossings; the fit places every crossing within a pixel
// of where GMT's own mapproject puts it. The README's picture is taken here.
TEST_F(MapView, GmtConicMapCalibratesWithinAPixel) {
  const QString out = Dir.filePath("gmt");
  QProcess make;
  make.start(MAPVIEW_GMT_SCRIPT, {out});
  ASSERT_TRUE(make.waitForFinished(120000));
  ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
  QFile file(out + "/crossings.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  struct Crossing {
    double Lat, Long, X, Y;  // degrees; true map image pixel
  };
  std::vector<Crossing> crossings;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() == 4) {
      crossings.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
    }
  }
  ASSERT_EQ(crossings.size(), 18u);

  ASSERT_TRUE(Window.OpenFile(out + "/iberia.jpg"));
  QComboBox* model = Find<QComboBox>("model");
  model->setCurrentIndex(cmConicConformal);
  emit model->activated(cmConicConformal);
  for (const Crossing& c : crossings) {
    Window.Calibration().SetPendingPixel(TPoint{static_cast<int32_t>(std::lround(c.X)),
                                                static_cast<int32_t>(std::lround(c.Y))});
    Find<QLineEdit>("latitude")->setText(QString::number(c.Lat));
    Find<QLineEdit>("longitude")->setText(QString::number(c.Long));
    QTest::mouseClick(Find<QPushButton>("addPoint"), Qt::LeftButton);
  }
  ASSERT_EQ(Map().CalibData().NumCalQuads, 18);
  for (const Row& row : TableRows(*Find<QTableWidget>("calibPoints"))) {
    EXPECT_LE(std::abs(row.Dx) + std::abs(row.Dy), 1) << row.X << ' ' << row.Y;
  }
  for (const Crossing& c : crossings) {
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(Map().CalcPixelCoords(c.Lat, c.Long, x, y));
    EXPECT_LT(std::hypot(x - c.X, y - c.Y), 1.0) << c.Lat << ' ' << c.Long;
  }
  // Of the models compared, the conic predicts each left-out crossing best.
  const std::vector<TModelFit>& fits = Window.Calibration().ModelFits();
  const auto conic = std::find_if(fits.begin(), fits.end(),
                                  [](const TModelFit& f) { return f.Model == cmConicConformal; });
  ASSERT_NE(conic, fits.end());
  for (const TModelFit& f : fits) {
    ASSERT_TRUE(f.LeaveOneOutRms.has_value());
    EXPECT_LE(*conic->LeaveOneOutRms, *f.LeaveOneOutRms) << CalibModelName(f.Model);
  }
  EXPECT_LT(*conic->LeaveOneOutRms, 1.0);

  Trigger("Zoom to &Fit");
  MoveTo(QPoint(300, 250));
  // Kept small for the README: scaled down, reduced to a palette, compressed most.
  Window.grab()
      .toImage()
      .scaled(1000, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
      .save(MAPVIEW_SCREENSHOT, "PNG", 0);
}

}  // namespace
