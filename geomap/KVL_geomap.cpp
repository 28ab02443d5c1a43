// Lifecycle of the map control, Clear, the map image, and the way a picture reaches the screen.
#include "KVL_geomap.h"

#include <QMouseEvent>
#include <QPainter>

#include "TBitmap.h"

TGeoMap::TGeoMap(QWidget* AOwner)
    // The front buffer has the work bitmap's format, so that handing a picture over is a plain
    // copy of rows; the screen converts it when it is shown.
    : QWidget(AOwner), FFrontBmp(std::make_unique<TBitmap>(0, 0, pf15bit)) {
  resize(kDefaultWidth, kDefaultHeight);
  FCalib.OnChanged = [this] { Paint(); };
  FLandMarks.OnChanged = [this] { Paint(); };
  FLandMarks.SetSender(this);
  // The handler stays in the public member OnLandMarkAction, where applications assign it.
  FLandMarks.OnLandMarkAction = [this](TGeoMap* Sender, bool& Allowed, TLandMarkAction Action,
                                       const TLandMark& LandMarkData) {
    if (OnLandMarkAction) OnLandMarkAction(Sender, Allowed, Action, LandMarkData);
  };
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    const std::string text = name.toStdString();
    FImage.SetName(text);
    FCalib.SetName(text);
    FLandMarks.SetName(text);
    FOutput.SetName(text);
  });
}

TGeoMap::~TGeoMap() = default;

TMapViewport& TGeoMap::View() {
  FView.SetControlSize(TImageSize{width(), height()});
  return FView;
}

void TGeoMap::Clear() {
  ClearCalibData();
  FCalib.StoreCalibModel(cmUndefined);
  FCalib.SetMapFName("");
  FCalib.SetCaption("");
  FImage.Forget();
  Paint();
}

void TGeoMap::SetMapBitmap(const TBitmap& Picture) {
  FImage.Assign(Picture);
  FRenderer.InvalidateCache();
  FView.SetTopLeft(TPoint{0, 0});
  Paint();
}

void TGeoMap::Paint() {
  if (FSuppressPaint) return;
  const TImageSize control = View().ControlSize();
  FRenderer.RenderMap(isVisible(), RenderEvents());
  if (FFrontBmp->Width() != control.Width || FFrontBmp->Height() != control.Height) {
    FFrontBmp->SetSize(control.Width, control.Height);
  }
  FFrontBmp->Canvas().CopyRect(0, 0, control.Width, control.Height,
                               FRenderer.AuxBmp().Canvas(), 0, 0);
  update();
}

void TGeoMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, FFrontBmp->Image());
}

void TGeoMap::resizeEvent(QResizeEvent*) { Paint(); }

void TGeoMap::mousePressEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  const TPoint pixel = FView.ControlToMapImage(TPoint{at.x(), at.y()});
  FLastMClickPosX = pixel.X;
  FLastMClickPosY = pixel.Y;
  QWidget::mousePressEvent(Event);
}

void TGeoMap::DoZoomPan() {
  if (OnZoomPan) OnZoomPan(this);
}
