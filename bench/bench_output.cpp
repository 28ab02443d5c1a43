// CopyToBMP of an area far larger than the bitmap it goes into: a 20000 x 20000 area into a
// 50 x 50 bitmap, beside its peer, the copy of a 50 x 50 area (the same picture). Only the part
// that the bitmap holds is rendered, so the two should cost the same.
#include <benchmark/benchmark.h>


#include "KVL_geomap.h"
#include "TBitmap.h"
#include "qt_bench_main.h"

namespace {

constexpr int32_t kBitmapSide = 50;
constexpr int32_t kHugeSide = 20'000;

// A 2000 x 1500 map image with landmarks and a graticule, as an application copies it out.
void MakeMap(TGeoMap& Map) {
  constexpr int32_t kWidth = 2000, kHeight = 1500;
  TBitmap image(kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; y += 10) {
    image.Canvas().SetBrushColor(0x00406080 + (y % 256));
    image.Canvas().FillRect(0, y, kWidth, y + 10);
  }
  Map.SetMapBitmap(image);
  Map.SetCalibModel(cmEquiRect);
  Map.AddCalibPoint(50.0, 5.0, 0, 0);
  Map.AddCalibPoint(50.0, 15.0, kWidth, 0);
  Map.AddCalibPoint(42.5, 5.0, 0, kHeight);
  Map.SetShowGraticule(sgPointsAndLines);
  for (int32_t i = 0; i < 100; ++i) Map.AddLandMark(50.0 - 0.07 * i, 5.0 + 0.09 * i, 0.0);
}

void CopyArea(benchmark::State& state, int32_t AreaSide) {
  TGeoMap map;
  MakeMap(map);
  TBitmap dest(kBitmapSide, kBitmapSide);
  for (auto _ : state) {
    map.CopyToBMP(dest, TPoint{100, 100}, 1.0, 0, 0, AreaSide, AreaSide);
    benchmark::DoNotOptimize(dest.Image().constBits());
  }
}

void BM_CopyToBMPOfTheBitmapsSize(benchmark::State& state) { CopyArea(state, kBitmapSide); }
void BM_CopyToBMPOfAHugeArea(benchmark::State& state) { CopyArea(state, kHugeSide); }

BENCHMARK(BM_CopyToBMPOfTheBitmapsSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyToBMPOfAHugeArea)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
