// TMapViewport: which part of the map image the control shows, and how large. The view is the
// pair TopLeft (the map image pixel at the control's top-left corner) and Magnification (control
// pixels per map image pixel); the viewport also keeps the ring of the last kZoomHistorySize
// views, and the operations that fit, confine and centre the view. It reads the control's size
// and the map image's size where they live, at each use. It draws nothing and raises no event:
// the control repaints after the operations that change the view.
#pragma once

#include <cstdint>

#include "KVL_geomap_types.h"

// What the viewport reads of the control: its size. The size lives with the control; the viewport
// reads it at each use, so no copy of it can fall out of step.
class TControlExtent {
 public:
  virtual ~TControlExtent() = default;
  // Width x Height, control pixels.
  virtual TImageSize ControlSize() const = 0;
};

// A control of fixed size, for views without a widget (output pictures, tools, tests).
class TFixedControlExtent final : public TControlExtent {
 public:
  TFixedControlExtent() = default;
  explicit TFixedControlExtent(TImageSize ASize) : Size(ASize) {}
  TImageSize ControlSize() const override { return Size; }
  TImageSize Size;
};

// The view transform, for a view TopLeft (map image pixels) and Magnification (control pixels
// per map image pixel, > 0): control pixel to map image pixel, and back.
TPoint ControlToMapImage(TPoint APoint, TPoint TopLeft, double Magnification);
TPoint MapImageToControl(TPoint APoint, TPoint TopLeft, double Magnification);

class TMapViewport {
 public:
  static constexpr int32_t kZoomHistorySize = 16;
  // The accepted range of Magnification, control pixels per map image pixel. Within it the
  // largest magnification also depends on the control's size: see MaxMagnification.
  static constexpr double kMinMagnification = 1e-4;
  static constexpr double kMaxMagnification = 1e4;

  // One view of the zoom history; all zero marks a slot never filled.
  struct TZoomEntry {
    int32_t X = 0;  // TopLeft, map image pixels
    int32_t Y = 0;
    double Magnification = 0.0;
    friend bool operator==(const TZoomEntry&, const TZoomEntry&) = default;
  };

  // The map image and the control must outlive the viewport; their sizes are read at each use.
  // The history starts with the initial view as its only entry.
  TMapViewport(const TMapImageExtent& Image, const TControlExtent& Control);

  TPoint TopLeft() const { return FTopLeft; }
  // Taken without any clamping.
  void SetTopLeft(TPoint Value) { FTopLeft = Value; }
  double Magnification() const { return FMagnify; }
  // Values outside kMinMagnification ... MaxMagnification() are clamped; NaN and values <= 0 are
  // ignored (the result is then false).
  bool SetMagnification(double Value);
  // The largest magnification for the control's present size: one map image pixel covers the
  // whole control (its longer side, taken as at least 1 control pixel), so that the view always
  // shows an image pixel; further zooming could show nothing more. Never above kMaxMagnification.
  double MaxMagnification() const;
  // Control pixels, as the control has it now.
  TImageSize ControlSize() const { return FControl.ControlSize(); }
  bool ConfinePanToMapImage() const { return FConfinePan; }
  // Taking true confines the view at once (PanMapToFillWindow).
  void SetConfinePanToMapImage(bool Value);

  // ---- zoom history ----

  // Stores the current view, overwriting the oldest after kZoomHistorySize; nothing while a
  // window layout is being applied.
  void PushZoomHistory();
  // Empties the history and stores the current view as its only entry.
  void ClearZoomHistory();
  // Returns to the view stored -Index steps back (0 = the last, -15 the oldest). False, with
  // nothing changed, for an index out of range or a slot never filled.
  bool ZoomHistory(int32_t Index);
  // While a window layout is applied, the history stores no view.
  void BeginLayoutLoad() { FLoadingLayout = true; }
  void EndLayoutLoad() { FLoadingLayout = false; }

  // ---- fitting, confining, centring ----

  // Moves TopLeft so that the view does not reach beyond the map image; a view larger than the
  // image shows the image's top-left corner at the control's top-left corner.
  void PanMapToFillWindow();
  // Fits the whole map image into the control and shows it from its top-left pixel. False, with
  // nothing changed, when there is no image (a side of 0 pixels).
  bool ZoomFitPage();
  // Centres the view on a map image pixel, then confines it (PanMapToFillWindow) whatever
  // ConfinePanToMapImage says.
  void BringMapPixelToCenter(TPoint APoint);
  // Centres the view on a map image pixel, keeping the view within the image's right and bottom
  // edges and TopLeft at or above 0.
  void BringImagePixelToCenterWithin(TPoint APoint);
  // Half the control's extent in map image pixels, rounded: TopLeft plus this is the view's centre.
  TPoint HalfViewInImagePixels() const;

  // ---- conversions between control pixels and map image pixels ----

  TPoint ControlToMapImage(TPoint APoint) const;
  TPoint MapImageToControl(TPoint APoint) const;

 private:
  const TMapImageExtent& FImage;
  const TControlExtent& FControl;
  TPoint FTopLeft;
  double FMagnify = 1.0;
  bool FConfinePan = true;
  TArray1<TZoomEntry, kZoomHistorySize> FZoomStack;
  int32_t FZStackPoi = 1;  // slot the next entry goes to
  bool FLoadingLayout = false;
};
