// Drawing of many small things on a TQtCanvas from kept masks: symbol shapes as runs of pixels and
// texts as laid-out glyphs whose coverage masks are kept per font, glyph, rotation and subpixel
// position, blended straight into the image. The pixels and the canvas state are those of the
// canvas primitives they stand for. Everything kept shares one byte budget; the least recently
// used entries are given up first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "KVL_canvas.h"

class TCanvasCaches {
 public:
  static constexpr size_t kDefaultBudget = size_t{64} << 20;

  explicit TCanvasCaches(size_t Budget = kDefaultBudget);
  ~TCanvasCaches();
  TCanvasCaches(const TCanvasCaches&) = delete;
  TCanvasCaches& operator=(const TCanvasCaches&) = delete;

  void SetBudget(size_t Bytes);
  size_t Budget() const;
  size_t Bytes() const;  // what the kept masks, layouts and shapes take now
  void Clear();

  // The width and height TextWidth and TextHeight give for Text in the canvas's font, from the
  // kept layout; false when such text on this canvas is written by TextOut instead (a canvas
  // other than a TQtCanvas on a 15-bit image, text without antialiasing, underlined or struck-out
  // text, text needing a fallback font, glyphs larger than the masks are kept for, or an angle
  // that is not whole degrees).
  bool MeasureText(TCanvas& Canvas, std::string_view Text, int32_t& Width, int32_t& Height);
  // TextOut(X, Y, Text) with the canvas's font, colours, brush and angle, after MeasureText
  // returned true for this text on this canvas.
  void DrawText(TCanvas& Canvas, int32_t X, int32_t Y, std::string_view Text);

  // A shape drawn with Draw(canvas, origin, FG, BG, Shape) through the canvas primitives, kept by
  // Key as the pixels it writes in FG and BG and the pen, brush and pen position it leaves, and
  // written at At. Reach bounds the shape's pixels around its origin. False, and nothing drawn,
  // when the canvas is not drawn on directly or its pen is not a solid 1-pixel pen in copy mode.
  using TShapeDraw = void (*)(TCanvas& Canvas, TPoint Origin, TColor FG, TColor BG,
                              const void* Shape);
  bool DrawShape(TCanvas& Canvas, TPoint At, uint64_t Key, int32_t Reach, TColor FG,
                 TColor BG, TShapeDraw Draw, const void* Shape);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
