#include "main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "KVL_geomap.h"
#include "calibration_panel.h"
#include "cursor_readout.h"
#include "landmark_panel.h"
#include "map_overlay.h"

namespace {
constexpr int kDockWidth = 400;  // the residual table's columns side by side
// Scanned sheets at 400-600 dpi reach 100 to 500 megapixels; the control still refuses what the
// computer's memory cannot hold.
constexpr int64_t kViewerMaxMapPixels = 500'000'000;
}  // namespace

MapViewWindow::MapViewWindow(QWidget* Parent) : QMainWindow(Parent) {
  FMap = new TGeoMap;
  FMap->setObjectName("map");
  FMap->SetMaxMapPixels(kViewerMaxMapPixels);
  FMap->setMouseTracking(true);  // the status bar follows the cursor without a button held
  FMap->SetEmptyMsg(tr("Open a map with File > Open (Ctrl+O)").toStdString());
  // The calibration marks show where the points were clicked: hiding them hides mistakes.
  FMap->SetShowGraticule(sgPoints);
  setCentralWidget(FMap);
  auto* wheel = new WheelZoom(*FMap, FHistory);
  connect(wheel, &WheelZoom::Zoomed, this, &MapViewWindow::ShowCursorReadout);

  FCursorLabel = new QLabel;
  FCursorLabel->setObjectName("cursorPosition");
  FProgress = new QProgressBar;
  FProgress->setObjectName("loadingProgress");
  FProgress->setRange(0, 100);
  FProgress->setMaximumWidth(200);
  FProgress->hide();
  statusBar()->addWidget(FCursorLabel, 1);
  statusBar()->addPermanentWidget(FProgress);

  CreateDocks();
  CreateActions();
  CreateMenus();
  WireMapEvents();
  SetTool(toolPan);
  UpdateCoordinateTools();
  UpdateTitle();
  resize(1000, 700);
}

MapViewWindow::~MapViewWindow() {
  // The control's events point into this window: none may run while the window is torn down.
  FMap->OnMouseDown = nullptr;
  FMap->OnMouseMove = nullptr;
  FMap->OnDataLoading = nullptr;
  FMap->OnZoomPan = nullptr;
  FMap->OnDataRendered = nullptr;
}

void MapViewWindow::CreateDocks() {
  FCalibration = new CalibrationPanel(*FMap);
  auto* calibDock = new QDockWidget(tr("Calibration"), this);
  calibDock->setObjectName("calibrationDock");
  calibDock->setWidget(FCalibration);
  calibDock->setMinimumWidth(kDockWidth);
  addDockWidget(Qt::RightDockWidgetArea, calibDock);
  connect(FCalibration, &CalibrationPanel::CalibrationChanged, this,
          [this] { SetCalibrationModified(true); });
  connect(FCalibration, &CalibrationPanel::Shown, this, [this] {
    UpdateCoordinateTools();
    ShowCursorReadout();
  });

  FLandmarks = new LandmarkPanel(*FMap);
  auto* landmarkDock = new QDockWidget(tr("Landmarks"), this);
  landmarkDock->setObjectName("landmarkDock");
  landmarkDock->setWidget(FLandmarks);
  addDockWidget(Qt::RightDockWidgetArea, landmarkDock);
  connect(FLandmarks, &LandmarkPanel::LandmarksChanged, this,
          [this] { SetLandmarksModified(true); });
}

