// Frames of a 1920 x 1080 map control over a 2000 x 1500 map image (3 MP): a pan frame at
// magnification 1, a zoomed-out frame from the valid image cache, 20,000 visible landmarks with
// symbols and captions, and 1,000,000 landmarks thinned to about 20,000; beside the floor of any
// frame, a memcpy of the control's 1920 x 1080 x 2 bytes. Heap allocations are counted per frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <new>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "frame_copy_peer.h"
#include "qt_bench_main.h"

namespace {

std::atomic<int64_t> gAllocations{0};

constexpr int32_t kControlWidth = 1920;
constexpr int32_t kControlHeight = 1080;
constexpr int32_t kImageWidth = 2000;
constexpr int32_t kImageHeight = 1500;

// A calibrated 2000 x 1500 map: 10 degrees of longitude across, 7.5 of latitude down, with a
// graticule-friendly gradient picture.
void MakeMap(TGeoMap& Map) {
  Map.resize(kControlWidth, kControlHeight);
  Map.show();  // a hidden control keeps its last picture
  TBitmap image(kImageWidth, kImageHeight);
  for (int32_t y = 0; y < kImageHeight; y += 10) {
    image.Canvas().SetBrushColor(0x00406080 + (y % 256));
    image.Canvas().FillRect(0, y, kImageWidth, y + 10);
  }
  Map.SetSuppressPaint(true);
  Map.SetMapBitmap(image);
  Map.SetCalibModel(cmEquiRect);
  Map.AddCalibPoint(50.0, 5.0, 0, 0);
  Map.AddCalibPoint(50.0, 15.0, kImageWidth, 0);
  Map.AddCalibPoint(42.5, 5.0, 0, kImageHeight);
}

// Count landmarks spread over the visible part of the map; a third of the captions turned.
void AddLandMarks(TGeoMap& Map, int32_t Count, double LongSpan) {
  const TLandMarkElement kinds[] = {lmCross, lmSquare, lmTriangle, lmCircle,
                                    lmArrowFrom, lmArrowTo, lmCrossBox, lmSpade};
  TLandMark tpl = Map.LandMarkDefault();
  for (int32_t i = 0; i < Count; ++i) {
    tpl.SymbolProps.Kind = kinds[i % 8];
    tpl.Caption.Direction = i % 3 == 0 ? 30 : 0;
    Map.SetLandMarkDefault(tpl);
    const double lat = 50.0 - 5.3 * ((i * 7919) % Count) / Count;
    const double lon = 5.0 + LongSpan * ((i * 104729) % Count) / Count;
    Map.AddLandMark(lat, lon, 0.0, "L" + std::to_string(i % 500), 8, 0);
  }
}

void RunFrames(benchmark::State& state, TGeoMap& Map) {
  Map.SetSuppressPaint(false);
  Map.Paint();  // steady state: caches and bitmaps built
  const int64_t before = gAllocations.load();
  for (auto _ : state) Map.Paint();
  state.counters["allocs/frame"] =
      double(gAllocations.load() - before) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_FramePanAtMagnification1(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map);
  map.SetTopLeft({40, 200});
  RunFrames(state, map);
}

void BM_FrameFromImageCache(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map);
  map.SetMagnification(0.5);
  RunFrames(state, map);
}

void BM_Frame20000LandMarks(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map);
  AddLandMarks(map, 20000, 9.5);
  RunFrames(state, map);
}

void BM_Frame1000000LandMarksThinned(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map);
  AddLandMarks(map, 1000000, 9.5);
  RunFrames(state, map);
}

void BM_MemcpyOfAFrame(benchmark::State& state) {
  MemcpyOfAFrame(state, kControlWidth, kControlHeight);
}

BENCHMARK(BM_MemcpyOfAFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePanAtMagnification1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameFromImageCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame20000LandMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1000000LandMarksThinned)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t Size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(Size == 0 ? 1 : Size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* Pointer) noexcept { std::free(Pointer); }
void operator delete(void* Pointer, std::size_t) noexcept { std::free(Pointer); }

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
