// TMapOutput: the control's picture for other programs and devices: the clipboard, printers and
// the application's bitmaps.
//
// CopyToClipboard hands over the last picture the control composed, as it is; every other
// operation draws its picture afresh with a renderer and a view of its own (the control's
// settings, events and rooms, no frame, no image cache), so the control's view, its picture and
// its cache stay as they are. The render events are raised for these pictures too, with the
// output picture's canvas; their positions are those of the output view.
//
// Printing: a printer is a TPrinter (platform/TPrinter.h) that the application sets up and hands
// to the control; an "open printer" is one whose job the application has begun (BeginDoc) and
// will end. Positions and sizes on paper are whole millimetres from the printer painter's origin.
// A scale says how many map image pixels go to a length of paper: ScaleF in pixels per
// millimetre, Scale in pixels per metre (the unit of a bitmap file's print resolution), so
// Scale = 1000 x ScaleF; at Scale 4000 a 200-pixel-wide map window prints 50 mm wide. Map windows
// are rendered at magnification 1 (landmark symbols and captions keep their size relative to the
// map image pixels), or smaller when the window has more than kMaxPrintPixels pixels (but not
// below the least Magnification). A scale that is not positive, a window or an area without
// extent prints nothing on an open printer; PrintIt, which begins a job of its own, refuses such
// a scale.
#pragma once

#include <cstdint>
#include <string>

#include "KVL_geomap_render.h"
#include "KVL_geomap_types.h"

class TBitmap;
class TMapImage;
class TMapViewport;
class TPrinter;

class TMapOutput {
 public:
  // Largest rendered picture of a printed map window; larger windows are rendered smaller and
  // stretched onto the paper.
  static constexpr int64_t kMaxPrintPixels = 16'000'000;
  static constexpr double kPixelsPerMetrePerMM = 1000.0;  // Scale over ScaleF

  // The image, the control's renderer and its name must outlive the output.
  TMapOutput(const TMapImage& Image, const TMapRenderer& Renderer, const TNameSource& Name);

  // The printer of PrintIt and CopyToOpenPrinter, owned by the application; none at first.
  TPrinter* Printer() const { return FPrinter; }
  void SetPrinter(TPrinter* Value) { FPrinter = Value; }

  // ---- clipboard ----

  // A Control-sized image: a white outer ring of one pixel, a black ring inside it, and inside
  // that the last composed picture (AuxBmp without the control's frame), not rendered again.
  void CopyToClipboard(TImageSize Control) const;
  // The whole map image at magnification 1 with everything drawn over it (graticule, UTM grid,
  // calibration marks, landmarks, the events' drawing), the size of the map image and without a
  // frame; no map image empties the clipboard.
  void CopyEntireMapToClipboard(const TRenderEvents& Events) const;

  // ---- bitmaps ----

  // The map seen from TopLeft (map image pixels) at MagFact (clamped as the control's
  // Magnification), Width x Height pixels, drawn into DestBmp at (PosHoriz, PosVert) without a
  // frame; the rest of DestBmp is kept. Only the part of the area within DestBmp is rendered, so
  // an area of any size costs what the bitmap holds: the part is drawn as a view of its own, from
  // the map image pixel at its top-left corner (rounded), as a control of the part's size would
  // show it (a landmark beyond the part does not reach into it; the render events draw on the
  // part's picture). Where the area lies within DestBmp this is the whole area's picture. Nothing
  // for a MagFact that is NaN or not positive, or an area that misses DestBmp. EKVLGeoMapError
  // "insufficient memory" when the picture cannot be held.
  void CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz,
                 int32_t PosVert, int32_t Width, int32_t Height, const TRenderEvents& Events) const;

  // ---- printing ----

  // The size on paper, millimetres rounded, of MapWindow (map image pixels, Right and Bottom
  // outside) printed at Scale; 0 x 0 for an empty window or a scale that is not positive.
  static void CalcExtentsOfPrint(const TRect& MapWindow, int32_t Scale, int32_t& Width,
                                 int32_t& Height);
  // Begins a job on the printer, prints the control's view as the first form of
  // CopyToOpenPrinter does at the painter's origin, and ends the job: one sheet.
  // EKVLGeoMapError, with no job begun, when ScaleF is not a finite positive number ("invalid
  // print scale"), there is no printer, its job is open already or it cannot be begun.
  void PrintIt(const TMapViewport& View, double ScaleF, const TRenderEvents& Events) const;
  // The control's view (what it shows, without the frame, at its magnification) at ScaleF, with
  // its top-left corner at (x, y); afterwards (x, y) is the print's bottom-right corner, where
  // more can follow. Unchanged when nothing was printed.
  void CopyToOpenPrinter(const TMapViewport& View, int32_t& x, int32_t& y, double ScaleF,
                         const TRenderEvents& Events) const;
  // MapWindow at Scale with its top-left corner at (PosHoriz, PosVert), the size
  // CalcExtentsOfPrint gives.
  void CopyToOpenPrinter(const TRect& MapWindow, int32_t Scale, int32_t PosHoriz, int32_t PosVert,
                         const TRenderEvents& Events) const;
  // The area of Width x Height millimetres at (PosHoriz, PosVert) filled with the map from
  // TopLeft at Scale.
  void CopyToOpenPrinter(TPoint TopLeft, int32_t Scale, int32_t PosHoriz, int32_t PosVert,
                         int32_t Width, int32_t Height, const TRenderEvents& Events) const;

 private:
  // The open printer; EKVLGeoMapError when there is none.
  TPrinter& OpenPrinter() const;
  // Prints the map window of WidthPx x HeightPx map image pixels from TopLeft at PixelsPerMM
  // into the paper area from (Left, Top) that the window covers.
  void PrintWindow(TPoint TopLeft, double WidthPx, double HeightPx, double PixelsPerMM, double Left,
                   double Top, const TRenderEvents& Events) const;
  [[noreturn]] void Fail(const std::string& Reason) const;

  const TMapImage& FImage;
  const TMapRenderer& FRenderer;
  TPrinter* FPrinter = nullptr;
  const TNameSource& FName;  // quoted in error messages: Component "Name": reason
};
