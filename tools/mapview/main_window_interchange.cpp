// Calibrations and landmarks in the formats GIS programs read, chosen by the file's extension.
#include <QFileDialog>
#include <QCoreApplication>
#include <QMessageBox>
#include <optional>
#include <utility>

#include "KVL_geomap.h"
#include "KVL_geomap_interchange_formats.h"
#include "KVL_geomap_interchange_kml.h"
#include "KVL_geomap_interchange_kmz.h"
#include "calibration_panel.h"
#include "main_window.h"
#include "ui_guard.h"

namespace {

// The file dialog filter of the formats that hold Content, one entry a format:
// "GPX (*.gpx);;GeoJSON (*.geojson *.json)".
QString DialogFilter(TInterchangeContent Content) {
  QStringList filters;
  for (const TInterchangeFormatInfo& info : kInterchangeFormats) {
    if (InterchangeContent(info.Format) != Content) continue;
    QStringList patterns;
    for (const TInterchangeExtension& known : kInterchangeExtensions) {
      if (known.Format == info.Format) patterns << "*." + QString::fromUtf8(known.Extension);
    }
    const QByteArray name(info.Name.data(), static_cast<qsizetype>(info.Name.size()));
    filters << QStringLiteral("%1 (%2)").arg(
                   QCoreApplication::translate("MapViewWindow", name.constData()),
                   patterns.join(' '));
  }
  return filters.join(QStringLiteral(";;"));
}

// The format of Path, when it is one that holds Content.
std::optional<TInterchangeFormat> FormatOf(const QString& Path, TInterchangeContent Content) {
  const std::optional<TInterchangeFormat> format = InterchangeFormatOf(Path.toStdString());
  if (!format || InterchangeContent(*format) != Content) return std::nullopt;
  return format;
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
TCalibModel ImportModel(TCalibModel Current, TInterchangeFormat Kind) {
  if (Current == cmUTM) return cmUTM;
  const bool pointModel = Current >= cmBiquadraticPn && Current <= cmEquiRect;
  if (Kind == TInterchangeFormat::Points && pointModel) return Current;
  return cmEquiRect;
}

}  // namespace

bool MapViewWindow::ImportCalibration(const QString& Path) {
  const QString title = tr("Import Calibration");
  const std::optional<TInterchangeFormat> kind = FormatOf(Path, TInterchangeContent::Calibration);
  if (!kind) return Unsupported(this, title, Path);
  std::string text;
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    if (*kind == TInterchangeFormat::Kmz) {
      // The overlay's corners are those of the image in the archive.
      TImageSize image;
      result = LoadKmz(Path.toStdString(), text, image);
      std::string name;
      if (result) result = ReadKml(text, image, FMap->Calibration(), name);
      return;
    }
    if (!LoadInterchangeText(Path.toStdString(), text)) {
      result = InterchangeFailure(0, "cannot read the file");
      return;
    }
    const TImageSize image{FMap->MapImgWidth(), FMap->MapImgHeight()};
    result = ReadInterchangeCalibration(*kind, text, image,
                                        ImportModel(FMap->CalibModel(), *kind), FMap->Calibration());
  });
  FMap->Paint();
  FCalibration->Refresh();
  if (!ran || !Report(this, title, Path, result)) return false;
  SetCalibrationModified(true);
  return true;
}

bool MapViewWindow::ExportCalibration(const QString& Path) {
  const QString title = tr("Export Calibration");
  const std::optional<TInterchangeFormat> kind = FormatOf(Path, TInterchangeContent::Calibration);
  if (!kind) return Unsupported(this, title, Path);
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    if (*kind == TInterchangeFormat::Kmz) {
      result = FMap->MapImgFile().empty()
                   ? InterchangeFailure(0, "no map image to put into the archive")
                   : SaveKmz(FMap->Calibration(), FMap->MapImgFile(), Path.toStdString());
      return;
    }
    std::string text;
    result = FormatInterchangeCalibration(*kind, FMap->Calibration(), text);
    if (result) SaveInterchangeText(Path.toStdString(), text);
  });
  if (ran && result && !result.Message.empty()) {
    QMessageBox::warning(this, title,
                         tr("\"%1\": %2").arg(Path, QString::fromStdString(result.Message)));
  }
  return ran && Report(this, title, Path, result);
}

bool MapViewWindow::ImportLandmarks(const QString& Path) {
  const QString title = tr("Import Landmarks");
  const std::optional<TInterchangeFormat> kind = FormatOf(Path, TInterchangeContent::Landmarks);
  if (!kind) return Unsupported(this, title, Path);
  if (!MaybeKeepChanges(chLandmarks)) return false;
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    result = LoadInterchangeLandmarks(*kind, Path.toStdString(), FMap->LandMarks());
  });
  FMap->Paint();
  if (!ran || !Report(this, title, Path, result)) return false;
  SetLandmarksModified(true);
  return true;
}

bool MapViewWindow::ExportLandmarks(const QString& Path) {
  const QString title = tr("Export Landmarks");
  const std::optional<TInterchangeFormat> kind = FormatOf(Path, TInterchangeContent::Landmarks);
  if (!kind) return Unsupported(this, title, Path);
  TInterchangeResult result;
  const bool ran = Guarded(this, title, [&] {
    const TLandMarkStore& store = std::as_const(*FMap).LandMarks();
    result = SaveInterchangeLandmarks(*kind, store, Path.toStdString());
  });
  if (ran && result && !result.Message.empty()) {
    QMessageBox::warning(this, title,
                         tr("\"%1\": %2").arg(Path, QString::fromStdString(result.Message)));
  }
  return ran && Report(this, title, Path, result);
}

void MapViewWindow::ImportCalibrationDialog() {
  const QString path = QFileDialog::getOpenFileName(
      this, tr("Import Calibration"), QString(), DialogFilter(TInterchangeContent::Calibration));
  if (!path.isEmpty()) ImportCalibration(path);
}

void MapViewWindow::ExportCalibrationDialog() {
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Export Calibration"), QString(), DialogFilter(TInterchangeContent::Calibration));
  if (!path.isEmpty()) ExportCalibration(path);
}

void MapViewWindow::ImportLandmarksDialog() {
  const QString path = QFileDialog::getOpenFileName(
      this, tr("Import Landmarks"), QString(), DialogFilter(TInterchangeContent::Landmarks));
  if (!path.isEmpty()) ImportLandmarks(path);
}

void MapViewWindow::ExportLandmarksDialog() {
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Export Landmarks"), QString(), DialogFilter(TInterchangeContent::Landmarks));
  if (!path.isEmpty()) ExportLandmarks(path);
}
