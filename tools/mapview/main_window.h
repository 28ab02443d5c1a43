// The viewer's window: a TGeoMap in the middle, the calibration and landmark docks, menus,
// toolbar and the status bar with the position under the cursor.
//
// Sources: main_window.cpp (construction, the mouse tools, closing), main_window_menus.cpp
// (actions and menus), main_window_files.cpp (opening and saving, recent files, unsaved
// changes), main_window_interchange.cpp (GIS formats), main_window_output.cpp (pictures and
// printing).
#pragma once

#include <QMainWindow>
#include <QString>
#include <optional>

#include "KVL_geomap_types.h"
#include "map_print.h"
#include "recent_files.h"
#include "view_navigation.h"

class CalibrationPanel;
class LandmarkPanel;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class TGeoMap;

class MapViewWindow : public QMainWindow {
  Q_OBJECT

 public:
  // What a left click on the map does.
  enum Tool {
    toolPan,
    toolZoomWindow,
    toolZoomDrag,
    toolCalibrate,
    toolAddLandmark,
    toolFindLandmark,
    toolRemoveLandmark
  };

  explicit MapViewWindow(QWidget* Parent = nullptr);
  ~MapViewWindow() override;

  TGeoMap& Map() { return *FMap; }
  CalibrationPanel& Calibration() { return *FCalibration; }
  LandmarkPanel& Landmarks() { return *FLandmarks; }
  QLabel& CursorLabel() { return *FCursorLabel; }
  ZoomHistoryCursor& History() { return FHistory; }

  void SetTool(Tool Value);
  Tool CurrentTool() const { return FTool; }

  // Opens a map image (JPEG or BMP, with the calibration of the same stem and ".xml" beside it
  // when there is one) or a calibration file that names its map. False, with a message box, when
  // it cannot. Asks first when the calibration has unsaved changes; the landmarks stay.
  bool OpenFile(const QString& Path);
  // Writes the calibration; false, with a message box, on failure.
  bool SaveCalibration(const QString& Path);
  // Replaces the landmarks; asks first when they have unsaved changes.
  bool LoadLandmarks(const QString& Path);
  bool SaveLandmarks(const QString& Path);
  bool CalibrationModified() const { return FCalibModified; }
  bool LandmarksModified() const { return FLandmarksModified; }

  // GIS interchange, the format chosen by the file's extension (KVL_geomap_interchange_formats.h):
  // calibrations as .points files or world files, landmarks as GPX or GeoJSON. False, with a
  // message box, on failure.
  bool ImportCalibration(const QString& Path);
  bool ExportCalibration(const QString& Path);
  bool ImportLandmarks(const QString& Path);
  bool ExportLandmarks(const QString& Path);

  // Pictures: the view as the screen shows it, or the whole map at magnification 1.
  bool ExportView(const QString& Path);
  bool ExportMap(const QString& Path);
  // The view's part of the map printed to a PDF file, sized as Request says; false, with a
  // message box, when nothing can be printed.
  bool PrintToPdf(const QString& Path, const PrintRequest& Request);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateDocks();
  void WireMapEvents();
  void UpdateRecentMenu();
  void UpdateTitle();
  void MapClicked(TPoint Control);
  void ShowLoadingProgress(TProgressStage Stage, int Percent);
  // The status bar's position for the point last under the cursor, after the view or the
  // calibration changed under it.
  void ShowCursorReadout();
  // Landmark tools need positions: they are offered only while the calibration gives them.
  void UpdateCoordinateTools();
  enum Changes { chCalibration = 1, chLandmarks = 2, chAll = 3 };
  // True when none of What is unsaved, or the user chose to save it or to drop it.
  bool MaybeKeepChanges(int What);
  void SetCalibrationModified(bool Value);
  void SetLandmarksModified(bool Value);

  // Menu commands that ask for a file first.
  void OpenDialog();
  void SaveCalibrationCommand();
  void SaveCalibrationAsDialog();
  void LoadCalibrationDialog();
  void LoadLandmarksDialog();
  void SaveLandmarksCommand();
  void SaveLandmarksDialog();
  void ImportCalibrationDialog();
  void ExportCalibrationDialog();
  void ImportLandmarksDialog();
  void ExportLandmarksDialog();
  void ExportViewDialog();
  void ExportMapDialog();
  void PrintDialog();
  void PrintToPdfDialog();
  void GraticuleSpacingDialog();
  void UTMGridSpacingDialog();
  void CopyMap();
  // The print's size and orientation, asked of the user; none when cancelled.
  std::optional<PrintRequest> AskPrintRequest();

  TGeoMap* FMap;
  CalibrationPanel* FCalibration;
  LandmarkPanel* FLandmarks;
  QLabel* FCursorLabel;
  QProgressBar* FProgress;
  QMenu* FRecentMenu = nullptr;
  QActionGroup* FToolGroup = nullptr;
  QActionGroup* FGraticuleGroup = nullptr;
  QAction* FAntiAlias = nullptr;
  std::optional<TPoint> FCursorAt;  // control pixels, where the mouse last moved over the map
  Tool FTool = toolPan;
  ZoomHistoryCursor FHistory;
  RecentFiles FRecent;
  QString FCalibrationPath;  // what Save writes: the file loaded or saved last, or beside the map
  QString FLandmarkPath;
  bool FCalibModified = false;
  bool FLandmarksModified = false;
  PrintRequest FPrintRequest;  // the choices of the last print
};
