// Printing the map: a PDF printer receives the map at a known scale and place, and the printed
// page, rasterised at 10 dots per millimetre, shows a black square of the map image where the
// scale puts it. The page is rasterised by poppler's cairo back end (pdftocairo): its pdftoppm
// interpolates images enlarged less than four times and moves their inner edges by most of an
// image pixel towards the top-left, while the image's outer edges stay in place.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "TPrinter.h"
#include "output_map.h"
#include "raises.h"

namespace {

using namespace output_test;

constexpr int kDotsPerMM = 10;  // rasterising at 254 dots per inch
constexpr double kToleranceMM = 0.15;
constexpr TColor kLand = 0x0084C084;

// A 200 x 100 map image, pale green with a black square of 10 x 10 pixels at (50, 20), in a
// control of 500 x 400 that shows it from its top-left pixel at magnification 1.
void ShowSquareMap(TGeoMap& Map) {
  Map.resize(500, 400);
  Map.show();
  TBitmap image(200, 100);
  image.Canvas().SetBrushColor(kLand);
  image.Canvas().FillRect(0, 0, 200, 100);
  image.Canvas().SetBrushColor(clBlack);
  image.Canvas().FillRect(50, 20, 60, 30);
  Map.SetMapBitmap(image);
}

// A program of poppler-utils; a missing one fails the test rather than skipping it.
QString PopplerTool(const char* Name) {
  const QString path = QStandardPaths::findExecutable(Name);
  if (path.isEmpty()) {
    ADD_FAILURE() << Name << " not found: install poppler-utils (scripts/setup.sh does)";
  }
  return path;
}

QString Run(const QString& Program, const QStringList& Arguments) {
  QProcess process;
  process.start(Program, Arguments);
  if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
    ADD_FAILURE() << Program.toStdString() << " failed: " << process.readAllStandardError().data();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Page count and the size of the first page in millimetres, as pdfinfo reports them.
struct TPdfInfo {
  int Pages = 0;
  double WidthMM = 0.0, HeightMM = 0.0;
};

TPdfInfo ReadPdfInfo(const QString& File) {
  const QString tool = PopplerTool("pdfinfo");
  TPdfInfo info;
  if (tool.isEmpty()) return info;
  for (const QString& line : Run(tool, {File}).split('\n')) {
    const QStringList words = line.simplified().split(' ');
    if (line.startsWith("Pages:")) info.Pages = words.value(1).toInt();
    if (line.startsWith("Page size:")) {  // "Page size: 595.276 x 841.89 pts (A4)"
      info.WidthMM = words.value(2).toDouble() * 25.4 / 72.0;
      info.HeightMM = words.value(4).toDouble() * 25.4 / 72.0;
    }
  }
  return info;
}

QImage RasterisePage(const QString& File, int Page, const QString& Dir) {
  const QString tool = PopplerTool("pdftocairo");
  if (tool.isEmpty()) return QImage();
  const QString prefix = Dir + "/page";
  const QString page = QString::number(Page);
  Run(tool, {"-r", QString::number(kDotsPerMM * 254 / 10), "-f", page, "-l", page, "-singlefile",
             "-png", File, prefix});
  return QImage(prefix + ".png");
}

// Bounding box on the page, millimetres, of the dots that Wanted accepts; all 0 when none does.
struct TBox {
  double Left = 0.0, Top = 0.0, Right = 0.0, Bottom = 0.0;
};

TBox BoxOf(const QImage& Page, const std::function<bool(QRgb)>& Wanted) {
  int left = Page.width(), top = Page.height(), right = -1, bottom = -1;
  for (int y = 0; y < Page.height(); ++y) {
    for (int x = 0; x < Page.width(); ++x) {
      if (!Wanted(Page.pixel(x, y))) continue;
      left = std::min(left, x), right = std::max(right, x + 1);
      top = std::min(top, y), bottom = std::max(bottom, y + 1);
    }
  }
  if (right < 0) return TBox{};
  return TBox{double(left) / kDotsPerMM, double(top) / kDotsPerMM, double(right) / kDotsPerMM,
              double(bottom) / kDotsPerMM};
}

bool IsDark(QRgb Dot) { return qGray(Dot) < 64; }
bool IsPrinted(QRgb Dot) { return qGray(Dot) < 235; }

void ExpectBox(const TBox& Measured, const TBox& Expected, const char* What) {
  SCOPED_TRACE(What);
  EXPECT_NEAR(Measured.Left, Expected.Left, kToleranceMM);
  EXPECT_NEAR(Measured.Top, Expected.Top, kToleranceMM);
  EXPECT_NEAR(Measured.Right, Expected.Right, kToleranceMM);
  EXPECT_NEAR(Measured.Bottom, Expected.Bottom, kToleranceMM);
}

// An A4 PDF file printed from the paper's corner.
struct TPdfPrinter {
  QTemporaryDir Dir;
  QPrinter Device{QPrinter::HighResolution};
  TPrinter Printer{Device};
  QString File = Dir.filePath("map.pdf");
  TPdfPrinter() {
    Device.setOutputFormat(QPrinter::PdfFormat);
    Device.setOutputFileName(File);
    Device.setPageSize(QPageSize(QPageSize::A4));
    Device.setFullPage(true);
  }
};

TEST(Print, MapLandsAtItsScaleAndPlace) {
  const struct {
    const char* Case;
    std::function<void(TGeoMap&, TPrinter&)> Print;
    int Pages;
    TBox Map, Square;  // on the last page, millimetres
  } cases[] = {
      {"window at 4 pixels a millimetre",
       [](TGeoMap& m, TPrinter&) {
         m.CopyToOpenPrinter(TRect{0, 0, 200, 100}, 4000, 30, 40);
       },
       1,
       {30, 40, 80, 65},
       {42.5, 45, 45, 47.5}},
      {"part of the map at 2 pixels a millimetre, on the second sheet",
       [](TGeoMap& m, TPrinter& p) {
         p.NewPage();
         m.CopyToOpenPrinter(TRect{40, 10, 140, 60}, 2000, 20, 100);
       },
       2,
       {20, 100, 70, 125},
       {25, 105, 30, 110}},
      {"area of 30 x 10 mm filled from (45, 15) at 5 pixels a millimetre",
       [](TGeoMap& m, TPrinter&) {
         m.CopyToOpenPrinter(TPoint{45, 15}, 5000, 100, 20, 30, 10);
       },
       1,
       {100, 20, 130, 30},
       {101, 21, 103, 23}},
      {"the control's view, zoomed in twice, at 4 pixels a millimetre",
       [](TGeoMap& m, TPrinter&) {
         m.SetMagnification(2.0);
         m.SetTopLeft(TPoint{40, 10});
         int32_t x = 10, y = 10;
         m.CopyToOpenPrinter(x, y, 4.0);
         // 250 x 200 map image pixels, 62.5 x 50 mm: the corner rounded half to even.
         EXPECT_EQ(x, 72);
         EXPECT_EQ(y, 60);
       },
       1,
       {10, 10, 72.5, 60},
       {12.5, 12.5, 15, 15}},
      {"a window larger than a print picture holds, at 10 pixels a millimetre",
       [](TGeoMap& m, TPrinter&) {
         m.CopyToOpenPrinter(TRect{0, 0, 8000, 4000}, 10000, 50, 50);
       },
       1,
       {50, 50, 210, 297},
       {55, 52, 56, 53}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TGeoMap map;
    ShowSquareMap(map);
    TPdfPrinter pdf;
    map.SetPrinter(&pdf.Printer);
    ASSERT_TRUE(pdf.Printer.BeginDoc());
    c.Print(map, pdf.Printer);
    pdf.Printer.EndDoc();

    const TPdfInfo info = ReadPdfInfo(pdf.File);
    EXPECT_EQ(info.Pages, c.Pages);
    EXPECT_NEAR(info.WidthMM, 210.0, 0.1);
    EXPECT_NEAR(info.HeightMM, 297.0, 0.1);
    const QImage page = RasterisePage(pdf.File, c.Pages, pdf.Dir.path());
    ASSERT_NEAR(page.width(), 210 * kDotsPerMM, 1);
    ASSERT_NEAR(page.height(), 297 * kDotsPerMM, 1);
    ExpectBox(BoxOf(page, IsPrinted), c.Map, "map");
    ExpectBox(BoxOf(page, IsDark), c.Square, "square");
  }
}

TEST(Print, PrintItPrintsTheViewOnOneSheetOfItsOwnJob) {
  TGeoMap map;
  ShowSquareMap(map);
  map.SetTopLeft(TPoint{20, 10});
  const QImage shown = map.FrontBuffer().Image().copy();
  TPdfPrinter pdf;
  map.SetPrinter(&pdf.Printer);
  map.PrintIt(2.0);  // 500 x 400 map image pixels: 250 x 200 mm, cut off at the paper's edge
  EXPECT_FALSE(pdf.Printer.Printing());
  EXPECT_EQ(ReadPdfInfo(pdf.File).Pages, 1);
  const QImage page = RasterisePage(pdf.File, 1, pdf.Dir.path());
  ExpectBox(BoxOf(page, IsPrinted), TBox{0, 0, 210, 200}, "view");
  ExpectBox(BoxOf(page, IsDark), TBox{15, 5, 20, 10}, "square");
  EXPECT_TRUE(map.FrontBuffer().Image() == shown);
  EXPECT_EQ(map.TopLeft(), (TPoint{20, 10}));
}

TEST(Print, WithoutAnOpenPrinterNothingIsPrintedAndTheCallerIsTold) {
  TGeoMap map;
  map.setObjectName("GeoMap1");
  ShowSquareMap(map);
  int32_t x = 0, y = 0;
  EXPECT_TRUE(
      Raises<EKVLGeoMapError>([&] { map.PrintIt(1.0); }, "Component \"GeoMap1\": no printer"));
  TPdfPrinter pdf;
  map.SetPrinter(&pdf.Printer);
  EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { map.CopyToOpenPrinter(x, y, 1.0); },
                                      "Component \"GeoMap1\": printer not open"));
  ASSERT_TRUE(pdf.Printer.BeginDoc());
  EXPECT_TRUE(
      Raises<EKVLGeoMapError>([&] { map.PrintIt(1.0); }, "Component \"GeoMap1\": printer busy"));
  EXPECT_TRUE(pdf.Printer.Printing());  // the application's job goes on
}

// A scale that places the map nowhere is refused before any job starts: no sheet is printed.
TEST(Print, PrintItRefusesAScaleThatIsNotAPositiveNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    SCOPED_TRACE(scale);
    TGeoMap map;
    map.setObjectName("GeoMap1");
    ShowSquareMap(map);
    TPdfPrinter pdf;
    map.SetPrinter(&pdf.Printer);
    EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { map.PrintIt(scale); },
                                        "Component \"GeoMap1\": invalid print scale"));
    EXPECT_FALSE(pdf.Printer.Printing());
    EXPECT_FALSE(QFileInfo::exists(pdf.File)) << "a job was begun";
  }
}

TEST(Print, ExtentsOfAPrint) {
  const struct {
    TRect MapWindow;
    int32_t Scale, Width, Height;
  } cases[] = {
      {{0, 0, 200, 100}, 4000, 50, 25}, {{-40, 10, 60, 60}, 2000, 50, 25},
      {{0, 0, 5, 3}, 2000, 2, 2},  // 2.5 and 1.5 mm, rounded half to even
      {{0, 0, 200, 100}, 0, 0, 0},      {{0, 0, 200, 100}, -4000, 0, 0},
      {{50, 0, 40, 100}, 4000, 0, 0},   {{INT32_MIN, 0, INT32_MAX, 1000}, 1000, INT32_MAX, 1000},
  };
  TGeoMap map;
  for (const auto& c : cases) {
    int32_t width = -1, height = -1;
    map.CalcExtentsOfPrint(c.MapWindow, c.Scale, width, height);
    EXPECT_EQ(width, c.Width) << c.MapWindow.Left << ".." << c.MapWindow.Right << " at " << c.Scale;
    EXPECT_EQ(height, c.Height) << c.MapWindow.Top << ".." << c.MapWindow.Bottom;
  }
}

}  // namespace
