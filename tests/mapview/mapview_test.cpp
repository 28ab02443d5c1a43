// The viewer's window as a user drives it: open a map, calibrate it by clicks and typed
// coordinates, save, reopen; the status bar; errors as message boxes.
#include "mapview_fixture.h"

namespace {

using namespace mapview_test;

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

TEST_F(MapView, OpensMapsBeyondTheControlsDefaultLimit) {
  {
    TGeoMap author;
    author.SetMaxMapPixels(2400 * 1600);
    author.CreateAndLoadEmptyMap(Dir.filePath("sheet").toStdString(), 46.0, 9.0, 47.0, 10.5,
                                 0.25, 0.25, 2400, 1600, nullptr);
  }
  ASSERT_GT(2400 * 1600, TGeoMap::kDefaultMaxMapPixels);
  EXPECT_TRUE(Window.OpenFile(Dir.filePath("sheet.xml")));
  EXPECT_EQ(Map().MapImgWidth(), 2400);
  EXPECT_EQ(Map().MapImgHeight(), 1600);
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

  for (const char* name : {"valley.points", "valley.bpw", "valley.map", "valley.kmz"}) {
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

  for (const char* name : {"huts.gpx", "huts.geojson", "huts.json"}) {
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

}  // namespace
