// The shape half of TCanvasCaches: shapes recorded once as runs of pixels and written from them.
#include <algorithm>

#include "CanvasCachesState.h"

namespace {

// Marker colours of the scratch drawings that record which pixels a shape writes.
constexpr TColor kMarkFG = 0x0000FF, kMarkBG = 0x00FF00, kMarkNone = 0x000000;
// Pen, brush and position start at values that no shape would set, so afterwards any change the
// shape made to them can be told apart from no change.
constexpr TColor kSentinelPen = 0x010203, kSentinelBrush = 0x030201;
constexpr TPoint kSentinelPos{-1000000, -1000000};

// Fills each run's span with FG or BG according to its role. TPixel is the pixel word: uint16_t
// for RGB555 targets, uint32_t otherwise. Coordinates are summed in int64_t so that At plus a run
// offset cannot overflow.
template <typename TPixel>
void BlitRuns(QImage& Image, TPoint At, const std::vector<TRun>& Runs, uint32_t FG, uint32_t BG) {
  const int32_t w = Image.width(), h = Image.height();
  uchar* bits = Image.bits();  // one detach check for all runs
  const qsizetype stride = Image.bytesPerLine();
  for (const TRun& r : Runs) {
    const int64_t y = int64_t{At.Y} + r.Y;
    if (y < 0 || y >= h) continue;
    // Clips the run to the image; X1 is exclusive. For example, At.X = -3 and a run from 1 to 5
    // give 0 to 2, so only pixels 0 and 1 are written.
    const int64_t x0 = std::max<int64_t>(int64_t{At.X} + r.X0, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{At.X} + r.X1, w);
    if (x0 >= x1) continue;
    auto* row = reinterpret_cast<TPixel*>(bits + y * stride);
    std::fill(row + x0, row + x1, static_cast<TPixel>(r.Role == roFG ? FG : BG));
  }
}

}  // namespace

// Draws the shape once on the scratch bitmap in marker colours and keeps its pixels as runs and
// its effect on pen and brush.
const TSprite& TCanvasCaches::TState::SpriteOf(uint64_t Key, int32_t Reach,
                                               TShapeDraw Draw, const void* Shape) {
  if (const TSprite* found = Sprites.Find(Key)) return *found;
  // The scratch is a square centred on (Reach, Reach); Reach 3 gives a side of 7. It is only
  // replaced when too narrow, so a larger one from an earlier shape is reused.
  const int32_t side = 2 * Reach + 1;
  if (!SpriteScratch || SpriteScratch->Width() < side) {
    SpriteScratch = std::make_unique<TBitmap>(side, side);
  }
  TQtCanvas& canvas = SpriteScratch->Canvas();
  // Cleared to the no-mark colour so that pixels the shape leaves alone yield no run.
  canvas.SetBrushColor(kMarkNone);
  canvas.FillRect(0, 0, side, side);
  canvas.SetPenColor(kSentinelPen);
  canvas.SetBrushColor(kSentinelBrush);
  canvas.SetBrushStyle(bsClear);
  canvas.MoveTo(kSentinelPos.X, kSentinelPos.Y);
  const TPoint origin{Reach, Reach};
  Draw(canvas, origin, kMarkFG, kMarkBG, Shape);
  TSprite sprite;
  // Records whether Draw left the pen at the FG marker, the BG marker or neither.
  sprite.Pen = canvas.PenColor() == kMarkFG ? roFG : canvas.PenColor() == kMarkBG ? roBG : roNone;
  sprite.SetsBrush = canvas.BrushColor() == kMarkBG;
  sprite.BrushStyle = canvas.BrushStyle();
  sprite.MovesPen = !(canvas.PenPos() == kSentinelPos);
  // Kept relative to the origin so that DrawShape can repeat the move at At.
  sprite.PenOffset = {canvas.PenPos().X - origin.X, canvas.PenPos().Y - origin.Y};
  const QImage& image = canvas.Target();  // the painter paints synchronously: no need to end it
  const QRgb fg = ToQRgb(kMarkFG), bg = ToQRgb(kMarkBG);
  for (int32_t y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Splits each row into maximal runs of one colour, relative to the origin. With Reach 2 and FG
    // pixels at x = 1 to 3 of row 0, the run is {-2, -1, 2, roFG}.
    for (int32_t x = 0; x < side;) {
      const uint8_t role = row[x] == fg ? roFG : row[x] == bg ? roBG : roNone;
      int32_t end = x + 1;
      while (end < side && row[end] == row[x]) ++end;
      if (role != roNone) {
        sprite.Runs.push_back({static_cast<int16_t>(y - origin.Y),
                               static_cast<int16_t>(x - origin.X),
                               static_cast<int16_t>(end - origin.X), role});
      }
      x = end;
    }
  }
  const size_t bytes = sprite.Runs.capacity() * sizeof(TRun);
  const TSprite& kept = Sprites.Insert(Key, std::move(sprite), bytes);
  Fit();
  return kept;
}

// Returns false without drawing for a canvas that is not direct, for a pen that is not solid,
// copy-mode and one pixel wide, or for a Reach whose offsets (up to Reach + 1) would not fit in
// int16_t.
bool TCanvasCaches::DrawShape(TCanvas& Canvas, TPoint At, uint64_t Key, int32_t Reach,
                              TColor FG, TColor BG, TShapeDraw Draw, const void* Shape) {
  TQtCanvas* canvas = DirectCanvas(Canvas);
  if (canvas == nullptr || canvas->PenMode() != pmCopy || canvas->PenWidth() != 1 ||
      canvas->PenStyle() != psSolid || Reach > INT16_MAX / 2) {
    return false;
  }
  // A cached Key skips Draw entirely, so the Key must stand for both the shape and its Reach.
  const TSprite& sprite = FState->SpriteOf(Key, Reach, Draw, Shape);
  QImage& image = canvas->Target();
  const uint32_t fg = PixelRaster::NativeOf(image.format(), FG);
  const uint32_t bg = PixelRaster::NativeOf(image.format(), BG);
  if (image.format() == QImage::Format_RGB555) {
    BlitRuns<uint16_t>(image, At, sprite.Runs, fg, bg);
  } else {
    BlitRuns<uint32_t>(image, At, sprite.Runs, fg, bg);
  }
  // Repeats the recorded pen, brush and position changes with the real colours in place of the
  // markers.
  if (sprite.Pen != roNone) canvas->SetPenColor(sprite.Pen == roFG ? FG : BG);
  if (sprite.SetsBrush) {
    canvas->SetBrushColor(BG);
    canvas->SetBrushStyle(sprite.BrushStyle);
  }
  if (sprite.MovesPen) canvas->MoveTo(At.X + sprite.PenOffset.X, At.Y + sprite.PenOffset.Y);
  return true;
}
