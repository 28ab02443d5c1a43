#include "KVL_geomap_mouse.h"

#include <QEventLoop>
#include <algorithm>
#include <cmath>
#include <utility>

#include "KVL_geomap_pixels.h"
#include "KVL_geomap_viewport.h"

namespace {

// The pixels a figure touches, Right and Bottom exclusive.
TRect Bounds(bool IsLine, TPoint A, TPoint B) {
  // A rectangle leaves out its right and bottom edges; a line's end point is counted anyway.
  const int32_t extra = IsLine ? 1 : 0;
  return TRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X) + extra,
                    std::max(A.Y, B.Y) + extra};
}

bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

TRect Union(const TRect& R, const TRect& S) {
  if (IsEmpty(R)) return S;
  if (IsEmpty(S)) return R;
  return TRect{std::min(R.Left, S.Left), std::min(R.Top, S.Top), std::max(R.Right, S.Right),
                    std::max(R.Bottom, S.Bottom)};
}

template <typename Event, typename... Args>
void Raise(const Event* Handler, Args... Arguments) {
  if (Handler && *Handler) (*Handler)(Arguments...);
}

}  // namespace

TMapMouseController::TMapMouseController(TMapViewport& View, TCanvas& Feedback,
                                         const TMouseEvents& Events)
    : FView(View), FFeedback(Feedback), FEvents(Events) {}

TMapMouseController::~TMapMouseController() {
  if (!FBoxOwnerGone) return;
  *FBoxOwnerGone = true;
  FBoxLoop->quit();
}

// ---- the three handlers ------------------------------------------------------------------------

void TMapMouseController::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FLastMClickPos = FView.ControlToMapImage(TPoint{X, Y});
  if (FMouseBoxState == msFirstCorner) {
    if (Button == mbRight) {
      SetMouseBoxState(msNormal);
    } else {
      Anchor(FMouseBox, TPoint{X, Y});
      FMouseBoxState = msRectDraw;
    }
  }
  if (FMouseAction == maZoomWind && FZoomState == zsNormal && Button == mbLeft && Inside(X, Y)) {
    FZoomState = zsDrawWin;
    Anchor(FZoomWindow, TPoint{X, Y});
  }
  if (FMouseAction == maRubberBand && Button == mbLeft) RubberBandDown(Shift, X, Y);
  Raise(FEvents.MouseDown, FEvents.Sender, Button, Shift, X, Y);
}

void TMapMouseController::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const TImageSize control = FView.ControlSize();
  if (FMouseBoxState == msRectDraw) {
    // The box's moving corner stays on the control (a value of 0 or less becomes 1).
    MoveCorner(FMouseBox, TPoint{std::clamp(X, 1, std::max(control.Width, 1)),
                                 std::clamp(Y, 1, std::max(control.Height, 1))});
  }
  switch (FMouseAction) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
    case maZoomDrag:
      DragMove(Shift, X, Y);
      break;
    case maRubberBand:
      if (FRubberBandOn) MoveCorner(FRubberBand, TPoint{X, Y});
      break;
    case maZoomWind:
      if (FZoomState == zsDrawWin) {
        MoveCorner(FZoomWindow, TPoint{std::clamp(X, 0, std::max(control.Width, 0)),
                                       std::clamp(Y, 0, std::max(control.Height, 0))});
      }
      break;
    default:
      break;
  }
  Raise(FEvents.MouseMove, FEvents.Sender, Shift, X, Y);
}

void TMapMouseController::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Raise(FEvents.MouseUp, FEvents.Sender, Button, Shift, X, Y);
  if (FMouseBoxState == msRectDraw) {
    Erase(FMouseBox);
    if (Button == mbRight) {
      SetMouseBoxState(msNormal);
    } else {
      FMouseBoxEnd = TPoint{X, Y};
      SetMouseBoxState(msFinished);
    }
  }
  if (FMouseAction == maZoomWind && FZoomState == zsDrawWin) ZoomWindowUp(Button, X, Y);
  switch (FMouseAction) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
    case maZoomDrag:
      FView.PushZoomHistory();
      break;
    default:
      break;
  }
  // The drag has ended: the next one starts at its own first move, from the view as it is then.
  if (Button == mbLeft) FLButtonWasDown = false;
}

// ---- panning and zooming -----------------------------------------------------------------------

