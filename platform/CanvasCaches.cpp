#include "CanvasCaches.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ColorConversion.h"
#include "LruCache.h"
#include "PixelRaster.h"
#include "TBitmap.h"
#include "TQtCanvas.h"

namespace {

using T555 = PixelRaster::TFormat<uint16_t>;

constexpr int kMaxGlyphPixels = 64;  // larger fonts are written by TextOut
constexpr int kSubPixelSteps = 4;    // the raster engine's horizontal glyph positions per pixel
constexpr size_t kMaxFonts = 256;    // more distinct fonts start the caches afresh
constexpr size_t kMaxBlends = 64;    // text colours with a blend table (24 KB each)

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

// Marker colours of the scratch drawings that record which pixels a shape writes.
constexpr TColor kMarkFG = 0x0000FF, kMarkBG = 0x00FF00, kMarkNone = 0x000000;
constexpr TColor kSentinelPen = 0x010203, kSentinelBrush = 0x030201;
constexpr TPoint kSentinelPos{-1000000, -1000000};

// The raster engine's blend of a glyph's coverage A (1 ... 254) over an 8-bit channel D, on the
// 8-bit-per-channel formats it handles generically (the 15-bit images among them):
// (S A + D (255 - A)) / 255 rounded to nearest.
uint32_t BlendGlyph(uint32_t S, uint32_t D, uint32_t A) {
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
TQtCanvas* DirectCanvas(TCanvas& Canvas) {
  auto* canvas = dynamic_cast<TQtCanvas*>(&Canvas);
  if (canvas == nullptr || canvas->Target().isNull()) return nullptr;
  return canvas;
}

int64_t FloorDiv64(int64_t A) { return A >= 0 ? A / 64 : -((-A + 63) / 64); }

}  // namespace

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
  TLruCache<std::string, TSprite, TStringHash> Sprites;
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
  const TSprite& SpriteOf(std::string_view Key, int32_t Reach, TShapeDraw Draw, const void* Shape);
};

TCanvasCaches::TCanvasCaches(size_t Budget) : FState(std::make_unique<TState>(Budget)) {}
TCanvasCaches::~TCanvasCaches() = default;

void TCanvasCaches::SetBudget(size_t Bytes) { FState->SetBudget(Bytes); }
size_t TCanvasCaches::Budget() const { return FState->Budget(); }
size_t TCanvasCaches::Bytes() const { return FState->Bytes(); }

void TCanvasCaches::Clear() {
  const size_t budget = Budget();
  FState = std::make_unique<TState>(budget);
}

uint32_t TCanvasCaches::TState::SlotOf(const QFont& Font) {
  if (LastSlot != UINT32_MAX && Font == LastFont) return LastSlot;
  const QString key = Font.key();
  auto found = FontIndex.find(key);
  if (found == FontIndex.end()) {
    if (Fonts.size() >= kMaxFonts) {
      // Glyphs and runs name fonts by slot: they go with the slots.
      Fonts.clear();
      FontIndex.clear();
      Glyphs.Clear();
      Runs.Clear();
    }
    TFontSlot& slot = Fonts.emplace_back();
    slot.Font = Font;
    slot.Raw = QRawFont::fromFont(Font);
    slot.Height = QFontMetrics(Font).height();
    found = FontIndex.emplace(key, static_cast<uint32_t>(Fonts.size() - 1)).first;
  }
  LastFont = Font;
  LastSlot = found->second;
  return LastSlot;
}

