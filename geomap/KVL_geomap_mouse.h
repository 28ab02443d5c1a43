// TMapMouseController: the map control's mouse interaction, fed plain (button, shift state, x, y)
// events in control pixels: panning by dragging, zooming by a drawn window or by dragging, the
// rubber-band polyline, the modal mouse box, and the last click position. It moves the view of a
// TMapViewport, asks the control to repaint, and draws its feedback figures (zoom window, mouse
// box, rubber band) with XOR on the control's front buffer, reporting the area each drawing
// changed so that only that area reaches the screen.
#pragma once

#include <cstdint>
#include <functional>

#include "KVL_geomap_types.h"

class QEventLoop;
class TMapViewport;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event: TShiftFlag bits.
using TShiftState = uint8_t;
enum TShiftFlag : uint8_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32
};

using TMouseEvent = std::function<void(TGeoMap* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
using TMouseMoveEvent =
    std::function<void(TGeoMap* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

// The control's events as the controller raises them, with the control as their sender. The
// handlers are read at each use, so the application may assign them at any time.
struct TMouseEvents {
  TGeoMap* Sender = nullptr;
  const TMouseEvent* MouseDown = nullptr;
  const TMouseMoveEvent* MouseMove = nullptr;
  const TMouseEvent* MouseUp = nullptr;
  const TOnRubberBandActionEvent* BeginRubberBand = nullptr;
  const TOnRubberBandActionEvent* ContinueRubberBand = nullptr;
  const TOnRubberBandActionEvent* EndRubberBand = nullptr;
  const TZoomPanEvent* ZoomPan = nullptr;
};

class TMapMouseController {
 public:
  // Zoom drag: a horizontal distance (relative to the width) weighs this much against a vertical
  // one (relative to the height).
  static constexpr double kZoomDragHorizWeight = 0.05;
  static constexpr TColor kFeedbackColor = 0x00FFFFFF;  // XOR with white inverts

  // View, Feedback (the front buffer's canvas) and the handlers Events points to must outlive the
  // controller.
  TMapMouseController(TMapViewport& View, TCanvas& Feedback, const TMouseEvents& Events);
  ~TMapMouseController();
  TMapMouseController(const TMapMouseController&) = delete;
  TMapMouseController& operator=(const TMapMouseController&) = delete;

  // The control composes and shows a new picture (which also overwrites any feedback figure).
  std::function<void()> OnRepaint;
  // A feedback figure changed the front buffer within Area (Right and Bottom exclusive).
  std::function<void(const TRect& Area)> OnFeedbackDrawn;

  // maPan, maPanHoriz, maPanVert, maRubberBand, maZoomWind and maZoomDrag have a meaning; every
  // other mode only records clicks.
  TMouseActMode MouseAction() const { return FMouseAction; }
  void SetMouseAction(TMouseActMode Value) { FMouseAction = Value; }
  bool AllowPan() const { return FMouseAction == maPan; }
  void SetAllowPan(bool Value) { FMouseAction = Value ? maPan : maNone; }
  TZoomState ZoomState() const { return FZoomState; }
  TMouseBoxState MouseBoxState() const { return FMouseBoxState; }
  // Map image pixel of the last button press, any button and any mode; (0, 0) at first.
  TPoint LastClickPos() const { return FLastMClickPos; }

  // The control's mouse handlers. Each raises the published event of its kind: MouseDown and
  // MouseMove after their own work, MouseUp before it.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  // Lets the user draw a box with the mouse and waits for it, dispatching events meanwhile; the
  // mouse mode is maNone during the wait and restored afterwards. True with the box's corners in
  // order (xLo <= xHi, yLo <= yHi; the release corner unclamped) when the box was drawn; false,
  // with the outputs untouched, when it was abandoned (a right press or release, MouseBoxAbort,
  // the control hidden or destroyed, the event loop told to exit). A call made while another one
  // waits returns false at once and leaves the waiting one undisturbed. When it returns false
  // because the control was destroyed, the caller must not touch the control.
  bool MouseBox(int32_t& xLo, int32_t& yLo, int32_t& xHi, int32_t& yHi);
  // Abandons the box being drawn; a waiting MouseBox returns false.
  void MouseBoxAbort();

  // The front buffer was overwritten by a new picture: no feedback figure shows any more.
  void FeedbackErased();

 private:
  // A figure drawn with XOR, so that drawing it again removes it: a line from A to B (B excluded)
  // or the rectangle with the corners A and B. A is the fixed end or corner, B the moving one.
  struct TXorFigure {
    explicit TXorFigure(bool Line) : IsLine(Line) {}
    const bool IsLine;
    bool Shown = false;
    TPoint A, B;
  };
  // Starts Figure at P with nothing drawn; what it showed before stays on the front buffer.
  static void Anchor(TXorFigure& Figure, TPoint P);
  // Removes Figure if it shows.
  void Erase(TXorFigure& Figure);
  // Moves Figure's B to P: removes the old figure if it shows and draws the new one.
  void MoveCorner(TXorFigure& Figure, TPoint P);
  void DrawXor(const TXorFigure& Figure);
  void ReportArea(const TRect& Area) const;  // OnFeedbackDrawn, unless empty

  void SetMouseBoxState(TMouseBoxState State);
  void DragMove(TShiftState Shift, int32_t X, int32_t Y);
  void PanMove(int32_t X, int32_t Y);
  void ZoomDragMove(int32_t X, int32_t Y);
  void ZoomWindowUp(TMouseButton Button, int32_t X, int32_t Y);
  void RubberBandDown(TShiftState Shift, int32_t X, int32_t Y);
  void ViewChanged();  // repaints and raises OnZoomPan
  void RaiseRubberBand(const TOnRubberBandActionEvent* Event) const;
  bool Inside(int32_t X, int32_t Y) const;  // 0 <= X <= width, 0 <= Y <= height

  TMapViewport& FView;
  TCanvas& FFeedback;
  TMouseEvents FEvents;

  TMouseActMode FMouseAction = maPan;
  TPoint FLastMClickPos;  // map image pixels

  // Drag tracking (pan and zoom drag): the previous move had the left button down; the mouse
  // position and TopLeft where the drag started.
  bool FLButtonWasDown = false;
  TPoint FMouseAnchor;
  TPoint FTopLeftAnchor;

  TZoomState FZoomState = zsNormal;
  TXorFigure FZoomWindow{false};  // A: the fixed corner, B: the moving corner last drawn

  TMouseBoxState FMouseBoxState = msNormal;
  TXorFigure FMouseBox{false};     // A: the first corner, B: the moving corner last drawn (clamped)
  TPoint FMouseBoxEnd;             // where the button went up, unclamped
  QEventLoop* FBoxLoop = nullptr;  // the loop of the waiting MouseBox
  bool* FBoxOwnerGone = nullptr;   // the waiting MouseBox's flag: the controller was destroyed

  bool FRubberBandOn = false;
  TXorFigure FRubberBand{true};  // A: the segment's start, B: its end last drawn
};
