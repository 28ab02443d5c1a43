// Scanned sheets of tens to hundreds of megapixels through the map control, beside libjpeg-turbo
// in the same run: opening the map and drawing it whole in a 1920 x 1080 control, against a full
// decode of the same file and a decode at 1/8 scale (what a first picture of the whole sheet
// needs). Peak memory is measured per row with /usr/bin/time (see docs/PERFORMANCE.md).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <string>

#include "JpegCodec.h"
#include "KVL_geomap.h"
#include "TBitmap.h"
#include "libjpeg_peer.h"
#include "qt_bench_main.h"

namespace {

constexpr int kSheets[][2] = {{10000, 7500}, {20000, 15000}};

std::string SheetPath(int Index, const char* Extension) {
  return QDir::temp()
      .filePath(QString("velmo_bench_sheet_%1x%2.%3")
                    .arg(kSheets[Index][0])
                    .arg(kSheets[Index][1])
                    .arg(Extension))
      .toStdString();
}

// A scanned map's worth of detail: a colour gradient, fine hatching, contour-like curves, text.
QImage SheetPicture(int Width, int Height) {
  QImage image(Width, Height, QImage::Format_RGB32);
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Width; ++x) {
      row[x] = qRgb(120 + (x % 2000) * 97 / 2000, 160 + ((x ^ y) & 31),
                    110 + (y % 1500) * 120 / 1500);
    }
  }
  QPainter painter(&image);
  painter.setPen(QPen(QColor(40, 60, 160), 3));
  for (int k = 0; k < Height / 25; ++k) painter.drawLine(0, 25 * k, Width, 25 * k + 400);
  painter.setPen(QPen(QColor(150, 90, 40), 2));
  for (int k = 0; k < 200; ++k) {
    painter.drawEllipse(QPoint(Width / 2, Height / 2), 40 * k + 7, 30 * k + 5);
  }
  painter.setPen(Qt::black);
  for (int k = 0; k < Width * Height / 7500; ++k) {
    painter.drawText(37 * k % (Width - 100), 7 * k % (Height - 20) + 12, "Town hall");
  }
  return image;
}

// The sheet as a baseline JPEG (quality 85) and as a 24-bit BMP, made once per run.
const std::string& SheetFile(int Index, bool Bmp) {
  static std::string files[2][2];
  std::string& file = files[Index][Bmp];
  if (file.empty()) {
    file = SheetPath(Index, Bmp ? "bmp" : "jpg");
    if (!QFile::exists(QString::fromStdString(file))) {
      const QImage picture = SheetPicture(kSheets[Index][0], kSheets[Index][1]);
      if (Bmp) {
        picture.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(file), "BMP");
      } else {
        TJpegWriteOptions options;
        options.Quality = 85;
        EncodeJpegFile(picture, QString::fromStdString(file), options);
      }
    }
  }
  return file;
}

// Opening the sheet and drawing it fitted into a full-HD control: the time until the whole map
// is on screen.
void BM_OpenSheetInControl(benchmark::State& State) {
  const std::string& file = SheetFile(int(State.range(0)), State.range(1) != 0);
  for (auto _ : State) {
    TGeoMap map;
    map.SetMaxMapPixels(500'000'000);
    map.resize(1920, 1080);
    map.SetSuppressPaint(true);
    map.show();
    map.SetMapImgFile(file);
    map.ZoomFitPage();
    map.SetSuppressPaint(false);
    map.Paint();
    if (map.MapImgWidth() != kSheets[State.range(0)][0]) State.SkipWithError("not loaded");
    benchmark::DoNotOptimize(map.FrontBuffer().Width());
  }
}

// The peer: the file read into memory and decoded by libjpeg-turbo into 32-bit pixels, at full
// size (Denominator 1) or with its DCT scaling at 1/8.
void BM_LibjpegTurboDecode(benchmark::State& State) {
  const std::string& file = SheetFile(int(State.range(0)), false);
  const auto denominator = static_cast<unsigned int>(State.range(1));
  for (auto _ : State) benchmark::DoNotOptimize(DecodeWithLibjpegTurbo(file, denominator).data());
}

BENCHMARK(BM_OpenSheetInControl)
    ->ArgNames({"sheet", "bmp"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboDecode)
    ->ArgNames({"sheet", "denominator"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
