#include "KVL_geomap_output.h"

#include <algorithm>
#include <cmath>

#include "Clipboard.h"
#include "KVL_geomap_allocation.h"
#include "KVL_geomap_images.h"
#include "KVL_geomap_pixels.h"
#include "KVL_geomap_viewport.h"
#include "TBitmap.h"
#include "TPrinter.h"

namespace {

constexpr TColor kClipFrameColor = 0x000000;
// The control's frame is at most this wide; the clipboard copy leaves it out.
constexpr int32_t kControlFrameWidth = 2;

// A picture drawn over a view of its own by a renderer of its own, so that nothing of the
// control's changes.
class TOutputPicture {
 public:
  TOutputPicture(const TMapImage& Image, const TMapRenderer& Settings, TPoint TopLeft, double Mag,
                 TImageSize Size)
      : FSize(Size), FView(Image, FSize), FRenderer(Settings, FView) {
    FView.SetTopLeft(TopLeft);
    FView.SetMagnification(Mag);
    // A map copy has no control around it; and a cache of the whole image would cost more than
    // the one picture it serves.
    FRenderer.SetFrameStyle(fsNone);
    FRenderer.SetCacheMagLimit(0.0);
  }

  const TBitmap& Render(const TRenderEvents& Events) {
    FRenderer.RenderMap(true, Events);
    return FRenderer.AuxBmp();
  }

 private:
  TFixedControlExtent FSize;
  TMapViewport FView;
  TMapRenderer FRenderer;
};

bool IsScale(double PixelsPerMM) { return std::isfinite(PixelsPerMM) && PixelsPerMM > 0.0; }

// Millimetres of Pixels map image pixels, rounded, within the 32-bit range.
int32_t PaperMM(double Pixels, double PixelsPerMM) {
  return ClampToInt32(std::nearbyint(Pixels / PixelsPerMM));
}

}  // namespace

TMapOutput::TMapOutput(const TMapImage& Image, const TMapRenderer& Renderer,
                       const TNameSource& Name)
    : FImage(Image), FRenderer(Renderer), FName(Name) {}

void TMapOutput::Fail(const std::string& Reason) const {
  throw EKVLGeoMapError(ComponentMessage(FName.Name(), Reason));
}

void TMapOutput::CopyToClipboard(TImageSize Control) const {
  const int32_t w = Control.Width;
  const int32_t h = Control.Height;
  TBitmap picture;
  AllocateOrFail(FName.Name(), [&] {
    picture.SetWidth(w);
    picture.SetHeight(h);
  });
  TCanvas& canvas = picture.Canvas();
  const int32_t inner = kControlFrameWidth;
  if (w > 2 * inner && h > 2 * inner) {
    canvas.CopyRect(inner, inner, w - 2 * inner, h - 2 * inner, FRenderer.AuxBmp().Canvas(), inner,
                    inner);
  }
  canvas.SetPenStyle(psSolid);
  canvas.SetPenMode(pmCopy);
  canvas.SetPenColor(kClipFrameColor);
  DrawRectOutline(canvas, 1, 1, w - 2, h - 2);
  CopyBitmapToClipboard(picture);
}

void TMapOutput::CopyEntireMapToClipboard(const TRenderEvents& Events) const {
  const TImageSize size = FImage.MapImageSize();
  if (size.Width == 0 || size.Height == 0) {
    CopyBitmapToClipboard(TBitmap());
    return;
  }
  AllocateOrFail(FName.Name(), [&] {
    TOutputPicture picture(FImage, FRenderer, TPoint{0, 0}, 1.0, size);
    CopyBitmapToClipboard(picture.Render(Events));
  });
}

