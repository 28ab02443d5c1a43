#include "KVL_geomap_render.h"

#include <algorithm>
#include <cmath>

#include "KVL_geomap_allocation.h"
#include "KVL_geomap_graticule.h"
#include "KVL_geomap_images.h"
#include "KVL_geomap_landmarks.h"
#include "KVL_geomap_pixels.h"
#include "KVL_geomap_viewport.h"
#include "TBitmap.h"

namespace {

constexpr int32_t kEmptyMsgOffset = 10;  // control pixels from the top-left corner

}  // namespace

TMapRenderer::TMapRenderer(const TMapImage& Image, const TGeoCalibration& Calib,
                           const TMapViewport& View, const TLandMarkStore& LandMarks,
                           const TNameSource& Name)
    : FImage(Image),
      FCalib(Calib),
      FView(View),
      FLandMarks(LandMarks),
      FName(Name),
      FAuxBmp(std::make_unique<TBitmap>(0, 0, pf15bit)),
      FImgCache(std::make_unique<TBitmap>(0, 0, pf15bit)) {}

TMapRenderer::TMapRenderer(const TMapRenderer& Settings, const TMapViewport& View)
    : TMapRenderer(Settings.FImage, Settings.FCalib, View, Settings.FLandMarks, Settings.FName) {
  FSettings = Settings.FSettings;
  FCacheAA = FSettings.AntiAlias;
}

TMapRenderer::~TMapRenderer() = default;

void TMapRenderer::SetCacheMagLimit(double Value) {
  FSettings.CacheMagLimit =
      std::isnan(Value) ? 0.0 : std::clamp(Value, 0.0, TRenderSettings::kFullCacheMagLimit);
}

bool TMapRenderer::SetFrameStyle(TFrameStyle Value) {
  if (Value == FSettings.FrameStyle) return false;
  FSettings.FrameStyle = Value;
  return true;
}

void TMapRenderer::SetGratLineDist(double Value) {
  FSettings.GratLineDist = std::isnan(Value) ? 0.0 : std::clamp(Value, 0.0, kMaxGratLineDist);
}

void TMapRenderer::SetUTMGridDist(int32_t Value) {
  FSettings.UTMGridDist = std::clamp(Value, 0, kMaxUTMGridDist);
}

bool TMapRenderer::SetShowGraticule(TShowGrat Value) {
  if (Value == FSettings.ShowGraticule) return false;
  FSettings.ShowGraticule = Value;
  return true;
}

void TMapRenderer::RenderMap(bool Visible, const TRenderEvents& Events) {
  // Composing again from inside an event would draw over the picture being drawn and leave its
  // passes walking a changed list: the request is kept for when this picture is done.
  if (FRendering) {
    FRenderAgain = true;
    return;
  }
  FRendering = true;
  const struct TDone {
    bool& Rendering;
    ~TDone() { Rendering = false; }
  } done{FRendering};
  // A handler that changes the picture on every render must not keep the control drawing.
  AllocateOrFail(FName.Name(), [&] {
    for (int round = 0; round < kMaxRenderRounds; ++round) {
      FRenderAgain = false;
      Compose(Visible, Events);
      if (!FRenderAgain) break;
    }
  });
}

void TMapRenderer::Compose(bool Visible, const TRenderEvents& Events) {
  const TImageSize control = FView.ControlSize();
  const int32_t w = control.Width;
  const int32_t h = control.Height;
  if (FAuxBmp->Height() < h) FAuxBmp->SetHeight(h);
  if (FAuxBmp->Width() < w) FAuxBmp->SetWidth(w);
  TCanvas& canvas = FAuxBmp->Canvas();
  canvas.SetPenStyle(psSolid);
  canvas.SetPenMode(pmCopy);
  FPictureStale = !Visible && !FImage.FileName().empty();
  if (FImage.FileName().empty()) {
    FillBackground(canvas, control);
    canvas.SetFontColor(FSettings.ColorFrame);
    canvas.TextOut(kEmptyMsgOffset, kEmptyMsgOffset, FSettings.EmptyMsg);
  } else if (Visible) {
    const double mag = FView.Magnification();
    // The viewport keeps the magnification finite and positive; a view that is not draws only
    // the background.
    const bool drawable = std::isfinite(mag) && mag > 0.0;
    if (drawable) RefreshCache(mag);
    // A picture that covers the whole control overwrites the background anyway.
    if (!drawable || !ImageCoversControl(control)) FillBackground(canvas, control);
    if (drawable) DrawMapImage(canvas, control);
    if (Events.BeforeRenderData && *Events.BeforeRenderData) {
      (*Events.BeforeRenderData)(Events.Sender, canvas);
    }
    if (FSettings.ShowGraticule != sgNone) {
      DrawGraticule(canvas, FCalib, FView, FImage.MapImageSize(),
                    TGraticuleStyle{FSettings.ShowGraticule, FSettings.GratLineDist,
                                    double(FSettings.UTMGridDist), FSettings.ColorGraticule,
                                    FSettings.ColorCalibPoints});
    }
    DrawLandMarks(canvas, Events);
    if (Events.DataRendered && *Events.DataRendered) (*Events.DataRendered)(Events.Sender, canvas);
    DrawHighLightedLandMark(canvas, Events);
  }
  // The plain outline is always black, whatever ColorFrame is.
  Draw3DFrame(canvas, FSettings.FrameStyle, 0, 0, w - 1, h - 1, kFrameLightLine, clSilver,
              kFrameShadowLine, kFrameDarkLine, clBlack);
}

