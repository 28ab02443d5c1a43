// Landmark symbols, captions and the highlighted landmark, drawn on a canvas in control pixels.
//
// The free functions draw through the canvas primitives, one call per line or shape, and are the
// reference for what a landmark looks like. TLandMarkPainter draws the same pixels and leaves the
// canvas in the same state, but through the platform's kept symbol shapes and glyph masks; it is
// what a render of many landmarks uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "CanvasCaches.h"
#include "KVL_canvas.h"
#include "KVL_geomap_types.h"

// The colours and transparency the highlighted landmark's symbol is drawn with in place of its own.
struct TLandMarkHighlight {
  TColor FGColor = 0xFF0000;
  TColor BGColor = 0x00FFFF;
  bool Transparent = false;
};

// The symbol of Symbol.Kind centred on At (control pixels): Size is half the extent in pixels,
// Direction is in degrees clockwise from straight up (triangle and arrows), Length is the arrows'
// shaft in pixels. Lines take the pen colour FGColor, fills BGColor; a kind outside lmCross ...
// lmUserDef draws a 9-pixel cross, lmUserDef draws nothing. The canvas keeps the pen and brush set
// here; its pen width, style and mode are used as they are.
void DrawLandMarkSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol);

// The caption's text in its font (size in points), anchored at At + (dx, dy) (control pixels) by
// HAlignment x VAlignment of the text rotated by Direction degrees counter-clockwise about its
// top-left corner; a solid background cell unless Transparent. An empty text draws nothing and
// leaves the canvas alone; an alignment outside the enumerations sets the font and brush but draws
// no text. The canvas keeps the font and brush set here.
void DrawLandMarkCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption);

// The highlighted landmark: its symbol (kind, size, direction, length) in the highlight's colours
// and transparency, without caption.
void DrawHighlightedLandMark(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol,
                             const TLandMarkHighlight& Highlight);

// The same drawing for renders of many landmarks: symbol shapes and captions' glyphs are kept
// (within a byte budget, least recently used given up first) and written into the image of the
// canvas directly, with the same pixels and canvas state as the functions above. Drawn by those
// functions instead: anything on a canvas the platform does not write directly; symbols on a pen
// that is not a solid 1-pixel pen in copy mode, or reaching farther than about 60 pixels;
// captions on 32-bit bitmaps, underlined or struck-out ones and ones in very large fonts.
class TLandMarkPainter {
 public:
  explicit TLandMarkPainter(size_t Budget = TCanvasCaches::kDefaultBudget);
  ~TLandMarkPainter();
  TLandMarkPainter(const TLandMarkPainter&) = delete;
  TLandMarkPainter& operator=(const TLandMarkPainter&) = delete;

  void DrawSymbol(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol);
  void DrawCaption(TCanvas& Canvas, TPoint At, const TLMTextProperties& Caption);
  void DrawHighlighted(TCanvas& Canvas, TPoint At, const TSymbolProperties& Symbol,
                       const TLandMarkHighlight& Highlight);
  void Clear();  // forgets everything kept
  void SetBudget(size_t Bytes);
  size_t Bytes() const;  // what is kept now, at most the budget

 private:
  std::unique_ptr<TCanvasCaches> FCaches;
};