void TMapOutput::CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz,
                           int32_t PosVert, int32_t Width, int32_t Height,
                           const TRenderEvents& Events) const {
  if (!IsScale(MagFact) || Width <= 0 || Height <= 0) return;
  // Only the part of the area that DestBmp holds is rendered, so that the cost follows the
  // bitmap, not the area.
  const int64_t left = std::max<int64_t>(PosHoriz, 0);
  const int64_t top = std::max<int64_t>(PosVert, 0);
  const int64_t right = std::min<int64_t>(int64_t{PosHoriz} + Width, DestBmp.Width());
  const int64_t bottom = std::min<int64_t>(int64_t{PosVert} + Height, DestBmp.Height());
  if (right <= left || bottom <= top) return;
  // That part seen as a view of its own, from the map image pixel at its top-left corner.
  const double skippedX = (left - PosHoriz) / MagFact;
  const double skippedY = (top - PosVert) / MagFact;
  const TPoint from{ClampToInt32(std::nearbyint(TopLeft.X + skippedX)),
                    ClampToInt32(std::nearbyint(TopLeft.Y + skippedY))};
  const TImageSize part{static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
  AllocateOrFail(FName.Name(), [&] {
    TOutputPicture picture(FImage, FRenderer, from, MagFact, part);
    DestBmp.Canvas().CopyRect(static_cast<int32_t>(left), static_cast<int32_t>(top), part.Width,
                              part.Height, picture.Render(Events).Canvas(), 0, 0);
  });
}

void TMapOutput::CalcExtentsOfPrint(const TRect& MapWindow, int32_t Scale, int32_t& Width,
                                    int32_t& Height) {
  Width = 0;
  Height = 0;
  const double pixelsPerMM = Scale / kPixelsPerMetrePerMM;
  const int64_t w = int64_t{MapWindow.Right} - MapWindow.Left;
  const int64_t h = int64_t{MapWindow.Bottom} - MapWindow.Top;
  if (!IsScale(pixelsPerMM) || w <= 0 || h <= 0) return;
  Width = PaperMM(double(w), pixelsPerMM);
  Height = PaperMM(double(h), pixelsPerMM);
}

TPrinter& TMapOutput::OpenPrinter() const {
  if (!FPrinter) Fail("no printer");
  if (!FPrinter->Printing()) Fail("printer not open");
  return *FPrinter;
}

void TMapOutput::PrintIt(const TMapViewport& View, double ScaleF,
                         const TRenderEvents& Events) const {
  // Checked before the job begins: such a scale would print a blank sheet.
  if (!IsScale(ScaleF)) Fail("invalid print scale");
  if (!FPrinter) Fail("no printer");
  if (FPrinter->Printing()) Fail("printer busy");
  if (!FPrinter->BeginDoc()) Fail("cannot open the printer");
  try {
    int32_t x = 0;
    int32_t y = 0;
    CopyToOpenPrinter(View, x, y, ScaleF, Events);
  } catch (...) {
    // The job ends with what was printed, as an application's own job would.
    FPrinter->EndDoc();
    throw;
  }
  FPrinter->EndDoc();
}

void TMapOutput::CopyToOpenPrinter(const TMapViewport& View, int32_t& x, int32_t& y, double ScaleF,
                                   const TRenderEvents& Events) const {
  TPrinter& printer = OpenPrinter();
  const TImageSize control = View.ControlSize();
  if (!IsScale(ScaleF) || control.Width <= 0 || control.Height <= 0) return;
  // Control pixels per millimetre: the view shows Magnification of them per map image pixel.
  const double dotsPerMM = ScaleF * View.Magnification();
  const TPaperRect area{double(x), double(y), control.Width / dotsPerMM,
                        control.Height / dotsPerMM};
  AllocateOrFail(FName.Name(), [&] {
    TOutputPicture picture(FImage, FRenderer, View.TopLeft(), View.Magnification(), control);
    printer.DrawBitmap(picture.Render(Events), area, area);
  });
  x = ClampToInt32(std::nearbyint(area.Left + area.Width));
  y = ClampToInt32(std::nearbyint(area.Top + area.Height));
}

void TMapOutput::CopyToOpenPrinter(const TRect& MapWindow, int32_t Scale, int32_t PosHoriz,
                                   int32_t PosVert, const TRenderEvents& Events) const {
  OpenPrinter();
  const int64_t w = int64_t{MapWindow.Right} - MapWindow.Left;
  const int64_t h = int64_t{MapWindow.Bottom} - MapWindow.Top;
  if (w <= 0 || h <= 0) return;
  PrintWindow(TPoint{MapWindow.Left, MapWindow.Top}, double(w), double(h),
              Scale / kPixelsPerMetrePerMM, PosHoriz, PosVert, Events);
}

void TMapOutput::CopyToOpenPrinter(TPoint TopLeft, int32_t Scale, int32_t PosHoriz, int32_t PosVert,
                                   int32_t Width, int32_t Height,
                                   const TRenderEvents& Events) const {
  OpenPrinter();
  if (Width <= 0 || Height <= 0) return;
  const double pixelsPerMM = Scale / kPixelsPerMetrePerMM;
  PrintWindow(TopLeft, Width * pixelsPerMM, Height * pixelsPerMM, pixelsPerMM, PosHoriz, PosVert,
              Events);
}

void TMapOutput::PrintWindow(TPoint TopLeft, double WidthPx, double HeightPx, double PixelsPerMM,
                             double Left, double Top, const TRenderEvents& Events) const {
  if (!IsScale(PixelsPerMM)) return;
  // Magnification 1 unless the window has more pixels than a print picture may hold; never below
  // the least magnification a view takes, so that the picture keeps the scale it is printed at.
  const double mag = std::clamp(std::sqrt(kMaxPrintPixels / (WidthPx * HeightPx)),
                                TMapViewport::kMinMagnification, 1.0);
  const TImageSize size{std::max(1, ClampToInt32(std::ceil(WidthPx * mag))),
                        std::max(1, ClampToInt32(std::ceil(HeightPx * mag)))};
  // The picture is whole pixels; the paper shows the window's part of it.
  const TPaperRect target{Left, Top, size.Width / mag / PixelsPerMM,
                          size.Height / mag / PixelsPerMM};
  const TPaperRect clip{Left, Top, WidthPx / PixelsPerMM, HeightPx / PixelsPerMM};
  AllocateOrFail(FName.Name(), [&] {
    TOutputPicture picture(FImage, FRenderer, TopLeft, mag, size);
    FPrinter->DrawBitmap(picture.Render(Events), target, clip);
  });
}
