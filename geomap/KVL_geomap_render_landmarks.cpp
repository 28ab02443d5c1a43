// The renderer's landmark passes: every landmark of a visible class, thinned at random when more
// than LMRandomDisplayThreshold lie in view, then the highlighted landmark on top.
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_landmarks.h"
#include "KVL_geomap_render.h"
#include "KVL_geomap_symbols.h"
#include "KVL_geomap_viewport.h"
#include "KVL_univconst.h"

namespace {

// The colour an OnDrawLandmark handler finds on the pen, unless an earlier landmark changed it.
constexpr TColor kLandMarkPassPen = 0x0000FF00;

// The view on the ground: the latitude (X) and longitude (Y) of the control's corners (0, 0),
// (0, H), (W, H), (W, 0), in this order.
using TQuadrilateral = std::array<TPointDouble, 4>;

// The edge from corner a to the next corner b, as the side test needs it: a - b, and b.
struct TEdge {
  double dX, dY, X, Y;
};
using TEdges = std::array<TEdge, 4>;

TEdges EdgesOf(const TQuadrilateral& Q) {
  TEdges edges{};
  for (int k = 0; k < 4; ++k) {
    const TPointDouble& a = Q[k];
    const TPointDouble& b = Q[(k + 1) % 4];
    edges[k] = TEdge{a.X - b.X, a.Y - b.Y, b.X, b.Y};
  }
  return edges;
}

// Inside when the position lies on the same side of all four edges; a point on an edge is outside.
// Without branches: the count runs over every landmark of the list.
bool Inside(const TEdges& E, double Lat, double Long) {
  double s[4];
  for (int k = 0; k < 4; ++k) s[k] = E[k].dX * (E[k].Y - Long) + E[k].dY * (Lat - E[k].X);
  return (s[0] * s[3] > 0.0) & (s[1] * s[3] > 0.0) & (s[2] * s[3] > 0.0);
}

// The strict control-area test: a landmark on the control's first row or column is not drawn.
bool WithinControl(TPoint P, TImageSize Control) {
  return P.X > 0 && P.X < Control.Width && P.Y > 0 && P.Y < Control.Height;
}

}  // namespace

double TMapRenderer::LandMarkSamplingProbability(TImageSize Control) const {
  const int32_t threshold = FLandMarks.LMRandomDisplayThreshold();
  if (FLandMarks.NumLandMarks() <= threshold) return 1.0;
  const std::array<TPoint, 4> corners = {TPoint{0, 0}, TPoint{0, Control.Height},
                                         TPoint{Control.Width, Control.Height},
                                         TPoint{Control.Width, 0}};
  TQuadrilateral view{};
  for (int k = 0; k < 4; ++k) {
    const TPoint pixel = FView.ControlToMapImage(corners[k]);
    bool valid = false;  // not consulted: an uncalibrated map gets what the conversions give
    view[k] = TPointDouble{FCalib.CalcLatitude(pixel, valid), FCalib.CalcLongitude(pixel, valid)};
  }
  const TEdges edges = EdgesOf(view);
  const TLandMarkStore::TPositions& at = FLandMarks.Positions();
  int64_t inView = 0;
  for (size_t i = 0; i < at.ClassFlag.size(); ++i) {
    // Both tests taken, without a branch to mispredict.
    inView += int{FLandMarks.ClassVisible(at.ClassFlag[i])} &
              int{Inside(edges, at.Latitude[i], at.Longitude[i])};
  }
  return threshold < inView ? double(threshold) / double(inView) : 1.0;
}

bool TMapRenderer::LandMarkPixel(double Latitude, double Longitude, TPoint& P) const {
  int32_t x = 0, y = 0;
  if (!FCalib.CalcPixelCoords(Latitude, Longitude, x, y)) return false;
  P = FView.MapImageToControl(TPoint{x, y});
  return true;
}

bool TMapRenderer::HandledByApplication(TCanvas& Canvas, TPoint P, const TLandMark& LandMark,
                                        const TRenderEvents& Events) const {
  bool handled = false;
  if (Events.DrawLandmark && *Events.DrawLandmark) {
    (*Events.DrawLandmark)(Events.Sender, handled, Canvas, P, LandMark);
  }
  return handled;
}

