// The map overlay on a full-HD work bitmap: the graticule of each calibration model, the UTM grid
// and the calibration marks of a 2000 x 1500 map fitted into a 1920 x 1080 RGB555 control, against
// filling the same bitmap and copying its bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_graticule.h"
#include "KVL_geomap_viewport.h"
#include "TBitmap.h"

namespace {

constexpr TImageSize kMap{2000, 1500};     // map image pixels
constexpr TImageSize kControl{1920, 1080};  // control pixels
constexpr double kFitMag = 0.72;             // the whole map: 1440 x 1080
constexpr int kPoints = 200;

// A cone with its apex above the image: Lat = 76 - 0.01·r, Long = 10 + 40·θ (degrees).
TCoords ConeCoords(double x, double y) {
  const double dx = x - 1000.0, dy = y + 2600.0;
  return TCoords{76.0 - 0.01 * std::hypot(dx, dy), 10.0 + 40.0 * std::atan(dx / dy)};
}

// 200 points on a 20 x 10 grid; cmParabolicIp gets 10 parallels and 10 meridians of 10 points.
// 24 degrees of latitude and 46 of longitude (one-degree lines); under cmUTM 100 x 75 km at 50 m a
// pixel (5 km grid, 0.1-degree parallels).
void Calibrate(TGeoCalibration& Calib, TCalibModel Model) {
  TCalibData data = Calib.CalibData();
  data.UTMZone = 32;
  Calib.StoreCalibModel(Model);
  for (int i = 0; i < kPoints; ++i) {
    const int32_t x = 50 + (i % 20) * 100;
    const int32_t y = 50 + (i / 20) * 140;
    TCalQuad& q = data.CalQuads[i + 1];
    if (Model == cmUTM) {
      q = TCalQuad{5330000.0 - 50.0 * y, 400000.0 + 50.0 * x, x, y};
    } else if (Model == cmConicConformal) {
      const TCoords c = ConeCoords(x, y);
      q = TCalQuad{c.Latit, c.Longit, x, y};
    } else {
      q = TCalQuad{50.0 - y / 61.3 + 1e-6 * x * x / 100, 5.0 + x / 43.7, x, y};
    }
  }
  data.NumCalQuads = kPoints;
  Calib.SetCalibData(data);
  if (Model == cmParabolicIp) {
    for (int l = 0; l < 20; ++l) {
      const bool parallel = l < 10;
      for (int k = 0; k < kMaxCalLinePoints; ++k) {
        const int32_t along = 100 + 180 * k;
        Calib.AddCalibPoint(parallel ? gtlParallel : gtlMeridian, 40.0 + l,
                            parallel ? along : 100 + 90 * l, parallel ? 100 + 130 * l : along);
      }
    }
  }
  Calib.RecalcCalibration();
}

struct TBench {
  TFixedImageExtent Image{kMap};
  TFixedControlExtent Control{kControl};
  TGeoCalibration Calib{Image};
  TMapViewport View{Image, Control};
  TBitmap Bitmap{kControl.Width, kControl.Height, pf15bit};

  explicit TBench(TCalibModel Model) {
    Calibrate(Calib, Model);
    View.SetMagnification(kFitMag);
  }
  void Draw(TShowGrat Show) {
    TGraticuleStyle style;
    style.ShowGraticule = Show;
    DrawGraticule(Bitmap.Canvas(), Calib, View, kMap, style);
  }
};

// Argument: the model; the graticule lines only.
void BM_Graticule(benchmark::State& State) {
  const auto model = static_cast<TCalibModel>(State.range(0));
  TBench bench(model);
  for (auto _ : State) bench.Draw(sgLines);
  State.SetLabel(CalibModelName(model));
}

void BM_UTMGrid(benchmark::State& State) {
  TBench bench(cmUTM);
  for (auto _ : State) bench.Draw(sgUTMGrid);
}

// What a UTM map with both overlays costs per render.
void BM_UTMGraticuleAndGrid(benchmark::State& State) {
  TBench bench(cmUTM);
  for (auto _ : State) {
    bench.Draw(sgLines);
    bench.Draw(sgUTMGrid);
  }
}

// 200 calibration marks.
void BM_CalibMarks(benchmark::State& State) {
  TBench bench(cmEquiRect);
  for (auto _ : State) bench.Draw(sgPoints);
}

// Peers: filling the whole work bitmap (the renderer's background step) and copying its bytes.
void BM_FillBitmap(benchmark::State& State) {
  TBitmap bitmap(kControl.Width, kControl.Height, pf15bit);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetBrushColor(0xC0C0C0);
  for (auto _ : State) canvas.FillRect(0, 0, kControl.Width, kControl.Height);
}

void BM_CopyBitmapBytes(benchmark::State& State) {
  TBitmap bitmap(kControl.Width, kControl.Height, pf15bit);
  const QImage& image = bitmap.Image();
  std::vector<uchar> copy(static_cast<size_t>(image.sizeInBytes()));
  for (auto _ : State) {
    std::memcpy(copy.data(), image.constBits(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(copy.size()));
}

void Models(benchmark::internal::Benchmark* B) {
  for (const TCalibModel m : {cmParabolicIp, cmBiquadraticPn, cmConicConformal,
                              cmMillerCylindrical, cmEquiRect, cmUTM}) {
    B->Arg(m);
  }
  B->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Graticule)->Apply(Models);
BENCHMARK(BM_UTMGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UTMGraticuleAndGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalibMarks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBitmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBitmapBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
