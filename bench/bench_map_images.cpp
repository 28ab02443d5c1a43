// Loading map images and calibration files through the map control, beside their peers in the
// same run: a 2000 x 1500 baseline and a progressive JPEG through MapImgFile against decoding the
// same file with libjpeg-turbo directly into a buffer of the same format, and a calibration file
// of 200 quadruples through LoadCalDataFromXML against reading its bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <string>

#include "JpegCodec.h"
#include "KVL_geomap.h"
#include "KVL_geomap_files_calibration.h"
#include "libjpeg_peer.h"

namespace {

std::string TempPath(const char* Name) { return QDir::temp().filePath(Name).toStdString(); }

// A scanned map's worth of detail: a colour gradient, fine hatching and text.
QImage MapLikePicture() {
  QImage image(2000, 1500, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      row[x] = qRgb(120 + (x * 97 / 2000), 160 + ((x ^ y) & 31), 110 + (y * 120 / 1500));
    }
  }
  QPainter painter(&image);
  painter.setPen(QPen(QColor(40, 60, 160), 3));
  for (int k = 0; k < 60; ++k) painter.drawLine(0, 25 * k, 2000, 25 * k + 400);
  painter.setPen(Qt::black);
  for (int k = 0; k < 200; ++k) painter.drawText(37 * k % 1900, 7 * k % 1480 + 12, "Town hall");
  return image;
}

const std::string& JpegFile(bool Progressive) {
  static std::string files[2];
  std::string& file = files[Progressive];
  if (file.empty()) {
    file = TempPath(Progressive ? "velmo_bench_map_progressive.jpg" : "velmo_bench_map.jpg");
    TJpegWriteOptions options;
    options.Quality = 85;
    options.Progressive = Progressive;
    EncodeJpegFile(MapLikePicture(), QString::fromStdString(file), options);
  }
  return file;
}

void BM_MapImgFile(benchmark::State& State) {
  const std::string& file = JpegFile(State.range(0) != 0);
  TGeoMap map;
  map.SetSuppressPaint(true);  // the load, not the picture
  for (auto _ : State) {
    map.SetMapImgFile(file);
    benchmark::DoNotOptimize(map.MapImgWidth());
  }
}

// The peer: the file read into memory and decoded by libjpeg-turbo into 32-bit pixels.
void BM_LibjpegTurboDirect(benchmark::State& State) {
  const std::string& file = JpegFile(State.range(0) != 0);
  for (auto _ : State) benchmark::DoNotOptimize(DecodeWithLibjpegTurbo(file).data());
}

// A calibration file with the largest number of quadruples.
const std::string& CalibrationFile() {
  static std::string file;
  if (file.empty()) {
    file = TempPath("velmo_bench_200_quads.xml");
    const TFixedImageExtent extent{TImageSize{2000, 1500}};
    TGeoCalibration calibration(extent);
    calibration.SetCalibModel(cmBiquadraticPn);
    for (int k = 0; k < kMaxCalQuads; ++k) {
      const int x = 10 * (k % 20) * 9 + 7, y = 10 * (k / 20) * 14 + 5;
      calibration.AddCalibPoint(48.0 - y / 3000.0 + 1e-8 * x * y, 16.0 + x / 2000.0, x, y);
    }
    SaveCalDataAsXML(calibration, file, "bench");
  }
  return file;
}

void BM_LoadCalDataFromXML(benchmark::State& State) {
  const std::string& file = CalibrationFile();
  const TFixedImageExtent extent{TImageSize{2000, 1500}};
  TGeoCalibration calibration(extent);
  calibration.SetCalibModel(cmBiquadraticPn);
  for (auto _ : State) {
    const TCalFileResult result = LoadCalDataFromXML(calibration, file, "bench");
    if (!result || calibration.CalibData().NumCalQuads != kMaxCalQuads) State.SkipWithError("no");
  }
  State.SetBytesProcessed(State.iterations() * QFile(file.c_str()).size());
}

void BM_ReadCalibrationFileBytes(benchmark::State& State) {
  const std::string& file = CalibrationFile();
  for (auto _ : State) {
    QFile in(QString::fromStdString(file));
    in.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(in.readAll().data());
  }
  State.SetBytesProcessed(State.iterations() * QFile(file.c_str()).size());
}

BENCHMARK(BM_MapImgFile)->ArgName("progressive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboDirect)->ArgName("progressive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCalDataFromXML)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadCalibrationFileBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
