#include "TPrinter.h"

#include <QPrinter>

#include "TBitmap.h"

namespace {
constexpr double kMillimetresPerInch = 25.4;
}

TPrinter::TPrinter(QPrinter& Device) : FDevice(Device) {}

TPrinter::~TPrinter() { EndDoc(); }

bool TPrinter::BeginDoc() {
  if (Printing()) return false;
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&FDevice)) return false;
  FPainter = std::move(painter);
  return true;
}

bool TPrinter::NewPage() { return Printing() && FDevice.newPage(); }

void TPrinter::EndDoc() {
  if (!Printing()) return;
  FPainter->end();
  FPainter.reset();
}

QRectF TPrinter::ToDevice(const TPaperRect& Rect) const {
  // The painter works in device dots; its origin is already where millimetres count from.
  const double dotsPerMM = FDevice.resolution() / kMillimetresPerInch;
  return QRectF(Rect.Left * dotsPerMM, Rect.Top * dotsPerMM, Rect.Width * dotsPerMM,
                Rect.Height * dotsPerMM);
}

void TPrinter::DrawBitmap(const TBitmap& Picture, const TPaperRect& Target,
                          const TPaperRect& Clip) {
  FPainter->save();
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  // A PDF would otherwise hold the picture as JPEG, which blurs lines, text and edges.
  FPainter->setRenderHint(QPainter::LosslessImageRendering, true);
  FPainter->setClipRect(ToDevice(Clip));
  FPainter->drawImage(ToDevice(Target), Picture.Image());
  FPainter->restore();
}
