// Opening and saving: maps, calibrations, landmarks; the recent files; unsaved changes.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "KVL_geomap.h"
#include "KVL_geomap_files_calibration.h"
#include "calibration_panel.h"
#include "main_window.h"
#include "save_dialog.h"
#include "ui_guard.h"

namespace {

const char* const kMapFilter =
    QT_TRANSLATE_NOOP("MapViewWindow",
                      "Maps and calibrations (*.jpg *.jpeg *.bmp *.xml);;"
                      "Map images (*.jpg *.jpeg *.bmp);;Calibrations (*.xml)");
const char* const kXmlFilter = QT_TRANSLATE_NOOP("MapViewWindow", "XML files (*.xml)");

// Calibration and landmark files written by the viewer hold one block; reading takes the first.
const std::string kAnyBlock;

QString CalibrationBeside(const QString& MapPath) {
  const QFileInfo info(MapPath);
  return info.dir().filePath(info.completeBaseName() + ".xml");
}

// The map's name as the calibration file CalibrationPath stores it: relative to the calibration's
// folder when the map lies in it or below (a map beside its calibration moves and is shared with
// it), absolute otherwise. A name that is no file (a picture pasted in) is kept as it is.
QString StoredMapName(const QString& MapPath, const QString& CalibrationPath) {
  const QFileInfo map(MapPath);
  if (MapPath.isEmpty() || !map.isFile()) return MapPath;
  const QString relative =
      QFileInfo(CalibrationPath).absoluteDir().relativeFilePath(map.absoluteFilePath());
  if (relative.startsWith("../") || QDir::isAbsolutePath(relative)) return map.absoluteFilePath();
  return relative;
}

QString ReadFailure(const TCalFileResult& Result) {
  QString reason = QString::fromStdString(Result.Message);
  if (reason.isEmpty()) reason = QObject::tr("no calibration block found");
  if (Result.Line > 0) reason += QObject::tr(" (line %1)").arg(Result.Line);
  return reason;
}

}  // namespace

bool MapViewWindow::OpenFile(const QString& Path) {
  if (!MaybeKeepChanges(chCalibration)) return false;
  const QString title = tr("Open");
  // Absolute from here on: a calibration saved later names its map relative to its own folder,
  // whatever the working directory is then.
  const QFileInfo info(QFileInfo(Path).absoluteFilePath());
  if (!info.isFile()) {
    QMessageBox::critical(this, title, tr("Cannot open \"%1\": there is no such file.").arg(Path));
    FRecent.Remove(Path);
    UpdateRecentMenu();
    return false;
  }
  const bool isCalibration = info.suffix().compare("xml", Qt::CaseInsensitive) == 0;
  const QString calibration =
      isCalibration ? info.absoluteFilePath() : CalibrationBeside(info.absoluteFilePath());
  const bool withCalibration = isCalibration || QFileInfo(calibration).isFile();
  // A calibration names its map relative to itself; a map opened directly is the map, whatever
  // the calibration beside it names.
  const QString calibDir = QFileInfo(calibration).absolutePath();
  FMap->OnMapImageRequest = [&](TGeoMap*, std::string& File) {
    if (!isCalibration) {
      File = info.absoluteFilePath().toStdString();
    } else if (QFileInfo(QString::fromStdString(File)).isRelative()) {
      File = QDir(calibDir).filePath(QString::fromStdString(File)).toStdString();
    }
  };
  TCalFileResult read;
  const bool ok = Guarded(this, title, [&] {
    FMap->Clear();
    if (withCalibration) read = FMap->LoadCalDataFromXML(calibration.toStdString(), kAnyBlock);
    if (!isCalibration && (!withCalibration || !read)) {
      FMap->SetMapImgFile(info.absoluteFilePath().toStdString());
    }
  });
  FMap->OnMapImageRequest = nullptr;
  FMap->ZoomFitPage();
  FMap->ClearZoomHistory();
  FHistory.Reset();
  FCalibration->Refresh();
  SetCalibrationModified(false);
  UpdateTitle();
  if (!ok) return false;
  if (withCalibration && !read) {
    QMessageBox::warning(
        this, title,
        tr("Cannot read the calibration \"%1\": %2.").arg(calibration, ReadFailure(read)));
    if (isCalibration) return false;
  }
  if (FMap->MapImgWidth() <= 0) {
    QMessageBox::critical(this, title,
                          tr("\"%1\" has no map image that could be loaded.").arg(Path));
    return false;
  }
  FCalibrationPath =
      withCalibration && read ? calibration : CalibrationBeside(info.absoluteFilePath());
  FRecent.Add(info.absoluteFilePath());
  UpdateRecentMenu();
  return true;
}