void TMapRenderer::FillBackground(TCanvas& Canvas, TImageSize Control) const {
  Canvas.SetBrushColor(FSettings.ColorBackGnd);
  Canvas.SetPenColor(FSettings.ColorBackGnd);
  Canvas.Rectangle(0, 0, Control.Width, Control.Height);
}

void TMapRenderer::RefreshCache(double Mag) {
  const bool stale = FCacheMag != Mag || FCacheAA != FSettings.AntiAlias;
  if (!stale || !(Mag < FSettings.CacheMagLimit)) return;
  // Below the limit (at most 2/3) the cache is smaller than the image itself.
  const TBitmap& image = FImage.Bitmap();
  const int32_t cw = RoundPixel(image.Width() * Mag);
  const int32_t ch = RoundPixel(image.Height() * Mag);
  FImgCache->SetSize(cw, ch);
  FImgCache->Canvas().StretchRect(0, 0, cw, ch, image.Canvas(), 0, 0, image.Width(), image.Height(),
                                  FSettings.AntiAlias ? smHalftone : smColorOnColor);
  FCacheMag = Mag;
  FCacheAA = FSettings.AntiAlias;
  ++FCacheBuilds;
}

TMapRenderer::TImageWindow TMapRenderer::ImageWindow(TImageSize Control) const {
  const double mag = FView.Magnification();
  const TPoint topLeft = FView.TopLeft();
  if (FCacheMag == mag) {
    return TImageWindow{FImgCache.get(), RoundPixel(topLeft.X * mag), RoundPixel(topLeft.Y * mag),
                        Control.Width, Control.Height};
  }
  const int64_t right = RoundPixel(Control.Width / mag + topLeft.X);
  const int64_t bottom = RoundPixel(Control.Height / mag + topLeft.Y);
  // A side of less than half an image pixel (a long, narrow control, or one made smaller at a
  // large magnification) still lies within the pixel at TopLeft: that pixel fills it.
  return TImageWindow{&FImage.Bitmap(), topLeft.X, topLeft.Y,
                      ClampToInt32(std::max<int64_t>(right - topLeft.X, 1)),
                      ClampToInt32(std::max<int64_t>(bottom - topLeft.Y, 1))};
}

bool TMapRenderer::ImageCoversControl(TImageSize Control) const {
  const TImageWindow window = ImageWindow(Control);
  const bool oneToOne = window.Width == Control.Width && window.Height == Control.Height;
  return oneToOne && window.Left >= 0 && window.Top >= 0 &&
         int64_t{window.Left} + window.Width <= window.Source->Width() &&
         int64_t{window.Top} + window.Height <= window.Source->Height();
}

void TMapRenderer::DrawMapImage(TCanvas& Canvas, TImageSize Control) const {
  const TImageWindow window = ImageWindow(Control);
  if (window.Width == Control.Width && window.Height == Control.Height) {
    // One source pixel per control pixel (always so from the cache): either stretch mode takes
    // each pixel as it is, and a block copy does the same without building scaling tables. Where
    // the window reaches beyond the source the background stays.
    Canvas.CopyRect(0, 0, Control.Width, Control.Height, window.Source->Canvas(), window.Left,
                    window.Top);
    return;
  }
  Canvas.StretchRect(0, 0, Control.Width, Control.Height, window.Source->Canvas(), window.Left,
                     window.Top, window.Width, window.Height,
                     FSettings.AntiAlias ? smHalftone : smColorOnColor);
}
