// What TCanvasCaches keeps, shared by its text and shape halves.
#pragma once

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CanvasCaches.h"
#include "ColorConversion.h"
#include "LruCache.h"
#include "PixelRaster.h"
#include "TBitmap.h"
#include "TQtCanvas.h"

namespace CanvasCachesDetail {

using T555 = PixelRaster::TFormat<uint16_t>;

struct TStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
};

// A glyph as the raster engine draws it: font, glyph, whole-degree angle and which of the
// subpixel positions its origin falls on.
struct TGlyphKey {
  uint32_t Font = 0, Glyph = 0;
  int32_t Angle = 0;
  int32_t SubX = 0;
  friend bool operator==(const TGlyphKey&, const TGlyphKey&) = default;
};

struct TGlyphKeyHash {
  size_t operator()(const TGlyphKey& K) const {
    uint64_t h = K.Font;
    h = h * 0x9E3779B97F4A7C15u + K.Glyph;
    h = h * 0x9E3779B97F4A7C15u + static_cast<uint32_t>(K.Angle);
    h = h * 0x9E3779B97F4A7C15u + static_cast<uint32_t>(K.SubX);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The glyph's coverage (0 ... 255) in its box, offsets from the pixel its origin lands on.
struct TGlyphMask {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Alpha;
};

// A text laid out in one font: its glyphs and their origins relative to the TextOut point, in
// 64ths of a pixel as the layout gives them (the row as an offset from the run's baseline).
// Packed: a frame may show a few hundred thousand distinct texts.
struct TPlacedGlyph {
  int32_t X;
  uint16_t Glyph;  // font formats number glyphs in 16 bits
  int16_t Dy;
};

struct TTextRun {
  std::unique_ptr<TPlacedGlyph[]> Glyphs;
  uint32_t Count = 0;
  int32_t Width = 0;
  int32_t Baseline = 0;
  bool Kept = true;  // false: glyphs from a fallback font or out of range; TextOut writes it
};

// What a font does with a Latin-1 character laid out alone, learnt from the layout engine.
struct TLatinGlyph {
  int32_t Glyph = -1;  // -1: not learnt yet; -2: not laid out as one glyph on the baseline
  int32_t Advance = 0;  // 64ths of a pixel
};

constexpr int32_t kComplexPair = INT32_MIN;  // a pair the layout engine does more with than kern

struct TFontSlot {
  QFont Font;
  QRawFont Raw;
  int32_t Height = 0;
  int32_t Baseline = INT32_MIN;  // 64ths of a pixel below the top; INT32_MIN: not learnt yet
  std::array<TLatinGlyph, 256> Latin{};
  std::unordered_map<uint32_t, int32_t> Kerning;  // by first << 8 | second: 64ths or kComplexPair
};

enum TRole : uint8_t { roNone, roFG, roBG };

// A run of pixels [X0, X1) on row Y, offsets from the shape's origin.
struct TRun {
  int16_t Y, X0, X1;
  uint8_t Role;
};

// A shape's pixels and what it leaves on the canvas besides them.
struct TSprite {
  std::vector<TRun> Runs;
  TRole Pen = roNone;                // the final pen colour
  bool SetsBrush = false;            // the brush colour becomes BG ...
  TBrushStyle BrushStyle = bsSolid;  // ... with this style
  bool MovesPen = false;
  TPoint PenOffset;  // final pen position relative to the origin
};

// The raster engine's blend of a glyph's coverage A (1 ... 254) over an 8-bit channel D, on the
// 8-bit-per-channel formats it handles generically (the 15-bit images among them):
// (S A + D (255 - A)) / 255 rounded to nearest.
inline uint32_t BlendGlyph(uint32_t S, uint32_t D, uint32_t A) {
  return (S * A + D * (255 - A) + 127) / 255;
}

// The 5-bit result of blending one colour's channels at every coverage over every 5-bit
// destination value, widened and truncated as the engine stores 15-bit pixels.
struct TGlyphBlend {
  uint8_t Out[256][3][32];  // [coverage][red, green, blue][destination]
  explicit TGlyphBlend(TColor Colour) {
    const QRgb rgb = ToQRgb(Colour);
    const uint32_t source[3] = {static_cast<uint32_t>(qRed(rgb)),
                                static_cast<uint32_t>(qGreen(rgb)),
                                static_cast<uint32_t>(qBlue(rgb))};
    for (uint32_t a = 0; a < 256; ++a) {
      for (int c = 0; c < 3; ++c) {
        for (uint32_t d = 0; d < 32; ++d) {
          Out[a][c][d] = static_cast<uint8_t>(BlendGlyph(source[c], T555::Widen(d), a) >> 3);
        }
      }
    }
  }
};

// The canvas whose image may be written directly, or null.
inline TQtCanvas* DirectCanvas(TCanvas& Canvas) {
  auto* canvas = dynamic_cast<TQtCanvas*>(&Canvas);
  if (canvas == nullptr || canvas->Target().isNull()) return nullptr;
  return canvas;
}

}  // namespace CanvasCachesDetail

using namespace CanvasCachesDetail;

struct TCanvasCaches::TState {
  explicit TState(size_t Budget) : Glyphs(0), Runs(0), Sprites(0) { SetBudget(Budget); }

