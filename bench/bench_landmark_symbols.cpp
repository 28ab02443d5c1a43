// A frame of 20,000 landmarks (mixed symbol kinds, captions, a third of them turned) on the map
// control's 15-bit 1920 x 1080 work bitmap: the cached TLandMarkPainter, the canvas functions it
// reproduces, and the naive per-call QPainter drawing of the same as the peer; and a frame of
// 200,000 distinct captions against the painter's byte budget. The painter rows count the heap
// allocations of a frame and report what the painter keeps.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "KVL_geomap_symbols.h"
#include "TBitmap.h"

// Every heap allocation of the program, counted.
std::atomic<int64_t> gAllocations{0};

void* operator new(size_t Size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(Size == 0 ? 1 : Size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int kLandMarks = 20000;
constexpr int kManyLandMarks = 200000;

struct TFrameLandMark {
  TPoint At;
  TSymbolProperties Symbol;
  TLMTextProperties Caption;
};

// Deterministic landmarks: kinds lmCross ... lmSpade and one unknown kind, sizes 3 to 9, a few
// colours, distinct caption texts in the default caption font, a third of them turned (none when
// Turned is false).
std::vector<TFrameLandMark> MakeFrame(bool Turned, int Count = kLandMarks) {
  {
    std::vector<TFrameLandMark> lms;
    uint32_t seed = 4711;
    const auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    const TColor colours[] = {0xFF0000, 0x0000FF, 0x008000, 0x000000, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < Count; ++i) {
      TFrameLandMark lm;
      lm.At = {static_cast<int32_t>(1 + next(kWidth - 2)),
               static_cast<int32_t>(1 + next(kHeight - 2))};
      const uint32_t kind = next(9);
      lm.Symbol = {static_cast<TLandMarkElement>(kind == 8 ? 9 : kind),
                   static_cast<int32_t>(3 + next(7)),
                   colours[next(6)],
                   colours[next(6)],
                   next(2) == 1,
                   static_cast<int32_t>(next(360)),
                   static_cast<int32_t>(10 + next(16))};
      TLMTextProperties& c = lm.Caption;
      c.Text = "LM " + std::to_string((Count > kLandMarks ? 100000 : 10000) + i);
      c.Size = 8;
      c.FontName = "DejaVu Sans";
      c.FGColor = colours[next(4)];
      c.BGColor = 0xFFFFFF;
      c.Transparent = next(2) == 1;
      c.Direction = next(3) == 0 ? static_cast<int32_t>(1 + next(359)) : 0;
      if (!Turned) c.Direction = 0;
      c.dx = 0;
      c.dy = 8;
      c.HAlignment = static_cast<TAlignment>(next(3));
      c.VAlignment = static_cast<TVerticalAlignment>(next(3));
      lms.push_back(lm);
    }
    return lms;
  }
}

const std::vector<TFrameLandMark>& Frame(bool Turned = true) {
  static const std::vector<TFrameLandMark> turned = MakeFrame(true), level = MakeFrame(false);
  return Turned ? turned : level;
}

void DrawFrame(TLandMarkPainter& Painter, TCanvas& Canvas,
               const std::vector<TFrameLandMark>& LandMarks) {
  for (const TFrameLandMark& lm : LandMarks) {
    Painter.DrawSymbol(Canvas, lm.At, lm.Symbol);
    Painter.DrawCaption(Canvas, lm.At, lm.Caption);
  }
}

// Frames after the first of the given landmarks, with the allocations per frame and the bytes
// the painter keeps.
void RunSteadyFrames(benchmark::State& State, const std::vector<TFrameLandMark>& LandMarks) {
  TBitmap bitmap(kWidth, kHeight, pf15bit);
  TLandMarkPainter painter;
  DrawFrame(painter, bitmap.Canvas(), LandMarks);
  const int64_t before = gAllocations.load();
  for (auto _ : State) DrawFrame(painter, bitmap.Canvas(), LandMarks);
  State.counters["allocs_per_frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(State.iterations());
  State.counters["kept_MB"] = static_cast<double>(painter.Bytes()) / (1 << 20);
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(LandMarks.size()));
}

// Every render after the first. Argument: 1 = a third of the captions turned, 0 = all level.
void BM_LandMarkPainter(benchmark::State& State) {
  RunSteadyFrames(State, Frame(State.range(0) != 0));
}

// 200,000 distinct captions, a third turned, with the default budget of 64 MB.
void BM_LandMarkPainterManyCaptions(benchmark::State& State) {
  static const std::vector<TFrameLandMark> many = MakeFrame(true, kManyLandMarks);
  RunSteadyFrames(State, many);
}

// The first render: every mask made.
void BM_LandMarkPainterFirstFrame(benchmark::State& State) {
  TBitmap bitmap(kWidth, kHeight, pf15bit);
  for (auto _ : State) {
    TLandMarkPainter painter;
    DrawFrame(painter, bitmap.Canvas(), Frame());
  }
  State.SetItemsProcessed(State.iterations() * kLandMarks);
}

void BM_LandMarkCanvasFunctions(benchmark::State& State) {
  TBitmap bitmap(kWidth, kHeight, pf15bit);
  for (auto _ : State) {
    for (const TFrameLandMark& lm : Frame()) {
      DrawLandMarkSymbol(bitmap.Canvas(), lm.At, lm.Symbol);
      DrawLandMarkCaption(bitmap.Canvas(), lm.At, lm.Caption);
    }
  }
  State.SetItemsProcessed(State.iterations() * kLandMarks);
}

QColor ToColour(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// The same symbols and captions with one QPainter call per line or shape and per caption.
void DrawNaive(QPainter& Painter, const TFrameLandMark& Lm) {
  const TSymbolProperties& s = Lm.Symbol;
  const int x = Lm.At.X, y = Lm.At.Y, S = s.Size;
  const double phi = s.Direction * std::numbers::pi / 180.0;
  QPen pen(ToColour(s.FGColor));
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  Painter.resetTransform();
  Painter.setPen(pen);
  Painter.setBrush(s.Transparent ? QBrush(Qt::NoBrush) : QBrush(ToColour(s.BGColor)));
  switch (s.Kind) {
    case lmCross:
      Painter.drawLine(x, y - S, x, y + S);
      Painter.drawLine(x - S, y, x + S, y);
      break;
    case lmSquare:
    case lmCrossBox:
      Painter.drawRect(x - S, y - S, 2 * S, 2 * S);
      if (s.Kind == lmCrossBox) {
        Painter.drawLine(x - S, y - S, x + S, y + S);
        Painter.drawLine(x - S, y + S, x + S, y - S);
      }
      break;
    case lmTriangle: {
      QPointF p[3];
      for (int k = 0; k < 3; ++k) {
        const double t = phi + k * 2.0 * std::numbers::pi / 3.0;
        p[k] = QPointF(std::round(x + S * std::sin(t)), std::round(y - S * std::cos(t)));
      }
      Painter.drawPolygon(p, 3);
      break;
    }
    case lmCircle:
      Painter.drawEllipse(x - S, y - S, 2 * S, 2 * S);
      break;
    case lmArrowFrom:
    case lmArrowTo: {
      const QPointF far(std::round(x + s.Length * std::sin(phi)),
                        std::round(y - s.Length * std::cos(phi)));
      Painter.drawLine(QPointF(x, y), far);
      const QPointF head = s.Kind == lmArrowFrom ? far : QPointF(x, y);
      const double sign = s.Kind == lmArrowFrom ? -1 : 1;
      const QPointF b[3] = {
          head, head + sign * QPointF(S * std::sin(phi + 0.35), -S * std::cos(phi + 0.35)),
          head + sign * QPointF(S * std::sin(phi - 0.35), -S * std::cos(phi - 0.35))};
      Painter.drawPolygon(b, 3);
      break;
    }
    case lmSpade: {
      const QPoint p[4] = {{x + S, y}, {x, y + S}, {x - S, y}, {x, y - S}};
      Painter.drawPolygon(p, 4);
      break;
    }
    default:
      Painter.drawLine(x - 4, y, x + 4, y);
      Painter.drawLine(x, y - 4, x, y + 4);
      break;
  }
  const TLMTextProperties& c = Lm.Caption;
  QFont font(QString::fromStdString(c.FontName));
  font.setPixelSize(c.Size * 96 / 72);
  Painter.setFont(font);
  const QString text = QString::fromStdString(c.Text.ToString());
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(text), h = metrics.height();
  const int a = c.HAlignment == taLeftJustify ? 0 : c.HAlignment == taCenter ? 1 : 2;
  const int b = static_cast<int>(c.VAlignment);
  Painter.translate(x + c.dx, y + c.dy);
  Painter.rotate(-c.Direction);
  Painter.translate(-a * (w / 2), -b * (h / 2));
  if (!c.Transparent) Painter.fillRect(QRect(0, 0, w, h), ToColour(c.BGColor));
  Painter.setPen(ToColour(c.FGColor));
  Painter.drawText(QPoint(0, metrics.ascent()), text);
}

void BM_LandMarkQPainterNaive(benchmark::State& State) {
  QImage image(kWidth, kHeight, QImage::Format_RGB555);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (auto _ : State) {
    for (const TFrameLandMark& lm : Frame()) DrawNaive(painter, lm);
  }
  State.SetItemsProcessed(State.iterations() * kLandMarks);
}

}  // namespace

BENCHMARK(BM_LandMarkPainter)->ArgName("turned")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandMarkPainterFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandMarkPainterManyCaptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandMarkCanvasFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandMarkQPainterNaive)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);  // fonts
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
