// The text half of TCanvasCaches: fonts, laid-out texts, glyph masks and their blending.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "CanvasCachesState.h"

namespace {

constexpr int kMaxGlyphPixels = 64;  // larger fonts are written by TextOut
constexpr int kSubPixelSteps = 4;    // the raster engine's horizontal glyph positions per pixel
constexpr size_t kMaxFonts = 256;    // more distinct fonts start the caches afresh
constexpr size_t kMaxBlends = 64;    // text colours with a blend table (24 KB each)

int64_t FloorDiv64(int64_t A) { return A >= 0 ? A / 64 : -((-A + 63) / 64); }

}  // namespace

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
  // Room for the reach below at the largest font the masks take, on every side of the origin.
  const int32_t origin = 2 * kMaxGlyphPixels + 4;
  const int32_t side = 2 * origin + 1;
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
  const TTextRun* run = s.Current;
  s.Current = nullptr;  // one drawing for each measurement
  if (run == nullptr) {
    Canvas.TextOut(X, Y, std::string(Text));
    return;
  }
  auto& canvas = static_cast<TQtCanvas&>(Canvas);  // MeasureText said it is one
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