// Lays the text out as TextOut does (one line from the top-left corner) into Out: false when a
// glyph comes from a fallback font or lies out of range. Advance is the line's in 64ths.
bool TCanvasCaches::TState::LayOut(const TFontSlot& Font, const QString& Text,
                                   std::vector<TPlacedGlyph>& Out, int32_t& Baseline,
                                   int64_t& Advance) {
  Out.clear();
  QTextLayout layout(Text, Font.Font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  Advance = std::llround(line.horizontalAdvance() * 64);
  for (const QGlyphRun& glyphs : layout.glyphRuns()) {
    if (!(glyphs.rawFont() == Font.Raw)) return false;
    const QList<quint32> indexes = glyphs.glyphIndexes();
    const QList<QPointF> positions = glyphs.positions();
    for (qsizetype g = 0; g < indexes.size(); ++g) {
      const double x = std::round(positions[g].x() * 64), y = std::round(positions[g].y() * 64);
      if (Out.empty()) Baseline = static_cast<int32_t>(std::clamp(y, -1e9, 1e9));
      const double dy = y - Baseline;
      if (indexes[g] > UINT16_MAX || std::abs(x) > 1e9 || std::abs(dy) > INT16_MAX) return false;
      Out.push_back({static_cast<int32_t>(x), static_cast<uint16_t>(indexes[g]),
                        static_cast<int16_t>(dy)});
    }
  }
  return true;
}

const TLatinGlyph& TCanvasCaches::TState::LatinOf(TFontSlot& Font, uint32_t Code) {
  TLatinGlyph& latin = Font.Latin[Code];
  if (latin.Glyph != -1) return latin;
  latin.Glyph = -2;
  int32_t baseline = 0;
  int64_t advance = 0;
  if (LayOut(Font, QString(QChar(static_cast<char16_t>(Code))), Learnt, baseline, advance) &&
      Learnt.size() == 1 && Learnt[0].X == 0 && std::abs(advance) < (int64_t{1} << 30) &&
      (Font.Baseline == INT32_MIN || Font.Baseline == baseline)) {
    Font.Baseline = baseline;
    latin = {Learnt[0].Glyph, static_cast<int32_t>(advance)};
  }
  return latin;
}

// What the layout engine adds to the first character's advance when the second follows it.
int32_t TCanvasCaches::TState::KerningOf(TFontSlot& Font, uint32_t First, uint32_t Second) {
  const uint32_t pair = First << 8 | Second;
  if (const auto found = Font.Kerning.find(pair); found != Font.Kerning.end()) {
    return found->second;
  }
  const TLatinGlyph a = LatinOf(Font, First), b = LatinOf(Font, Second);
  QString text(2, QChar());
  text[0] = QChar(static_cast<char16_t>(First));
  text[1] = QChar(static_cast<char16_t>(Second));
  int32_t baseline = 0;
  int64_t advance = 0;
  int32_t kerning = kComplexPair;
  if (LayOut(Font, text, Learnt, baseline, advance) && Learnt.size() == 2 &&
      baseline == Font.Baseline &&
      Learnt[0].Glyph == a.Glyph && Learnt[1].Glyph == b.Glyph && Learnt[0].X == 0 &&
      Learnt[1].Dy == 0 && advance == int64_t{Learnt[1].X} + b.Advance) {
    kerning = Learnt[1].X - a.Advance;
  }
  Font.Kerning.emplace(pair, kerning);
  return kerning;
}

// Places a text of printable Latin-1 characters from the glyphs and pair kerning the layout
// engine gave for them, which is what it gives the whole text (checked by pairs: a pair it
// ligates or moves otherwise sends the text to the layout engine). Much cheaper than laying
// out each new text: a frame of new captions is mostly this.
bool TCanvasCaches::TState::PlaceLatin(TFontSlot& Font, std::string_view Text, int32_t& Baseline,
                                       int64_t& Advance) {
  Placed.clear();
  int64_t x = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    auto code = static_cast<uint8_t>(Text[i]);
    if (code == 0xC2 || code == 0xC3) {  // two-byte UTF-8 of U+0080 ... U+00FF
      if (i + 1 == Text.size() || (static_cast<uint8_t>(Text[i + 1]) & 0xC0) != 0x80) return false;
      code = static_cast<uint8_t>((code & 0x03) << 6 | (static_cast<uint8_t>(Text[++i]) & 0x3F));
      if (code < 0xA0 || code == 0xAD) return false;  // controls and the soft hyphen
    } else if (code < 0x20 || code >= 0x7F) {
      return false;
    }
    const TLatinGlyph& glyph = LatinOf(Font, code);
    if (glyph.Glyph < 0) return false;
    if (!Placed.empty()) {
      const int32_t kerning = KerningOf(Font, previous, code);
      if (kerning == kComplexPair) return false;
      x += kerning;
    }
    if (std::abs(x) > (int64_t{1} << 30)) return false;
    Placed.push_back({static_cast<int32_t>(x), static_cast<uint16_t>(glyph.Glyph), 0});
    x += glyph.Advance;
    previous = code;
  }
  Baseline = Font.Baseline;
  Advance = x;
  return true;
}

