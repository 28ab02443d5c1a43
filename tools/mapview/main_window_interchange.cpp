// Calibrations and landmarks in the formats GIS programs read, chosen by the file's extension.
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <utility>

#include "KVL_geomap.h"
#include "KVL_geomap_interchange_geojson.h"
#include "KVL_geomap_interchange_gpx.h"
#include "KVL_geomap_interchange_points.h"
#include "KVL_geomap_interchange_worldfile.h"
#include "calibration_panel.h"
#include "main_window.h"
#include "ui_guard.h"

namespace {

const char* const kCalibrationFilter = QT_TRANSLATE_NOOP(
    "MapViewWindow", "Calibration points (*.points);;World files (*.jgw *.bpw *.wld)");
const char* const kLandmarkFilter =
    QT_TRANSLATE_NOOP("MapViewWindow", "GPX (*.gpx);;GeoJSON (*.geojson *.json)");

enum class Format { Points, WorldFile, Gpx, GeoJson, Unknown };

Format FormatOf(const QString& Path) {
  const QString suffix = QFileInfo(Path).suffix().toLower();
  if (suffix == "points") return Format::Points;
  if (suffix == "jgw" || suffix == "bpw" || suffix == "wld") return Format::WorldFile;
  if (suffix == "gpx") return Format::Gpx;
  if (suffix == "geojson" || suffix == "json") return Format::GeoJson;
  return Format::Unknown;
}

// A result as a message box; true for success.
bool Report(QWidget* Parent, const QString& Title, const QString& Path,
            const TInterchangeResult& Result) {
  if (Result) return true;
  QMessageBox::critical(
      Parent, Title, QObject::tr("\"%1\": %2").arg(Path, QString::fromStdString(Result.Message)));
  return false;
}

bool Unsupported(QWidget* Parent, const QString& Title, const QString& Path) {
  QMessageBox::critical(Parent, Title,
                        QObject::tr("\"%1\": the extension names no format for this.").arg(Path));
  return false;
}

// The model an imported calibration gets: the current one where the format allows it.
TCalibModel ImportModel(TCalibModel Current, Format Kind) {
  if (Current == cmUTM) return cmUTM;
  if (Kind == Format::Points && Current >= cmBiquadraticPn && Current <= cmEquiRect) return Current;
  return cmEquiRect;
}

}  // namespace

bool MapViewWindow::ImportCalibration(const QString& Path) {
  const QString title = tr("Import Calibration");
  const Format kind = FormatOf(Path);
  if (kind != Format::Points && kind != Format::WorldFile) return Unsupported(this, title, Path);
  std::string text;
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    if (!LoadInterchangeText(Path.toStdString(), text)) {
      result = InterchangeFailure(0, "cannot read the file");
      return;
    }
    const TCalibModel model = ImportModel(FMap->CalibModel(), kind);
    if (kind == Format::Points) {
      result = ReadPointsFile(text, model, FMap->Calibration());
    } else {
      TWorldFile world;
      result = ParseWorldFile(text, world);
      if (result) {
        result =
            CalibrationFromWorldFile(world, TImageSize{FMap->MapImgWidth(), FMap->MapImgHeight()},
                                     model, FMap->Calibration());
      }
    }
  });
  FMap->Paint();
  FCalibration->Refresh();
  if (!ran || !Report(this, title, Path, result)) return false;
  SetCalibrationModified(true);
  return true;
}

bool MapViewWindow::ExportCalibration(const QString& Path) {
  const QString title = tr("Export Calibration");
  const Format kind = FormatOf(Path);
  if (kind != Format::Points && kind != Format::WorldFile) return Unsupported(this, title, Path);
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    std::string text;
    if (kind == Format::Points) {
      result = FormatPointsFile(FMap->Calibration(), text);
    } else {
      TWorldFile world;
      result = WorldFileFromCalibration(FMap->Calibration(), world);
      if (result) text = FormatWorldFile(world);
    }
    if (result) SaveInterchangeText(Path.toStdString(), text);
  });
  return ran && Report(this, title, Path, result);
}

bool MapViewWindow::ImportLandmarks(const QString& Path) {
  const QString title = tr("Import Landmarks");
  const Format kind = FormatOf(Path);
  if (kind != Format::Gpx && kind != Format::GeoJson) return Unsupported(this, title, Path);
  if (!MaybeKeepChanges(chLandmarks)) return false;
  std::string text;
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    if (!LoadInterchangeText(Path.toStdString(), text)) {
      result = InterchangeFailure(0, "cannot read the file");
    } else if (kind == Format::Gpx) {
      result = ReadGpx(text, FMap->LandMarks());
    } else {
      result = ReadGeoJson(text, FMap->LandMarks());
    }
  });
  FMap->Paint();
  if (!ran || !Report(this, title, Path, result)) return false;
  SetLandmarksModified(true);
  return true;
}

bool MapViewWindow::ExportLandmarks(const QString& Path) {
  const QString title = tr("Export Landmarks");
  const Format kind = FormatOf(Path);
  if (kind != Format::Gpx && kind != Format::GeoJson) return Unsupported(this, title, Path);
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    std::string text;
    const TLandMarkStore& store = std::as_const(*FMap).LandMarks();
    result = kind == Format::Gpx ? FormatGpx(store, text) : FormatGeoJson(store, text);
    if (result) SaveInterchangeText(Path.toStdString(), text);
  });
  return ran && Report(this, title, Path, result);
}

void MapViewWindow::ImportCalibrationDialog() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Import Calibration"), QString(),
                                                    tr(kCalibrationFilter));
  if (!path.isEmpty()) ImportCalibration(path);
}

void MapViewWindow::ExportCalibrationDialog() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Export Calibration"), QString(),
                                                    tr(kCalibrationFilter));
  if (!path.isEmpty()) ExportCalibration(path);
}

void MapViewWindow::ImportLandmarksDialog() {
  const QString path =
      QFileDialog::getOpenFileName(this, tr("Import Landmarks"), QString(), tr(kLandmarkFilter));
  if (!path.isEmpty()) ImportLandmarks(path);
}

void MapViewWindow::ExportLandmarksDialog() {
  const QString path =
      QFileDialog::getSaveFileName(this, tr("Export Landmarks"), QString(), tr(kLandmarkFilter));
  if (!path.isEmpty()) ExportLandmarks(path);
}