  void SetBudget(size_t Budget) {
    FBudget = Budget;
    Glyphs.SetBudget(Budget);
    Runs.SetBudget(Budget);
    Sprites.SetBudget(Budget);
    Fit();
  }
  size_t Budget() const { return FBudget; }
  size_t Bytes() const {
    return Glyphs.Bytes() + Runs.Bytes() + Sprites.Bytes() + Blends.size() * sizeof(TGlyphBlend);
  }

  // The caches share the budget: each may grow into what the others leave, and when together
  // they exceed it, the one furthest beyond its share gives up its oldest entries. The shares
  // favour laid-out texts, of which a frame of distinct captions needs one each, while glyph
  // masks and shapes repeat.
  // An entry just handed out is the newest of its cache and never the one given up.
  void Fit() {
    while (Bytes() > FBudget) {
      const size_t over[] = {Excess(Glyphs, FBudget / 8), Excess(Runs, FBudget / 2),
                             Excess(Sprites, FBudget / 16)};
      const auto most = std::max_element(std::begin(over), std::end(over)) - std::begin(over);
      if (over[most] == 0) break;
      if (most == 0) Glyphs.GiveUpOldest();
      if (most == 1) Runs.GiveUpOldest();
      if (most == 2) Sprites.GiveUpOldest();
    }
  }
  // How far a cache with an entry besides its newest one is beyond its share.
  template <typename TCache>
  static size_t Excess(const TCache& Cache, size_t Share) {
    return Cache.Count() > 1 && Cache.Bytes() > Share ? Cache.Bytes() - Share : 0;
  }

  size_t FBudget = 0;
  TLruCache<TGlyphKey, TGlyphMask, TGlyphKeyHash> Glyphs;
  TLruCache<std::string, TTextRun, TStringHash> Runs;
  TLruCache<uint64_t, TSprite> Sprites;
  std::vector<TFontSlot> Fonts;
  std::unordered_map<QString, uint32_t> FontIndex;  // by QFont::key()
  QFont LastFont;
  uint32_t LastSlot = UINT32_MAX;
  std::string Key;                    // lookup buffer
  const TTextRun* Current = nullptr;  // what MeasureText found
  std::unordered_map<TColor, std::unique_ptr<TGlyphBlend>> Blends;
  QImage GlyphScratch;
  std::unique_ptr<TBitmap> SpriteScratch;

  uint32_t SlotOf(const QFont& Font);
  const TTextRun& RunOf(uint32_t Slot, std::string_view Text);
  bool LayOut(const TFontSlot& Font, const QString& Text, std::vector<TPlacedGlyph>& Out,
              int32_t& Baseline, int64_t& Advance);
  const TLatinGlyph& LatinOf(TFontSlot& Font, uint32_t Code);
  int32_t KerningOf(TFontSlot& Font, uint32_t First, uint32_t Second);
  bool PlaceLatin(TFontSlot& Font, std::string_view Text, int32_t& Baseline, int64_t& Advance);
  std::vector<TPlacedGlyph> Placed;  // RunOf's glyphs before they are kept
  std::vector<TPlacedGlyph> Learnt;  // the glyphs of a character or pair laid out alone
  const TGlyphMask& MaskOf(const TGlyphKey& Key);
  const TGlyphBlend& BlendOf(TColor Colour);
  const TSprite& SpriteOf(uint64_t Key, int32_t Reach, TShapeDraw Draw, const void* Shape);
};
