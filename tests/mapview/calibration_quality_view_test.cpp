// The calibration's quality as the dock shows it: no positions before the model has its points,
// the models compared with the suspect point, and a realistic GMT map calibrated within a pixel.
#include "mapview_fixture.h"

namespace {

using namespace mapview_test;

// Until the calibration has the points its model needs, the status bar says so instead of giving
// positions, and landmarks cannot be placed.
TEST_F(MapView, NoPositionsBeforeTheCalibrationIsUsable) {
  ASSERT_NO_FATAL_FAILURE(StartCalibrating(cmEquiRect));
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
  ASSERT_NO_FATAL_FAILURE(StartCalibrating(cmEquiRect));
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

  // A double click on a model in the comparison makes it the calibration's.
  const QRect conicRow = comparison->visualItemRect(comparison->item(1, 0));
  // As a mouse makes it: the first click's press and release, then the double click.
  QTest::mouseClick(comparison->viewport(), Qt::LeftButton, {}, conicRow.center());
  QTest::mouseDClick(comparison->viewport(), Qt::LeftButton, {}, conicRow.center());
  EXPECT_EQ(Map().CalibModel(), cmConicConformal);
  EXPECT_EQ(Find<QComboBox>("model")->currentIndex(), cmConicConformal);
  EXPECT_TRUE(Window.CalibrationModified());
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