void TMapRenderer::DrawSampledLandMarks(TCanvas& Canvas, double P, TImageSize Control) {
  // The entries drawn lie pages apart in a long thinned list: they are picked in batches and
  // fetched while the batch is picked, then drawn. The draws keep their order.
  constexpr size_t kBatch = 64;
  constexpr size_t kCacheLine = 64;
  const TLandMarkStore::TPositions& positions = FLandMarks.Positions();
  const std::span<const TLandMark> entries = FLandMarks.Entries();
  std::array<std::pair<size_t, TPoint>, kBatch> batch;
  for (size_t k = 0; k < entries.size();) {
    size_t picked = 0;
    for (; k < entries.size() && picked < kBatch; ++k) {
      if (!FLandMarks.ClassVisible(positions.ClassFlag[k]) || !RandomDecision(P)) continue;
      TPoint at;
      if (!LandMarkPixel(positions.Latitude[k], positions.Longitude[k], at) ||
          !WithinControl(at, Control)) {
        continue;
      }
      const char* entry = reinterpret_cast<const char*>(&entries[k]);
      for (size_t line = 0; line < sizeof(TLandMark); line += kCacheLine) {
        __builtin_prefetch(entry + line);
      }
      batch[picked++] = {k, at};
    }
    for (size_t j = 0; j < picked; ++j) {
      const TLandMark& lm = entries[batch[j].first];
      FSymbols.DrawSymbol(Canvas, batch[j].second, lm.SymbolProps);
      if (lm.Caption.Text.Length > 0) FSymbols.DrawCaption(Canvas, batch[j].second, lm.Caption);
    }
  }
}

void TMapRenderer::DrawLandMarks(TCanvas& Canvas, const TRenderEvents& Events) {
  const TImageSize control = FView.ControlSize();
  Canvas.SetPenColor(kLandMarkPassPen);
  const double p = LandMarkSamplingProbability(control);
  if (!Events.DrawLandmark || !*Events.DrawLandmark) {
    DrawSampledLandMarks(Canvas, p, control);
    return;
  }
  // OnDrawLandmark may add and remove landmarks: the pass walks the list by index, reads its
  // length again after each event, and stops at the length it started with (what was added is
  // drawn by the picture the change asks for). The handler and the drawing get a copy, as the
  // entry may move or go while the handler runs.
  const int32_t count = FLandMarks.NumLandMarks();
  // Classes and positions come from the store's compact arrays as long as the list is the one
  // they were made from, and from the entries once a handler has changed it: an entry itself is
  // read only for the landmarks drawn.
  const TLandMarkStore::TPositions& positions = FLandMarks.Positions();
  const uint64_t version = FLandMarks.ListVersion();
  TLandMark copy;
  for (int32_t i = 0; i < count && i < FLandMarks.NumLandMarks(); ++i) {
    const size_t k = static_cast<size_t>(i);
    const bool compact = FLandMarks.ListVersion() == version;
    if (!FLandMarks.ClassVisible(compact ? positions.ClassFlag[k]
                                         : FLandMarks.Entries()[k].ClassFlag)) {
      continue;
    }
    if (!RandomDecision(p)) continue;
    const TLandMark& lm = FLandMarks.Entries()[k];
    TPoint at;
    if (!(compact ? LandMarkPixel(positions.Latitude[k], positions.Longitude[k], at)
                  : LandMarkPixel(lm.Latitude, lm.Longitude, at))) {
      continue;
    }
    copy = lm;
    if (HandledByApplication(Canvas, at, copy, Events)) continue;
    if (!WithinControl(at, control)) continue;
    FSymbols.DrawSymbol(Canvas, at, copy.SymbolProps);
    if (copy.Caption.Text.Length > 0) FSymbols.DrawCaption(Canvas, at, copy.Caption);
  }
}

void TMapRenderer::DrawHighLightedLandMark(TCanvas& Canvas, const TRenderEvents& Events) {
  const int32_t index = FLandMarks.HighLightLandMark();
  // RemoveAllLandMarks keeps the highlight's number: it may point past the list.
  if (index <= 0 || index > FLandMarks.NumLandMarks()) return;
  const TLandMark lm = FLandMarks.LandMark(index);  // a copy: the handler may change the list
  TPoint at;
  if (!FLandMarks.ClassVisible(lm.ClassFlag) || !LandMarkPixel(lm.Latitude, lm.Longitude, at)) {
    return;
  }
  if (HandledByApplication(Canvas, at, lm, Events) || !WithinControl(at, FView.ControlSize())) {
    return;
  }
  FSymbols.DrawHighlighted(Canvas, at, lm.SymbolProps,
                           TLandMarkHighlight{FLandMarks.HighLightColorFG(),
                                              FLandMarks.HighLightColorBG(),
                                              FLandMarks.HighLightTransparent()});
}
