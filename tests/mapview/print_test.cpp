// Printing to PDF at the size chosen, measured in the PDF.
#include "mapview_fixture.h"

namespace {

using namespace mapview_test;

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
  ASSERT_NO_FATAL_FAILURE(StartCalibrating(cmUTM));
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

}  // namespace
