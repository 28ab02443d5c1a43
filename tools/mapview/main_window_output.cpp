// Pictures of the map and printing.
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <optional>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "TPrinter.h"
#include "main_window.h"
#include "save_dialog.h"
#include "ui_guard.h"

namespace {

constexpr double kDefaultScaleF = 4.0;  // map image pixels per millimetre: a pixel is 0.25 mm

bool WritePng(QWidget* Parent, const QImage& Image, const QString& Path) {
  if (Image.save(Path, "PNG")) return true;
  QMessageBox::critical(Parent, QObject::tr("Export"),
                        QObject::tr("Cannot write \"%1\".").arg(Path));
  return false;
}

// The scale, asked of the user; none when cancelled.
std::optional<double> AskScale(QWidget* Parent) {
  bool ok = false;
  const double value = QInputDialog::getDouble(Parent, QObject::tr("Print Scale"),
                                               QObject::tr("Map image pixels per millimetre:"),
                                               kDefaultScaleF, 0.01, 1000.0, 2, &ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

bool MapViewWindow::ExportView(const QString& Path) {
  return WritePng(this, FMap->FrontBuffer().Image(), Path);
}

bool MapViewWindow::ExportMap(const QString& Path) {
  if (FMap->MapImgWidth() <= 0) return WritePng(this, QImage(), Path);
  std::optional<TBitmap> picture;
  if (!Guarded(this, tr("Export"), [&] {
        picture.emplace(FMap->MapImgWidth(), FMap->MapImgHeight());
        FMap->CopyToBMP(*picture, TPoint{0, 0}, 1.0, 0, 0, FMap->MapImgWidth(),
                        FMap->MapImgHeight());
      })) {
    return false;
  }
  return WritePng(this, picture->Image(), Path);
}

bool MapViewWindow::PrintToPdf(const QString& Path, double ScaleF) {
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  device.setOutputFileName(Path);
  TPrinter job(device);
  FMap->SetPrinter(&job);
  const bool ok = Guarded(this, tr("Print"), [&] { FMap->PrintIt(ScaleF); });
  FMap->SetPrinter(nullptr);
  return ok;
}

void MapViewWindow::ExportViewDialog() {
  const QString path =
      AskSaveFileName(this, tr("Export View"), QString(), tr("PNG images (*.png)"), "png");
  if (!path.isEmpty()) ExportView(path);
}

void MapViewWindow::ExportMapDialog() {
  const QString path =
      AskSaveFileName(this, tr("Export Whole Map"), QString(), tr("PNG images (*.png)"), "png");
  if (!path.isEmpty()) ExportMap(path);
}

void MapViewWindow::PrintDialog() {
  QPrinter device(QPrinter::HighResolution);
  QPrintDialog dialog(&device, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::optional<double> scale = AskScale(this);
  if (!scale) return;
  TPrinter job(device);
  FMap->SetPrinter(&job);
  Guarded(this, tr("Print"), [&] { FMap->PrintIt(*scale); });
  FMap->SetPrinter(nullptr);
}

void MapViewWindow::PrintToPdfDialog() {
  const QString path =
      AskSaveFileName(this, tr("Print to PDF"), QString(), tr("PDF files (*.pdf)"), "pdf");
  if (path.isEmpty()) return;
  if (const std::optional<double> scale = AskScale(this)) PrintToPdf(path, *scale);
}

void MapViewWindow::CopyMap() {
  Guarded(this, tr("Copy"), [&] { FMap->CopyEntireMapToClipboard(); });
}