// The text's glyphs, placed from pairs learnt before or laid out whole, and kept.
const TTextRun& TCanvasCaches::TState::RunOf(uint32_t Slot, std::string_view Text) {
  Key.assign(reinterpret_cast<const char*>(&Slot), sizeof(Slot));
  Key.append(Text);
  if (const TTextRun* found = Runs.Find(Key)) return *found;
  TFontSlot& font = Fonts[Slot];
  TTextRun run;
  int64_t advance = 0;
  run.Kept = PlaceLatin(font, Text, run.Baseline, advance) ||
             LayOut(font, QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())),
                    Placed, run.Baseline, advance);
  run.Width = static_cast<int32_t>(std::llround(static_cast<double>(advance) / 64));
  if (run.Kept) {
    run.Count = static_cast<uint32_t>(Placed.size());
    run.Glyphs = std::make_unique<TPlacedGlyph[]>(Placed.size());
    std::copy(Placed.begin(), Placed.end(), run.Glyphs.get());
  }
  const size_t bytes = run.Count * sizeof(TPlacedGlyph) + 16;  // and the heap header
  const TTextRun& kept = Runs.Insert(Key, std::move(run), bytes);
  Fit();
  return kept;
}

// Paints the glyph alone, white on black, with its origin at the subpixel position and under
// the rotation, through the same raster engine and font engine glyph cache that TextOut uses; the
// red channel is then the coverage the engine blends with.
const TGlyphMask& TCanvasCaches::TState::MaskOf(const TGlyphKey& Key) {
  if (const TGlyphMask* found = Glyphs.Find(Key)) return *found;
  const TFontSlot& font = Fonts[Key.Font];
  const int32_t origin = 2 * kMaxGlyphPixels;
  const int32_t side = 2 * origin;
  if (GlyphScratch.isNull()) GlyphScratch = QImage(side, side, QImage::Format_RGB888);
  const int32_t reach = 2 * std::max(font.Font.pixelSize(), 1) + 4;
  const QRect area(origin - reach, origin - reach, 2 * reach + 1, 2 * reach + 1);
  QPainter painter(&GlyphScratch);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(area, Qt::black);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.translate(origin + static_cast<double>(Key.SubX) / kSubPixelSteps, origin);
  if (Key.Angle != 0) painter.rotate(-Key.Angle);
  painter.setPen(Qt::white);
  QGlyphRun run;
  run.setRawFont(font.Raw);
  run.setGlyphIndexes({Key.Glyph});
  run.setPositions({QPointF(0, 0)});
  painter.drawGlyphRun(QPointF(0, 0), run);
  painter.end();
  int32_t left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1, bottom = -1;
  for (int32_t y = area.top(); y <= area.bottom(); ++y) {
    const uchar* row = GlyphScratch.constScanLine(y);
    for (int32_t x = area.left(); x <= area.right(); ++x) {
      if (row[3 * x] == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  TGlyphMask mask;
  if (left <= right) {
    mask.Left = left - origin;
    mask.Top = top - origin;
    mask.Width = right - left + 1;
    mask.Height = bottom - top + 1;
    mask.Alpha.resize(static_cast<size_t>(mask.Width) * mask.Height);
    for (int32_t y = 0; y < mask.Height; ++y) {
      const uchar* row = GlyphScratch.constScanLine(top + y);
      for (int32_t x = 0; x < mask.Width; ++x) {
        mask.Alpha[static_cast<size_t>(y) * mask.Width + x] = row[3 * (left + x)];
      }
    }
  }
  const size_t bytes = mask.Alpha.capacity();
  const TGlyphMask& kept = Glyphs.Insert(Key, std::move(mask), bytes);
  Fit();
  return kept;
}

// The blend tables are few and start afresh when they would hold more than a sixteenth of the
// budget (at least one of them), so that they never crowd out the caches.
const TGlyphBlend& TCanvasCaches::TState::BlendOf(TColor Colour) {
  if (const auto found = Blends.find(Colour & 0xFFFFFF); found != Blends.end()) {
    return *found->second;
  }
  const size_t limit = std::max(FBudget / 16 / sizeof(TGlyphBlend), size_t{1});
  if (Blends.size() >= std::min(limit, kMaxBlends)) Blends.clear();
  const TGlyphBlend& blend =
      *Blends.emplace(Colour & 0xFFFFFF, std::make_unique<TGlyphBlend>(Colour)).first->second;
  Fit();
  return blend;
}

bool TCanvasCaches::MeasureText(TCanvas& Canvas, std::string_view Text, int32_t& Width,
                                int32_t& Height) {
  FState->Current = nullptr;
  TQtCanvas* canvas = DirectCanvas(Canvas);
  if (canvas == nullptr || Text.empty() || canvas->Target().format() != QImage::Format_RGB555 ||
      !canvas->TextAntialiasing()) {
    return false;
  }
  const QFont& font = canvas->Font();
  const double angle = canvas->FontAngle();
  if (font.underline() || font.strikeOut() || font.pixelSize() > kMaxGlyphPixels ||
      angle != std::trunc(angle) || std::abs(angle) > 1e6) {
    return false;
  }
  TState& s = *FState;
  const uint32_t slot = s.SlotOf(font);
  const TTextRun& run = s.RunOf(slot, Text);
  if (!run.Kept) return false;
  Width = run.Width;
  Height = s.Fonts[slot].Height;
  s.Current = &run;
  return true;
}

void TCanvasCaches::DrawText(TCanvas& Canvas, int32_t X, int32_t Y, std::string_view Text) {
  TState& s = *FState;
  auto& canvas = static_cast<TQtCanvas&>(Canvas);  // MeasureText said it is one
  const TTextRun* run = s.Current;
  if (run == nullptr) {
    canvas.TextOut(X, Y, std::string(Text));
    return;
  }
  const auto angle = static_cast<int32_t>(canvas.FontAngle());
  if (canvas.BrushStyle() == bsSolid) {
    const int32_t height = s.Fonts[s.LastSlot].Height;
    if (angle == 0) {
      canvas.FillRect(X, Y, X + run->Width, Y + height);
    } else {
      // A turned cell's edge pixels depend on where it lies, so the engine fills it in place.
      QPainter& painter = canvas.Painter();
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.resetTransform();
      painter.translate(X, Y);
      painter.rotate(-angle);
      painter.fillRect(QRect(0, 0, run->Width, height), ToQColor(canvas.BrushColor()));
    }
  }
  QImage& image = canvas.Target();
  const TGlyphBlend& blend = s.BlendOf(canvas.FontColor());
  const QRgb rgb = ToQRgb(canvas.FontColor());
  const uint16_t solid = T555::Pack(qRed(rgb), qGreen(rgb), qBlue(rgb));
  const int32_t w = image.width(), h = image.height();
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  QTransform turn;
  if (angle != 0) turn.rotate(-angle);
  TGlyphKey key{s.LastSlot, 0, angle, 0};
  for (const TPlacedGlyph& glyph : std::span(run->Glyphs.get(), run->Count)) {
    // Where the engine puts the glyph: its origin in 64ths of a pixel (the turned layout offset
    // truncated to them), the whole pixel to the left and the quarter step that the fraction
    // plus a 64th falls in (0 ... 4, as the font engine counts them), the row rounded.
    int64_t gx = glyph.X, gy = int64_t{run->Baseline} + glyph.Dy;
    if (angle != 0) {
      const QPointF p = turn.map(QPointF(gx / 64.0, gy / 64.0));
      gx = static_cast<int64_t>(p.x() * 64);
      gy = static_cast<int64_t>(p.y() * 64);
    }
    gx += int64_t{X} * 64;
    gy += int64_t{Y} * 64;
    const int64_t px = FloorDiv64(gx), py = FloorDiv64(gy + 32);
    key.Glyph = glyph.Glyph;
    key.SubX = static_cast<int32_t>((gx - px * 64 + 1) * kSubPixelSteps / 64);
    const TGlyphMask& mask = s.MaskOf(key);
    const int64_t left = px + mask.Left, top = py + mask.Top;
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + mask.Height, h);
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + mask.Width, w);
    for (int64_t y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(bits + y * stride);
      const uint8_t* cov = mask.Alpha.data() + (y - top) * mask.Width - left;
      for (int64_t x = x0; x < x1; ++x) {
        const uint32_t a = cov[x];
        if (a == 0) continue;
        if (a == 255) {
          row[x] = solid;
          continue;
        }
        const uint32_t d = row[x];
        const auto& out = blend.Out[a];
        row[x] = static_cast<uint16_t>(out[0][(d >> 10) & 0x1F] << 10 |
                                       out[1][(d >> 5) & 0x1F] << 5 | out[2][d & 0x1F]);
      }
    }
  }
}

// Draws the shape once on the scratch bitmap in marker colours and keeps its pixels as runs and
// its effect on pen and brush.
const TSprite& TCanvasCaches::TState::SpriteOf(std::string_view Key, int32_t Reach,
                                               TShapeDraw Draw, const void* Shape) {
  if (const TSprite* found = Sprites.Find(Key)) return *found;
  const int32_t side = 2 * Reach + 1;
  if (!SpriteScratch || SpriteScratch->Width() < side) {
    SpriteScratch = std::make_unique<TBitmap>(side, side);
  }
  TQtCanvas& canvas = SpriteScratch->Canvas();
  canvas.SetBrushColor(kMarkNone);
  canvas.FillRect(0, 0, side, side);
  canvas.SetPenColor(kSentinelPen);
  canvas.SetBrushColor(kSentinelBrush);
  canvas.SetBrushStyle(bsClear);
  canvas.MoveTo(kSentinelPos.X, kSentinelPos.Y);
  const TPoint origin{Reach, Reach};
  Draw(canvas, origin, kMarkFG, kMarkBG, Shape);
  TSprite sprite;
  sprite.Pen = canvas.PenColor() == kMarkFG ? roFG : canvas.PenColor() == kMarkBG ? roBG : roNone;
  sprite.SetsBrush = canvas.BrushColor() == kMarkBG;
  sprite.BrushStyle = canvas.BrushStyle();
  sprite.MovesPen = !(canvas.PenPos() == kSentinelPos);
  sprite.PenOffset = {canvas.PenPos().X - origin.X, canvas.PenPos().Y - origin.Y};
  const QImage& image = canvas.Target();  // the painter paints synchronously: no need to end it
  const QRgb fg = ToQRgb(kMarkFG), bg = ToQRgb(kMarkBG);
  for (int32_t y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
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
  const TSprite& kept = Sprites.Insert(std::string(Key), std::move(sprite), bytes);
  Fit();
  return kept;
}

namespace {

template <typename TPixel>
void BlitRuns(QImage& Image, TPoint At, const std::vector<TRun>& Runs, uint32_t FG, uint32_t BG) {
  const int32_t w = Image.width(), h = Image.height();
  uchar* bits = Image.bits();  // one detach check for all runs
  const qsizetype stride = Image.bytesPerLine();
  for (const TRun& r : Runs) {
    const int64_t y = int64_t{At.Y} + r.Y;
    if (y < 0 || y >= h) continue;
    const int64_t x0 = std::max<int64_t>(int64_t{At.X} + r.X0, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{At.X} + r.X1, w);
    if (x0 >= x1) continue;
    auto* row = reinterpret_cast<TPixel*>(bits + y * stride);
    std::fill(row + x0, row + x1, static_cast<TPixel>(r.Role == roFG ? FG : BG));
  }
}

}  // namespace

bool TCanvasCaches::DrawShape(TCanvas& Canvas, TPoint At, std::string_view Key, int32_t Reach,
                              TColor FG, TColor BG, TShapeDraw Draw, const void* Shape) {
  TQtCanvas* canvas = DirectCanvas(Canvas);
  if (canvas == nullptr || canvas->PenMode() != pmCopy || canvas->PenWidth() != 1 ||
      canvas->PenStyle() != psSolid || Reach > INT16_MAX / 2) {
    return false;
  }
  const TSprite& sprite = FState->SpriteOf(Key, Reach, Draw, Shape);
  QImage& image = canvas->Target();
  const uint32_t fg = PixelRaster::NativeOf(image.format(), FG);
  const uint32_t bg = PixelRaster::NativeOf(image.format(), BG);
  if (image.format() == QImage::Format_RGB555) {
    BlitRuns<uint16_t>(image, At, sprite.Runs, fg, bg);
  } else {
    BlitRuns<uint32_t>(image, At, sprite.Runs, fg, bg);
  }
  if (sprite.Pen != roNone) canvas->SetPenColor(sprite.Pen == roFG ? FG : BG);
  if (sprite.SetsBrush) {
    canvas->SetBrushColor(BG);
    canvas->SetBrushStyle(sprite.BrushStyle);
  }
  if (sprite.MovesPen) canvas->MoveTo(At.X + sprite.PenOffset.X, At.Y + sprite.PenOffset.Y);
  return true;
}
