#include "KVL_geomap_viewport.h"

#include <algorithm>

#include "KVL_geomap_pixels.h"

TMapViewport::TMapViewport(const TMapImageExtent& Image, const TControlExtent& Control)
    : FImage(Image), FControl(Control) {
  ClearZoomHistory();
}

bool TMapViewport::SetMagnification(double Value) {
  if (!(Value > 0.0)) return false;  // also refuses NaN
  FMagnify = std::clamp(Value, kMinMagnification, MaxMagnification());
  return true;
}

double TMapViewport::MaxMagnification() const {
  const TImageSize control = ControlSize();
  const double longerSide = std::max({control.Width, control.Height, 1});
  return std::min(longerSide, kMaxMagnification);
}

void TMapViewport::SetConfinePanToMapImage(bool Value) {
  FConfinePan = Value;
  if (FConfinePan) PanMapToFillWindow();
}

void TMapViewport::PushZoomHistory() {
  if (FLoadingLayout) return;
  FZoomStack[FZStackPoi] = TZoomEntry{FTopLeft.X, FTopLeft.Y, FMagnify};
  ++FZStackPoi;
  if (FZStackPoi > kZoomHistorySize) FZStackPoi = 1;
}

void TMapViewport::ClearZoomHistory() {
  FZoomStack.Fill(TZoomEntry{});
  FZStackPoi = 1;
  PushZoomHistory();
}

bool TMapViewport::ZoomHistory(int32_t Index) {
  if (Index < 1 - kZoomHistorySize || Index > 0) return false;
  int32_t slot = FZStackPoi - 1 + Index;
  if (slot < 1) slot += kZoomHistorySize;
  const TZoomEntry entry = FZoomStack[slot];
  if (entry == TZoomEntry{}) return false;
  FTopLeft = TPoint{entry.X, entry.Y};
  FMagnify = entry.Magnification;
  return true;
}

void TMapViewport::PanMapToFillWindow() {
  const TImageSize image = FImage.MapImageSize();
  const TImageSize control = ControlSize();
  const double a = image.Width - control.Width / FMagnify;
  if (FTopLeft.X > a) FTopLeft.X = RoundPixel(a);
  const double b = image.Height - control.Height / FMagnify;
  if (FTopLeft.Y > b) FTopLeft.Y = RoundPixel(b);
  FTopLeft.X = std::max(FTopLeft.X, 0);
  FTopLeft.Y = std::max(FTopLeft.Y, 0);
}

bool TMapViewport::ZoomFitPage() {
  const TImageSize image = FImage.MapImageSize();
  if (image.Width <= 0 || image.Height <= 0) return false;
  const TImageSize control = ControlSize();
  const double byWidth = double(control.Width) / image.Width;
  const double byHeight = double(control.Height) / image.Height;
  // The height ratio wins only when strictly smaller.
  const double fit = byHeight < byWidth ? byHeight : byWidth;
  if (fit > 0.0) FMagnify = std::clamp(fit, kMinMagnification, MaxMagnification());
  FTopLeft = TPoint{0, 0};
  return true;
}

TPoint TMapViewport::HalfViewInImagePixels() const {
  const TImageSize control = ControlSize();
  return TPoint{RoundPixel(control.Width / FMagnify / 2.0),
                RoundPixel(control.Height / FMagnify / 2.0)};
}

void TMapViewport::BringMapPixelToCenter(TPoint APoint) {
  const TPoint half = HalfViewInImagePixels();
  FTopLeft = TPoint{RoundPixel(double(APoint.X) - half.X), RoundPixel(double(APoint.Y) - half.Y)};
  PanMapToFillWindow();
}

void TMapViewport::BringImagePixelToCenterWithin(TPoint APoint) {
  const TPoint half = HalfViewInImagePixels();
  const TImageSize image = FImage.MapImageSize();
  const double a = std::min(double(APoint.X) - half.X, double(image.Width) - 2.0 * half.X);
  const double b = std::min(double(APoint.Y) - half.Y, double(image.Height) - 2.0 * half.Y);
  FTopLeft = TPoint{std::max(RoundPixel(a), 0), std::max(RoundPixel(b), 0)};
}

TPoint ControlToMapImage(TPoint APoint, TPoint TopLeft, double Magnification) {
  return TPoint{RoundPixel(RoundPixel(APoint.X / Magnification) + double(TopLeft.X)),
                RoundPixel(RoundPixel(APoint.Y / Magnification) + double(TopLeft.Y))};
}

TPoint MapImageToControl(TPoint APoint, TPoint TopLeft, double Magnification) {
  return TPoint{RoundPixel((double(APoint.X) - TopLeft.X) * Magnification),
                RoundPixel((double(APoint.Y) - TopLeft.Y) * Magnification)};
}

TPoint TMapViewport::ControlToMapImage(TPoint APoint) const {
  return ::ControlToMapImage(APoint, FTopLeft, FMagnify);
}

TPoint TMapViewport::MapImageToControl(TPoint APoint) const {
  return ::MapImageToControl(APoint, FTopLeft, FMagnify);
}