void TMapMouseController::DragMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!(Shift & ssLeft)) {
    FLButtonWasDown = false;
    return;
  }
  if (!FLButtonWasDown) {
    // A drag starts where the mouse first moves with the button down.
    FMouseAnchor = TPoint{X, Y};
    FTopLeftAnchor = FView.TopLeft();
  } else if (Inside(X, Y)) {
    if (FMouseAction == maZoomDrag) {
      ZoomDragMove(X, Y);
    } else {
      PanMove(X, Y);
    }
  }
  FLButtonWasDown = true;
}

void TMapMouseController::PanMove(int32_t X, int32_t Y) {
  const double mag = FView.Magnification();
  // Rounded before the anchor is added, so that halves go the same way wherever the drag began.
  const auto moved = [mag](int32_t Anchor, int32_t At, int32_t TopLeftAnchor) {
    return RoundPixel(double(RoundPixel((double(Anchor) - At) / mag)) + TopLeftAnchor);
  };
  TPoint topLeft = FView.TopLeft();
  if (FMouseAction != maPanVert) topLeft.X = moved(FMouseAnchor.X, X, FTopLeftAnchor.X);
  if (FMouseAction != maPanHoriz) topLeft.Y = moved(FMouseAnchor.Y, Y, FTopLeftAnchor.Y);
  FView.SetTopLeft(topLeft);
  if (FView.ConfinePanToMapImage()) FView.PanMapToFillWindow();
  ViewChanged();
}

void TMapMouseController::ZoomDragMove(int32_t X, int32_t Y) {
  const TImageSize control = FView.ControlSize();
  if (control.Width <= 0 || control.Height <= 0) return;
  const TPoint half = FView.HalfViewInImagePixels();
  const TPoint topLeft = FView.TopLeft();
  const double centreX = double(half.X) + topLeft.X;
  const double centreY = double(half.Y) + topLeft.Y;
  // The factor comes from the whole distance dragged, so each move applies it again.
  const double factor = 1.0 - kZoomDragHorizWeight * (double(FMouseAnchor.X) - X) / control.Width +
                        (double(FMouseAnchor.Y) - Y) / control.Height;
  const double mag = FView.Magnification() * factor;
  // A factor of 0 or below asks for less than any magnification: the smallest one is taken.
  FView.SetMagnification(mag > 0.0 ? mag : TMapViewport::kMinMagnification);
  const TPoint newHalf = FView.HalfViewInImagePixels();
  FView.SetTopLeft(TPoint{RoundPixel(centreX - newHalf.X), RoundPixel(centreY - newHalf.Y)});
  ViewChanged();
}

void TMapMouseController::ZoomWindowUp(TMouseButton Button, int32_t X, int32_t Y) {
  if (Button == mbMiddle) return;  // the window stays open
  FZoomState = zsNormal;
  const TPoint anchor = FZoomWindow.A;
  const TPoint corner = FZoomWindow.B;
  if (Button == mbLeft && anchor.X != corner.X && anchor.Y != corner.Y) {
    TPoint from = anchor;
    TPoint to{X, Y};
    if (to.X < from.X) std::swap(to.X, from.X);
    if (to.Y < from.Y) std::swap(to.Y, from.Y);
    const TPoint p1 = FView.ControlToMapImage(from);
    const TPoint p2 = FView.ControlToMapImage(to);
    if (p1.X != p2.X && p1.Y != p2.Y) {
      const TImageSize control = FView.ControlSize();
      const double dx = double(p2.X) - p1.X;
      const double dy = double(p2.Y) - p1.Y;
      FView.SetMagnification(std::abs(dy) < std::abs(dx) ? control.Width / std::abs(dx)
                                                         : control.Height / std::abs(dy));
      // The magnification may have stopped at a bound: centre with the one in force.
      const double mag = FView.Magnification();
      FView.SetTopLeft(
          TPoint{RoundPixel(p1.X + double(RoundPixel((dx - control.Width / mag) / 2))),
                 RoundPixel(p1.Y + double(RoundPixel((dy - control.Height / mag) / 2)))});
      ViewChanged();
    }
  }
  // After a zoom the new picture has covered the window already.
  Erase(FZoomWindow);
}

void TMapMouseController::ViewChanged() {
  if (OnRepaint) OnRepaint();
  if (FEvents.ZoomPan && *FEvents.ZoomPan) (*FEvents.ZoomPan)(FEvents.Sender);
}

bool TMapMouseController::Inside(int32_t X, int32_t Y) const {
  const TImageSize control = FView.ControlSize();
  return X >= 0 && X <= control.Width && Y >= 0 && Y <= control.Height;
}

// ---- rubber band -------------------------------------------------------------------------------

