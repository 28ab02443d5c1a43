#include "KVL_geomap_render.h"

#include <algorithm>
#include <cmath>

#include "KVL_geomap_images.h"
#include "TBitmap.h"

namespace {

constexpr int32_t kEmptyMsgOffset = 10;  // control pixels from the top-left corner

}  // namespace

TMapRenderer::TMapRenderer()
    : FAuxBmp(std::make_unique<TBitmap>(0, 0, pf15bit)),
      FImgCache(std::make_unique<TBitmap>(0, 0, pf15bit)) {}

TMapRenderer::~TMapRenderer() = default;

void TMapRenderer::SetCacheMagLimit(double Value) {
  FCacheMagLimit = std::isnan(Value) ? 0.0 : std::clamp(Value, 0.0, kFullCacheMagLimit);
}

bool TMapRenderer::SetFrameStyle(TFrameStyle Value) {
  if (Value == FFrameStyle) return false;
  FFrameStyle = Value;
  return true;
}

void TMapRenderer::SetGratLineDist(double Value) {
  FGratLineDist = std::isnan(Value) ? 0.0 : std::clamp(Value, 0.0, kMaxGratLineDist);
}

void TMapRenderer::SetUTMGridDist(int32_t Value) {
  FUTMGridDist = std::clamp(Value, 0, kMaxUTMGridDist);
}

bool TMapRenderer::SetShowGraticule(TShowGrat Value) {
  if (Value == FShowGrat) return false;
  FShowGrat = Value;
  return true;
}

void TMapRenderer::RenderMap(TImageSize Control, bool Visible, const TMapImage& Image) {
  const int32_t w = Control.Width;
  const int32_t h = Control.Height;
  if (FAuxBmp->Height() < h) FAuxBmp->SetHeight(h);
  if (FAuxBmp->Width() < w) FAuxBmp->SetWidth(w);
  TCanvas& canvas = FAuxBmp->Canvas();
  canvas.SetPenStyle(psSolid);
  canvas.SetPenMode(pmCopy);
  const auto fillBackground = [&] {
    canvas.SetBrushColor(FColorBakGnd);
    canvas.SetPenColor(FColorBakGnd);
    canvas.Rectangle(0, 0, w, h);
  };
  if (Image.FileName().empty()) {
    fillBackground();
    canvas.SetFontColor(FFrameColor);
    canvas.TextOut(kEmptyMsgOffset, kEmptyMsgOffset, FEmptyMsg);
  } else if (Visible) {
    fillBackground();
  }
  // The plain outline is always black, whatever ColorFrame is.
  Draw3DFrame(canvas, FFrameStyle, 0, 0, w - 1, h - 1, kFrameLightLine, clSilver, kFrameShadowLine,
              kFrameDarkLine, clBlack);
}
