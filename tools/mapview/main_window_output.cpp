// Pictures of the map and printing.
#include <QImage>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <optional>
#include <utility>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "main_window.h"
#include "print_options_dialog.h"
#include "save_dialog.h"
#include "ui_guard.h"

namespace {

bool WritePng(QWidget* Parent, const QImage& Image, const QString& Path) {
  if (Image.save(Path, "PNG")) return true;
  QMessageBox::critical(Parent, QObject::tr("Export"),
                        QObject::tr("Cannot write \"%1\".").arg(Path));
  return false;
}

// The viewer's marks (pending pixel, residual vectors) belong to the screen: pictures and prints
// drawn at other views leave them out.
class WithoutOverlay {
 public:
  explicit WithoutOverlay(TGeoMap& Map) : FMap(Map), FSaved(std::move(Map.OnDataRendered)) {
    FMap.OnDataRendered = nullptr;
  }
  ~WithoutOverlay() { FMap.OnDataRendered = std::move(FSaved); }
  WithoutOverlay(const WithoutOverlay&) = delete;
  WithoutOverlay& operator=(const WithoutOverlay&) = delete;

 private:
  TGeoMap& FMap;
  TRenderEvent FSaved;
};

}  // namespace

bool MapViewWindow::ExportView(const QString& Path) {
  return WritePng(this, FMap->FrontBuffer().Image(), Path);
}

bool MapViewWindow::ExportMap(const QString& Path) {
  if (FMap->MapImgWidth() <= 0) return WritePng(this, QImage(), Path);
  std::optional<TBitmap> picture;
  const WithoutOverlay clean(*FMap);
  if (!Guarded(this, tr("Export"), [&] {
        picture.emplace(FMap->MapImgWidth(), FMap->MapImgHeight());
        FMap->CopyToBMP(*picture, TPoint{0, 0}, 1.0, 0, 0, FMap->MapImgWidth(),
                        FMap->MapImgHeight());
      })) {
    return false;
  }
  return WritePng(this, picture->Image(), Path);
}

bool MapViewWindow::PrintToPdf(const QString& Path, const PrintRequest& Request) {
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  device.setOutputFileName(Path);
  PreparePrinter(device, Request);
  const WithoutOverlay clean(*FMap);
  bool printed = false;
  if (!Guarded(this, tr("Print"), [&] { printed = PrintMapView(*FMap, device, Request); })) {
    return false;
  }
  if (!printed) {
    QMessageBox::warning(this, tr("Print"),
                         tr("Nothing to print: open a map first, or choose a size the map "
                            "allows."));
  }
  return printed;
}

std::optional<PrintRequest> MapViewWindow::AskPrintRequest() {
  PrintOptionsDialog dialog(FPrintRequest, MapResolution(*FMap), this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  FPrintRequest = dialog.Request();
  return FPrintRequest;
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
  const std::optional<PrintRequest> request = AskPrintRequest();
  if (!request) return;
  QPrinter device(QPrinter::HighResolution);
  PreparePrinter(device, *request);
  // The preview shows the page as it will print and prints it from its own button.
  QPrintPreviewDialog preview(&device, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* Printer) {
    const WithoutOverlay clean(*FMap);
    Guarded(this, tr("Print"), [&] { PrintMapView(*FMap, *Printer, *request); });
  });
  preview.exec();
}

void MapViewWindow::PrintToPdfDialog() {
  const QString path =
      AskSaveFileName(this, tr("Print to PDF"), QString(), tr("PDF files (*.pdf)"), "pdf");
  if (path.isEmpty()) return;
  if (const std::optional<PrintRequest> request = AskPrintRequest()) PrintToPdf(path, *request);
}

void MapViewWindow::CopyMap() {
  const WithoutOverlay clean(*FMap);
  Guarded(this, tr("Copy"), [&] { FMap->CopyEntireMapToClipboard(); });
}