void MapViewWindow::WireMapEvents() {
  FMap->OnMouseMove = [this](TGeoMap*, TShiftState, int32_t X, int32_t Y) {
    FCursorAt = TPoint{X, Y};
    ShowCursorReadout();
  };
  FMap->OnMouseDown = [this](TGeoMap*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button == mbLeft) MapClicked(TPoint{X, Y});
  };
  // A zoom or pan by the mouse stores a new view: it becomes the history's present. The control
  // stores no view after a zoom window, so Back would skip the view before it: store it here.
  FMap->OnZoomPan = [this](void*) {
    if (FMap->MouseAction() == maZoomWind) FMap->PushZoomHistory();
    FHistory.Reset();
    ShowCursorReadout();
  };
  FMap->OnDataRendered = [this](TGeoMap*, TCanvas& Canvas) {
    DrawCalibrationOverlay(*FMap, Canvas, FCalibration->Overlay());
  };
  FMap->OnDataLoading = [this](TGeoMap*, TProgressStage Stage, uint8_t Percent, bool,
                               const TRect&,
                               const std::string&) { ShowLoadingProgress(Stage, Percent); };
}

void MapViewWindow::ShowLoadingProgress(TProgressStage Stage, int Percent) {
  FProgress->setVisible(Stage != psEnding);
  FProgress->setValue(Percent);
  // The image loads inside this event: the bar shows only when it is repainted now.
  FProgress->repaint();
}

void MapViewWindow::ShowCursorReadout() {
  if (FCursorAt) FCursorLabel->setText(CursorReadout(*FMap, *FCursorAt));
}

void MapViewWindow::UpdateCoordinateTools() {
  const QString shortfall = CalibrationShortfall(*FMap);
  const QList<QAction*> actions = FToolGroup->actions();
  for (int tool = toolAddLandmark; tool <= toolRemoveLandmark && tool < actions.size(); ++tool) {
    actions[tool]->setEnabled(shortfall.isEmpty());
    actions[tool]->setToolTip(shortfall.isEmpty()
                                  ? actions[tool]->text().remove('&')
                                  : tr("Needs a calibrated map: %1").arg(shortfall));
  }
  if (!shortfall.isEmpty() && FTool >= toolAddLandmark) SetTool(toolPan);
}

void MapViewWindow::SetTool(Tool Value) {
  FTool = Value;
  switch (Value) {
    case toolPan:
      FMap->SetMouseAction(maPan);
      break;
    case toolZoomWindow:
      FMap->SetMouseAction(maZoomWind);
      break;
    case toolZoomDrag:
      FMap->SetMouseAction(maZoomDrag);
      break;
    default:
      FMap->SetMouseAction(maNone);
      break;
  }
  FMap->setCursor(Value >= toolCalibrate ? Qt::CrossCursor : Qt::ArrowCursor);
  if (FToolGroup != nullptr) {
    const QList<QAction*> actions = FToolGroup->actions();
    if (Value < actions.size()) actions[Value]->setChecked(true);
  }
}

void MapViewWindow::MapClicked(TPoint Control) {
  if (FMap->MapImgWidth() <= 0) return;
  const TPoint pixel = FMap->ControlToMapImage(Control);
  switch (FTool) {
    case toolCalibrate:
      FCalibration->SetPendingPixel(pixel);
      break;
    case toolAddLandmark:
      FLandmarks->AddAt(pixel);
      break;
    case toolFindLandmark:
      FLandmarks->FindNearest(pixel);
      break;
    case toolRemoveLandmark:
      FLandmarks->RemoveNearest(pixel);
      break;
    default:
      break;
  }
}

void MapViewWindow::SetCalibrationModified(bool Value) {
  FCalibModified = Value;
  UpdateTitle();
}

void MapViewWindow::SetLandmarksModified(bool Value) {
  FLandmarksModified = Value;
  UpdateTitle();
}

void MapViewWindow::UpdateTitle() {
  const QString map = QString::fromStdString(FMap->MapImgFile());
  setWindowTitle((map.isEmpty() ? tr("Map viewer") : QFileInfo(map).fileName()) + "[*] - " +
                 tr("Velmo"));
  setWindowModified(FCalibModified || FLandmarksModified);
}

void MapViewWindow::closeEvent(QCloseEvent* Event) {
  if (MaybeKeepChanges(chAll)) {
    Event->accept();
  } else {
    Event->ignore();
  }
}
