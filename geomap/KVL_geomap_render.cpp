#include "KVL_geomap_render.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KVL_geomap_calibration_conversion.h"
#include "KVL_geomap_graticule.h"
#include "KVL_geomap_images.h"
#include "KVL_geomap_landmarks.h"
#include "KVL_geomap_viewport.h"
#include "TBitmap.h"

namespace {

constexpr int32_t kEmptyMsgOffset = 10;  // control pixels from the top-left corner

// A pixel extent computed in 64 bits, brought back into the 32-bit range: far-out views must not
// overflow on the way to the canvas, which clips them anyway.
int32_t ClampToInt32(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

TMapRenderer::TMapRenderer(const TMapImage& Image, const TGeoCalibration& Calib,
                           const TMapViewport& View, const TLandMarkStore& LandMarks)
    : FImage(Image),
      FCalib(Calib),
      FView(View),
      FLandMarks(LandMarks),
      FAuxBmp(std::make_unique<TBitmap>(0, 0, pf15bit)),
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

void TMapRenderer::RenderMap(bool Visible, const TRenderEvents& Events) {
  const TImageSize control = FView.ControlSize();
  const int32_t w = control.Width;
  const int32_t h = control.Height;
  if (FAuxBmp->Height() < h) FAuxBmp->SetHeight(h);
  if (FAuxBmp->Width() < w) FAuxBmp->SetWidth(w);
  TCanvas& canvas = FAuxBmp->Canvas();
  canvas.SetPenStyle(psSolid);
  canvas.SetPenMode(pmCopy);
  if (FImage.FileName().empty()) {
    FillBackground(canvas, control);
    canvas.SetFontColor(FFrameColor);
    canvas.TextOut(kEmptyMsgOffset, kEmptyMsgOffset, FEmptyMsg);
  } else if (Visible) {
    FillBackground(canvas, control);
    const double mag = FView.Magnification();
    // The viewport keeps the magnification finite and positive; a view that is not draws only
    // the background.
    if (std::isfinite(mag) && mag > 0.0) {
      RefreshCache(mag);
      DrawMapImage(canvas, control);
    }
    if (Events.BeforeRenderData && *Events.BeforeRenderData) {
      (*Events.BeforeRenderData)(Events.Sender, canvas);
    }
    if (FShowGrat != sgNone) {
      DrawGraticule(canvas, FCalib, FView, FImage.MapImageSize(),
                    TGraticuleStyle{FShowGrat, FGratLineDist, double(FUTMGridDist), FColorGratLine,
                                    FColorGratPoints});
    }
    DrawLandMarks(canvas, Events);
    if (Events.DataRendered && *Events.DataRendered) (*Events.DataRendered)(Events.Sender, canvas);
    DrawHighLightedLandMark(canvas, Events);
  }
  // The plain outline is always black, whatever ColorFrame is.
  Draw3DFrame(canvas, FFrameStyle, 0, 0, w - 1, h - 1, kFrameLightLine, clSilver, kFrameShadowLine,
              kFrameDarkLine, clBlack);
}

void TMapRenderer::FillBackground(TCanvas& Canvas, TImageSize Control) const {
  Canvas.SetBrushColor(FColorBakGnd);
  Canvas.SetPenColor(FColorBakGnd);
  Canvas.Rectangle(0, 0, Control.Width, Control.Height);
}

void TMapRenderer::RefreshCache(double Mag) {
  const bool stale = FCacheMag != Mag || FCacheAA != FAntiAlias;
  if (!stale || !(Mag < FCacheMagLimit)) return;
  // Below the limit (at most 2/3) the cache is smaller than the image itself.
  const TBitmap& image = FImage.Bitmap();
  const int32_t cw = RoundPixel(image.Width() * Mag);
  const int32_t ch = RoundPixel(image.Height() * Mag);
  FImgCache->SetSize(cw, ch);
  FImgCache->Canvas().StretchRect(0, 0, cw, ch, image.Canvas(), 0, 0, image.Width(),
                                  image.Height(), FAntiAlias ? smHalftone : smColorOnColor);
  FCacheMag = Mag;
  FCacheAA = FAntiAlias;
  ++FCacheBuilds;
}

void TMapRenderer::DrawMapImage(TCanvas& Canvas, TImageSize Control) const {
  const double mag = FView.Magnification();
  const TPoint topLeft = FView.TopLeft();
  if (FCacheMag == mag) {
    // One cache pixel per control pixel: a plain block copy. Where the window reaches beyond the
    // cache the background stays.
    Canvas.CopyRect(0, 0, Control.Width, Control.Height, FImgCache->Canvas(),
                    RoundPixel(topLeft.X * mag), RoundPixel(topLeft.Y * mag));
    return;
  }
  const int64_t right = RoundPixel(Control.Width / mag + topLeft.X);
  const int64_t bottom = RoundPixel(Control.Height / mag + topLeft.Y);
  Canvas.StretchRect(0, 0, Control.Width, Control.Height, FImage.Bitmap().Canvas(), topLeft.X,
                     topLeft.Y, ClampToInt32(right - topLeft.X), ClampToInt32(bottom - topLeft.Y),
                     FAntiAlias ? smHalftone : smColorOnColor);
}