void TMapMouseController::RubberBandDown(TShiftState Shift, int32_t X, int32_t Y) {
  if ((Shift & ssCtrl) && FRubberBandOn) {
    RaiseRubberBand(FEvents.ContinueRubberBand);
    // The segment drawn so far stays on the screen, so the band becomes a polyline.
    Anchor(FRubberBand, TPoint{X, Y});
    return;
  }
  FRubberBandOn = !FRubberBandOn;
  if (!FRubberBandOn) {
    Erase(FRubberBand);
    RaiseRubberBand(FEvents.EndRubberBand);
  } else {
    RaiseRubberBand(FEvents.BeginRubberBand);
    Anchor(FRubberBand, TPoint{X, Y});
  }
}

void TMapMouseController::RaiseRubberBand(const TOnRubberBandActionEvent* Event) const {
  Raise(Event, FEvents.Sender, FLastMClickPos);
}

// ---- mouse box ---------------------------------------------------------------------------------

bool TMapMouseController::MouseBox(int32_t& xLo, int32_t& yLo, int32_t& xHi, int32_t& yHi) {
  if (FBoxLoop) return false;  // one box at a time
  const TMouseActMode saved = FMouseAction;
  FMouseAction = maNone;
  FMouseBoxState = msFirstCorner;
  QEventLoop loop;
  bool ownerGone = false;
  FBoxLoop = &loop;
  FBoxOwnerGone = &ownerGone;
  loop.exec();
  if (ownerGone) return false;  // nothing of the controller is left to touch
  FBoxLoop = nullptr;
  FBoxOwnerGone = nullptr;
  const bool finished = FMouseBoxState == msFinished;
  if (finished) {
    xLo = std::min(FMouseBox.A.X, FMouseBoxEnd.X);
    xHi = std::max(FMouseBox.A.X, FMouseBoxEnd.X);
    yLo = std::min(FMouseBox.A.Y, FMouseBoxEnd.Y);
    yHi = std::max(FMouseBox.A.Y, FMouseBoxEnd.Y);
  }
  // The loop can also end from outside (the application exiting) with the box still drawn.
  Erase(FMouseBox);
  FMouseBoxState = msNormal;
  FMouseAction = saved;
  return finished;
}

void TMapMouseController::MouseBoxAbort() {
  Erase(FMouseBox);
  SetMouseBoxState(msNormal);
}

void TMapMouseController::SetMouseBoxState(TMouseBoxState State) {
  FMouseBoxState = State;
  if (FBoxLoop && (State == msFinished || State == msNormal)) FBoxLoop->quit();
}

// ---- XOR feedback ------------------------------------------------------------------------------

void TMapMouseController::FeedbackErased() {
  FZoomWindow.Shown = false;
  FMouseBox.Shown = false;
  FRubberBand.Shown = false;
}

void TMapMouseController::Anchor(TXorFigure& Figure, TPoint P) {
  Figure.Shown = false;
  Figure.A = P;
  Figure.B = P;
}

void TMapMouseController::Erase(TXorFigure& Figure) {
  if (!Figure.Shown) return;
  DrawXor(Figure);
  Figure.Shown = false;
  ReportArea(Bounds(Figure.IsLine, Figure.A, Figure.B));
}

void TMapMouseController::MoveCorner(TXorFigure& Figure, TPoint P) {
  TRect area;
  if (Figure.Shown) {
    DrawXor(Figure);
    area = Bounds(Figure.IsLine, Figure.A, Figure.B);
  }
  Figure.B = P;
  DrawXor(Figure);
  Figure.Shown = true;
  ReportArea(Union(area, Bounds(Figure.IsLine, Figure.A, Figure.B)));
}

void TMapMouseController::DrawXor(const TXorFigure& Figure) {
  FFeedback.SetPenMode(pmXor);
  FFeedback.SetPenColor(kFeedbackColor);
  FFeedback.SetPenStyle(psSolid);
  FFeedback.SetPenWidth(1);
  FFeedback.SetBrushStyle(bsClear);
  if (Figure.IsLine) {
    FFeedback.MoveTo(Figure.A.X, Figure.A.Y);
    FFeedback.LineTo(Figure.B.X, Figure.B.Y);
  } else {
    FFeedback.Rectangle(Figure.A.X, Figure.A.Y, Figure.B.X, Figure.B.Y);
  }
  FFeedback.SetPenMode(pmCopy);
  FFeedback.SetBrushStyle(bsSolid);
}

void TMapMouseController::ReportArea(const TRect& Area) const {
  if (!IsEmpty(Area) && OnFeedbackDrawn) OnFeedbackDrawn(Area);
}
