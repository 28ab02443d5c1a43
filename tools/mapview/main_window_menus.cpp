// The window's actions, menus and toolbar. Shortcuts follow the desktop's standard keys.
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QToolBar>

#include "KVL_geomap.h"
#include "main_window.h"

namespace {

struct GraticuleChoice {
  const char* Text;
  TShowGrat Value;
};

const GraticuleChoice kGraticuleChoices[] = {
    {QT_TRANSLATE_NOOP("MapViewWindow", "&None"), sgNone},
    {QT_TRANSLATE_NOOP("MapViewWindow", "Calibration &marks"), sgPoints},
    {QT_TRANSLATE_NOOP("MapViewWindow", "&Graticule lines"), sgLines},
    {QT_TRANSLATE_NOOP("MapViewWindow", "Marks &and graticule"), sgPointsAndLines},
    {QT_TRANSLATE_NOOP("MapViewWindow", "&UTM grid"), sgUTMGrid},
    {QT_TRANSLATE_NOOP("MapViewWindow", "Marks and UT&M grid"), sgPointsAndUTMGrid},
};

struct ToolChoice {
  const char* Text;
  const char* Shortcut;
};

// In the order of MapViewWindow::Tool.
const ToolChoice kToolChoices[] = {
    {QT_TRANSLATE_NOOP("MapViewWindow", "&Pan"), "P"},
    {QT_TRANSLATE_NOOP("MapViewWindow", "Zoom &window"), "W"},
    {QT_TRANSLATE_NOOP("MapViewWindow", "Zoom &drag"), "D"},
    {QT_TRANSLATE_NOOP("MapViewWindow", "&Calibration point"), "C"},
    {QT_TRANSLATE_NOOP("MapViewWindow", "&Add landmark"), "L"},
    {QT_TRANSLATE_NOOP("MapViewWindow", "&Find landmark"), "F"},
    {QT_TRANSLATE_NOOP("MapViewWindow", "&Remove landmark"), "R"},
};

constexpr double kZoomStep = 1.25;

}  // namespace

void MapViewWindow::CreateActions() {
  FToolGroup = new QActionGroup(this);
  for (int i = 0; i < static_cast<int>(std::size(kToolChoices)); ++i) {
    QAction* action = FToolGroup->addAction(tr(kToolChoices[i].Text));
    action->setCheckable(true);
    action->setShortcut(QKeySequence(kToolChoices[i].Shortcut));
    connect(action, &QAction::triggered, this, [this, i] { SetTool(static_cast<Tool>(i)); });
  }
  FGraticuleGroup = new QActionGroup(this);
  for (const GraticuleChoice& choice : kGraticuleChoices) {
    QAction* action = FGraticuleGroup->addAction(tr(choice.Text));
    action->setCheckable(true);
    action->setChecked(FMap->ShowGraticule() == choice.Value);
    const TShowGrat value = choice.Value;
    connect(action, &QAction::triggered, this, [this, value] { FMap->SetShowGraticule(value); });
  }
  FAntiAlias = new QAction(tr("&Anti-aliasing"), this);
  FAntiAlias->setCheckable(true);
  FAntiAlias->setChecked(FMap->AntiAlias());
  connect(FAntiAlias, &QAction::toggled, this, [this](bool On) { FMap->SetAntiAlias(On); });
}

void MapViewWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&Open..."), QKeySequence::Open, this, &MapViewWindow::OpenDialog);
  FRecentMenu = file->addMenu(tr("Open &Recent"));
  UpdateRecentMenu();
  file->addSeparator();
  file->addAction(tr("&Load Calibration..."), this, &MapViewWindow::LoadCalibrationDialog);
  file->addAction(tr("&Save Calibration"), QKeySequence::Save, this,
                  &MapViewWindow::SaveCalibrationCommand);
  file->addAction(tr("Save Calibration &As..."), QKeySequence::SaveAs, this,
                  &MapViewWindow::SaveCalibrationAsDialog);
  file->addSeparator();
  file->addAction(tr("Load &Landmarks..."), this, &MapViewWindow::LoadLandmarksDialog);
  file->addAction(tr("Save Land&marks"), this, &MapViewWindow::SaveLandmarksCommand);
  file->addAction(tr("Save Landmar&ks As..."), this, &MapViewWindow::SaveLandmarksDialog);
  file->addSeparator();
  QMenu* gis = file->addMenu(tr("&GIS Interchange"));
  gis->addAction(tr("Import Calibration (.points, World File, .map, KMZ)..."), this,
                 &MapViewWindow::ImportCalibrationDialog);
  gis->addAction(tr("Export Calibration (.points, World File, .map, KMZ)..."), this,
                 &MapViewWindow::ExportCalibrationDialog);
  gis->addAction(tr("Import Landmarks (GPX, GeoJSON)..."), this,
                 &MapViewWindow::ImportLandmarksDialog);
  gis->addAction(tr("Export Landmarks (GPX, GeoJSON)..."), this,
                 &MapViewWindow::ExportLandmarksDialog);
  file->addSeparator();
  file->addAction(tr("&Export View as PNG..."), this, &MapViewWindow::ExportViewDialog);
  file->addAction(tr("Export &Whole Map as PNG..."), this, &MapViewWindow::ExportMapDialog);
  file->addAction(tr("&Print..."), QKeySequence::Print, this, &MapViewWindow::PrintDialog);
  file->addAction(tr("Print to P&DF..."), this, &MapViewWindow::PrintToPdfDialog);
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->addAction(tr("&Copy Whole Map"), QKeySequence::Copy, this, &MapViewWindow::CopyMap);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  // Each view command leaves the status bar telling what is under the cursor now.
  auto viewCommand = [this](auto Move) {
    return [this, Move] {
      Move();
      ShowCursorReadout();
    };
  };
  auto zoomBy = [this](double Factor) {
    ZoomAbout(*FMap, TPoint{FMap->width() / 2, FMap->height() / 2}, Factor);
    FHistory.Reset();
  };
  view->addAction(tr("Zoom &In"), QKeySequence::ZoomIn, this,
                  viewCommand([zoomBy] { zoomBy(kZoomStep); }));
  view->addAction(tr("Zoom &Out"), QKeySequence::ZoomOut, this,
                  viewCommand([zoomBy] { zoomBy(1.0 / kZoomStep); }));
  view->addAction(tr("Zoom to &Fit"), QKeySequence(Qt::CTRL | Qt::Key_0), this, viewCommand([this] {
                    FMap->ZoomFitPage();
                    FMap->PushZoomHistory();
                    FHistory.Reset();
                  }));
  view->addAction(tr("&Back"), QKeySequence::Back, this,
                  viewCommand([this] { FHistory.Back(*FMap); }));
  view->addAction(tr("&Forward"), QKeySequence::Forward, this,
                  viewCommand([this] { FHistory.Forward(*FMap); }));
  view->addSeparator();
  QMenu* overlay = view->addMenu(tr("&Graticule"));
  overlay->addActions(FGraticuleGroup->actions());
  view->addAction(tr("Graticule &Spacing..."), this, &MapViewWindow::GraticuleSpacingDialog);
  view->addAction(tr("UTM Grid S&pacing..."), this, &MapViewWindow::UTMGridSpacingDialog);
  view->addAction(FAntiAlias);

  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  tools->addActions(FToolGroup->actions());

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("About &Qt"), qApp, &QApplication::aboutQt);

  QToolBar* bar = addToolBar(tr("Tools"));
  bar->setObjectName("toolsBar");
  bar->addActions(FToolGroup->actions());
}

void MapViewWindow::UpdateRecentMenu() {
  FRecentMenu->clear();
  const QStringList entries = FRecent.Entries();
  for (const QString& path : entries) {
    FRecentMenu->addAction(QFileInfo(path).fileName(), this, [this, path] { OpenFile(path); })
        ->setToolTip(path);
  }
  FRecentMenu->setEnabled(!entries.isEmpty());
}

void MapViewWindow::GraticuleSpacingDialog() {
  bool ok = false;
  const double value = QInputDialog::getDouble(
      this, tr("Graticule Spacing"), tr("Degrees between graticule lines (0 = automatic):"),
      FMap->GratLineDist(), 0.0, 90.0, 4, &ok);
  if (ok) FMap->SetGratLineDist(value);
}

void MapViewWindow::UTMGridSpacingDialog() {
  bool ok = false;
  const int value = QInputDialog::getInt(this, tr("UTM Grid Spacing"),
                                         tr("Metres between grid lines (0 = automatic):"),
                                         FMap->UTMGridDist(), 0, 1000000, 100, &ok);
  if (ok) FMap->SetUTMGridDist(value);
}
