// Lifecycle of the map control, Clear, and the way a picture reaches the screen.
#include "KVL_geomap.h"

#include <QMouseEvent>
#include <QPainter>

#include "TBitmap.h"

namespace {

// A Qt mouse event as the controller takes it; Known is false for buttons other than the left,
// right and middle ones.
struct TPlainMouseEvent {
  bool Known = true;
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  int32_t X = 0, Y = 0;
};

TPlainMouseEvent Plain(const QMouseEvent& Event) {
  TPlainMouseEvent plain;
  switch (Event.button()) {
    case Qt::NoButton:  // a move
    case Qt::LeftButton:
      plain.Button = mbLeft;
      break;
    case Qt::RightButton:
      plain.Button = mbRight;
      break;
    case Qt::MiddleButton:
      plain.Button = mbMiddle;
      break;
    default:
      plain.Known = false;
  }
  const Qt::KeyboardModifiers keys = Event.modifiers();
  const Qt::MouseButtons held = Event.buttons();
  plain.Shift = (keys & Qt::ShiftModifier ? ssShift : 0) | (keys & Qt::AltModifier ? ssAlt : 0) |
                (keys & Qt::ControlModifier ? ssCtrl : 0) | (held & Qt::LeftButton ? ssLeft : 0) |
                (held & Qt::RightButton ? ssRight : 0) | (held & Qt::MiddleButton ? ssMiddle : 0);
  const QPoint at = Event.position().toPoint();
  plain.X = at.x();
  plain.Y = at.y();
  return plain;
}

}  // namespace

TGeoMap::TGeoMap(QWidget* AOwner)
    // The front buffer has the work bitmap's format, so that handing a picture over is a plain
    // copy of rows; the screen converts it when it is shown.
    : QWidget(AOwner),
      FFrontBmp(std::make_unique<TBitmap>(0, 0, pf15bit)),
      FMouse(FView, FFrontBmp->Canvas(),
             TMouseEvents{this, &OnMouseDown, &OnMouseMove, &OnMouseUp, &OnBeginRubberBand,
                          &OnContinueRubberBand, &OnEndRubberBand, &OnZoomPan}) {
  resize(kDefaultWidth, kDefaultHeight);
  // The rubber band follows the mouse with no button held.
  setMouseTracking(true);
  FMouse.OnRepaint = [this] { Paint(); };
  FMouse.OnFeedbackDrawn = [this](const TRect& Area) {
    update(QRect(Area.Left, Area.Top, Area.Right - Area.Left, Area.Bottom - Area.Top));
  };
  FCalib.OnChanged = [this] { Paint(); };
  FLandMarks.OnChanged = [this] { Paint(); };
  // The handler stays in the public member OnLandMarkAction, where applications assign it; the
  // control names itself as the sender.
  FLandMarks.OnLandMarkAction = [this](TGeoMap*, bool& Allowed, TLandMarkAction Action,
                                       const TLandMark& LandMarkData) {
    if (OnLandMarkAction) OnLandMarkAction(this, Allowed, Action, LandMarkData);
  };
  FCalib.SetNameSource(FObjectName);
  FLandMarks.SetNameSource(FObjectName);
}

TGeoMap::~TGeoMap() = default;

void TGeoMap::Clear() {
  ClearCalibData();
  FCalib.StoreCalibModel(cmUndefined);
  FCalib.SetMapFName("");
  FCalib.SetCaption("");
  FImage.Forget();
  Paint();
}

void TGeoMap::Paint() {
  if (FSuppressPaint) return;
  const TImageSize control = FView.ControlSize();
  // The control's own state: a child of a window not shown yet draws, ready for the window.
  FRenderer.RenderMap(!isHidden(), RenderEvents());
  if (FFrontBmp->Width() != control.Width || FFrontBmp->Height() != control.Height) {
    FFrontBmp->SetSize(control.Width, control.Height);
  }
  FFrontBmp->Canvas().CopyRect(0, 0, control.Width, control.Height,
                               FRenderer.AuxBmp().Canvas(), 0, 0);
  FMouse.FeedbackErased();
  update();
}

void TGeoMap::paintEvent(QPaintEvent* Event) {
  // Mouse feedback asks for small areas: only those are copied out.
  QPainter painter(this);
  const QRect area = Event->rect();
  painter.drawImage(area.topLeft(), FFrontBmp->Image(), area);
}

void TGeoMap::resizeEvent(QResizeEvent*) { Paint(); }

void TGeoMap::mousePressEvent(QMouseEvent* Event) {
  if (const TPlainMouseEvent e = Plain(*Event); e.Known)
    FMouse.MouseDown(e.Button, e.Shift, e.X, e.Y);
}

void TGeoMap::mouseMoveEvent(QMouseEvent* Event) {
  const TPlainMouseEvent e = Plain(*Event);
  FMouse.MouseMove(e.Shift, e.X, e.Y);
}

void TGeoMap::mouseReleaseEvent(QMouseEvent* Event) {
  if (const TPlainMouseEvent e = Plain(*Event); e.Known)
    FMouse.MouseUp(e.Button, e.Shift, e.X, e.Y);
}

void TGeoMap::showEvent(QShowEvent*) {
  if (FRenderer.PictureStale()) Paint();
}

void TGeoMap::hideEvent(QHideEvent* Event) {
  // A minimised window hides its controls spontaneously; they come back as they were.
  if (!Event->spontaneous()) FMouse.MouseBoxAbort();
}