bool MapViewWindow::SaveCalibration(const QString& Path) {
  // Written by the calibration itself: the control would store the map's name as it was opened.
  const QString mapName =
      StoredMapName(QString::fromStdString(FMap->MapImgFile()), QFileInfo(Path).absoluteFilePath());
  if (!Guarded(this, tr("Save Calibration"), [&] {
        ::SaveCalDataAsXML(FMap->Calibration(), Path.toStdString(), kAnyBlock,
                           mapName.toStdString());
      })) {
    return false;
  }
  FCalibrationPath = Path;
  SetCalibrationModified(false);
  return true;
}

bool MapViewWindow::LoadLandmarks(const QString& Path) {
  if (!MaybeKeepChanges(chLandmarks)) return false;
  TLandMarkReadResult read;
  if (!Guarded(this, tr("Load Landmarks"),
               [&] { read = FMap->LoadLandMarks(Path.toStdString(), kAnyBlock); })) {
    return false;
  }
  if (read.Status != lrOk) {
    QMessageBox::warning(this, tr("Load Landmarks"),
                         tr("Cannot read the landmarks \"%1\": %2%3.")
                             .arg(Path, QString::fromUtf8(read.Description()),
                                  read.Line > 0 ? tr(" (line %1)").arg(read.Line) : QString()));
    if (!read) return false;
  }
  FLandmarkPath = Path;
  SetLandmarksModified(false);
  return true;
}

bool MapViewWindow::SaveLandmarks(const QString& Path) {
  if (!Guarded(this, tr("Save Landmarks"),
               [&] { FMap->SaveLandmarks(Path.toStdString(), kAnyBlock); })) {
    return false;
  }
  FLandmarkPath = Path;
  SetLandmarksModified(false);
  return true;
}

bool MapViewWindow::MaybeKeepChanges(int What) {
  const bool calibration = (What & chCalibration) != 0 && FCalibModified;
  const bool landmarks = (What & chLandmarks) != 0 && FLandmarksModified;
  if (!calibration && !landmarks) return true;
  QStringList what;
  if (calibration) what << tr("the calibration");
  if (landmarks) what << tr("the landmarks");
  const auto answer = QMessageBox::question(
      this, tr("Unsaved changes"), tr("Save the changes to %1?").arg(what.join(tr(" and "))),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Discard) {
    if (calibration) SetCalibrationModified(false);
    if (landmarks) SetLandmarksModified(false);
    return true;
  }
  // Saving can be cancelled in its file dialog or fail: then nothing is dropped.
  if (calibration) {
    SaveCalibrationCommand();
    if (FCalibModified) return false;
  }
  if (landmarks) {
    SaveLandmarksCommand();
    if (FLandmarksModified) return false;
  }
  return true;
}

void MapViewWindow::OpenDialog() {
  const QString path =
      QFileDialog::getOpenFileName(this, tr("Open Map"), QString(), tr(kMapFilter));
  if (!path.isEmpty()) OpenFile(path);
}

void MapViewWindow::LoadCalibrationDialog() {
  const QString path =
      QFileDialog::getOpenFileName(this, tr("Load Calibration"), QString(), tr(kXmlFilter));
  if (!path.isEmpty()) OpenFile(path);
}

void MapViewWindow::SaveCalibrationCommand() {
  if (FCalibrationPath.isEmpty()) {
    SaveCalibrationAsDialog();
  } else {
    SaveCalibration(FCalibrationPath);
  }
}

void MapViewWindow::SaveCalibrationAsDialog() {
  const QString path =
      AskSaveFileName(this, tr("Save Calibration"), FCalibrationPath, tr(kXmlFilter), "xml");
  if (!path.isEmpty()) SaveCalibration(path);
}

void MapViewWindow::LoadLandmarksDialog() {
  const QString path =
      QFileDialog::getOpenFileName(this, tr("Load Landmarks"), FLandmarkPath, tr(kXmlFilter));
  if (!path.isEmpty()) LoadLandmarks(path);
}

void MapViewWindow::SaveLandmarksCommand() {
  if (FLandmarkPath.isEmpty()) {
    SaveLandmarksDialog();
  } else {
    SaveLandmarks(FLandmarkPath);
  }
}

void MapViewWindow::SaveLandmarksDialog() {
  const QString path =
      AskSaveFileName(this, tr("Save Landmarks"), FLandmarkPath, tr(kXmlFilter), "xml");
  if (!path.isEmpty()) SaveLandmarks(path);
}
