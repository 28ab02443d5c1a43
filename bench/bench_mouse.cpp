// Mouse moves on a shown 1920 x 1080 map control over a 2000 x 1500 map image (3 MP), timed from
// the Qt mouse event to the updated front buffer: a pan drag (a new frame per move), a zoom drag
// (a new scaled frame per move) and a zoom window (XOR feedback only); beside a memcpy of the
// control's 1920 x 1080 x 2 bytes, the floor of any frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "frame_copy_peer.h"
#include "qt_bench_main.h"

namespace {

constexpr int32_t kControlWidth = 1920;
constexpr int32_t kControlHeight = 1080;
constexpr int32_t kImageWidth = 2000;
constexpr int32_t kImageHeight = 1500;

void MakeMap(TGeoMap& Map, TMouseActMode Mode) {
  Map.resize(kControlWidth, kControlHeight);
  Map.show();
  TBitmap image(kImageWidth, kImageHeight);
  for (int32_t y = 0; y < kImageHeight; y += 10) {
    image.Canvas().SetBrushColor(0x00406080 + (y % 256));
    image.Canvas().FillRect(0, y, kImageWidth, y + 10);
  }
  Map.SetMapBitmap(image);
  Map.SetMouseAction(Mode);
}

void Send(TGeoMap& Map, QEvent::Type Type, QPoint At, Qt::MouseButton Button,
          Qt::MouseButtons Held) {
  QMouseEvent event(Type, At, Map.mapToGlobal(At), Button, Held, Qt::NoModifier);
  QApplication::sendEvent(&Map, &event);
}
// Counts the moves that changed the view (OnZoomPan follows each frame they drew).
void CountFrames(TGeoMap& Map, int64_t& Frames) {
  Map.OnZoomPan = [&Frames](void*) { ++Frames; };
}
void ReportFrames(benchmark::State& state, int64_t Frames) {
  state.counters["frames/move"] = double(Frames) / double(std::max<int64_t>(1, state.iterations()));
}
void Move(TGeoMap& Map, QPoint At) {
  Send(Map, QEvent::MouseMove, At, Qt::NoButton, Qt::LeftButton);
}

// The same views set through TopLeft, without the mouse: the frame alone.
void BM_PanFrameWithoutMouse(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map, maPan);
  bool back = false;
  for (auto _ : state) {
    map.SetTopLeft(back ? TPoint{20, 200} : TPoint{60, 230});
    back = !back;
  }
}

// Each move pans by (40, 30) image pixels or back, and draws a new frame.
void BM_PanDragMove(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map, maPan);
  map.SetTopLeft({20, 200});
  Send(map, QEvent::MouseButtonPress, {960, 540}, Qt::LeftButton, Qt::LeftButton);
  Move(map, {960, 540});  // the drag starts here
  int64_t frames = 0;
  CountFrames(map, frames);
  bool back = false;
  for (auto _ : state) {
    Move(map, back ? QPoint(960, 540) : QPoint(920, 510));
    back = !back;
  }
  ReportFrames(state, frames);
  Send(map, QEvent::MouseButtonRelease, {960, 540}, Qt::LeftButton, Qt::NoButton);
}

// Each move zooms from magnification 1 to 1.05 (54 pixels up) and draws a scaled frame; the
// magnification is set back outside the timing.
void BM_ZoomDragMove(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map, maZoomDrag);
  map.SetTopLeft({40, 200});
  Send(map, QEvent::MouseButtonPress, {960, 540}, Qt::LeftButton, Qt::LeftButton);
  Move(map, {960, 540});  // the drag starts here
  int64_t frames = 0;
  CountFrames(map, frames);
  for (auto _ : state) {
    Move(map, {960, 486});
    state.PauseTiming();
    map.SetMagnification(1.0);
    state.ResumeTiming();
  }
  ReportFrames(state, frames);
  Send(map, QEvent::MouseButtonRelease, {960, 540}, Qt::LeftButton, Qt::NoButton);
}

// Each move removes the zoom window's XOR rectangle last drawn (about 1700 x 900) and draws the
// new one; no frame is drawn.
void BM_ZoomWindowMove(benchmark::State& state) {
  TGeoMap map;
  MakeMap(map, maZoomWind);
  Send(map, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
  bool back = false;
  for (auto _ : state) {
    Move(map, back ? QPoint(1700, 900) : QPoint(1800, 1000));
    back = !back;
  }
  Send(map, QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::LeftButton);
}

void BM_MemcpyOfAFrame(benchmark::State& state) {
  MemcpyOfAFrame(state, kControlWidth, kControlHeight);
}

BENCHMARK(BM_MemcpyOfAFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrameWithoutMouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanDragMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomDragMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomWindowMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
