#include "map_print.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "KVL_geomap.h"
#include "TBitmap.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMmPerMetre = 1000.0;
// The printed picture's longer side at most, pixels: about 600 dpi across an A3 page; printers
// smooth the rest.
constexpr int32_t kMaxPrintPixels = 7000;

// The map image pixels that the view shows, within the image.
QRect VisibleRegion(const TGeoMap& Map) {
  const double mag = Map.Magnification();
  const TPoint topLeft = Map.TopLeft();
  const int left = std::max(topLeft.X, 0);
  const int top = std::max(topLeft.Y, 0);
  const int right = std::min<int>(Map.MapImgWidth(),
                                  static_cast<int>(std::ceil(topLeft.X + Map.width() / mag)));
  const int bottom = std::min<int>(Map.MapImgHeight(),
                                   static_cast<int>(std::ceil(topLeft.Y + Map.height() / mag)));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Region reduced about its centre to at most Pixels.
QRect WithinPixels(const QRect& Region, double WidthPixels, double HeightPixels) {
  const int w = std::min(Region.width(), static_cast<int>(std::floor(WidthPixels)));
  const int h = std::min(Region.height(), static_cast<int>(std::floor(HeightPixels)));
  return QRect(Region.left() + (Region.width() - w) / 2, Region.top() + (Region.height() - h) / 2,
               w, h);
}

}  // namespace

std::optional<double> MapResolution(const TGeoMap& Map) {
  const double resolution = Map.CalibData().Resolution;
  if (!(resolution > 0.0) || !std::isfinite(resolution)) return std::nullopt;
  return resolution;
}

std::optional<PrintPlan> PlanPrint(const TGeoMap& Map, const PrintRequest& Request,
                                   QSizeF PageMm) {
  if (Map.MapImgWidth() <= 0 || Map.MapImgHeight() <= 0 || PageMm.isEmpty()) return std::nullopt;
  PrintPlan plan;
  plan.Region = VisibleRegion(Map);
  if (plan.Region.isEmpty()) return std::nullopt;
  switch (Request.Sizing) {
    case PrintRequest::szFitPage:
      plan.MmPerPixel = std::min(PageMm.width() / plan.Region.width(),
                                 PageMm.height() / plan.Region.height());
      return plan;
    case PrintRequest::szMapScale: {
      const std::optional<double> resolution = MapResolution(Map);
      if (!resolution || !(Request.MapScale > 0.0)) return std::nullopt;
      plan.MmPerPixel = *resolution * kMmPerMetre / Request.MapScale;
      break;
    }
    case PrintRequest::szPixelsPerMm:
      if (!(Request.PixelsPerMm > 0.0)) return std::nullopt;
      plan.MmPerPixel = 1.0 / Request.PixelsPerMm;
      break;
  }
  plan.Region = WithinPixels(plan.Region, PageMm.width() / plan.MmPerPixel,
                             PageMm.height() / plan.MmPerPixel);
  if (plan.Region.isEmpty()) return std::nullopt;
  return plan;
}

void PreparePrinter(QPrinter& Printer, const PrintRequest& Request) {
  Printer.setPageOrientation(Request.Orientation);
  Printer.setPageMargins(
      QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm),
      QPageLayout::Millimeter);
}

bool PrintMapView(TGeoMap& Map, QPrinter& Printer, const PrintRequest& Request) {
  const std::optional<PrintPlan> plan =
      PlanPrint(Map, Request, Printer.pageRect(QPrinter::Millimeter).size());
  if (!plan) return false;
  const double dotsPerMm = Printer.resolution() / kMmPerInch;
  const QSizeF sizeMm = plan->SizeMm();
  // The picture at the printer's resolution, or less for a large print.
  const double longer = std::max(plan->Region.width(), plan->Region.height());
  const double mag = std::min({plan->MmPerPixel * dotsPerMm, kMaxPrintPixels / longer,
                               TGeoMap::kMaxMagnification});
  const auto pixels = [mag](int Side) {
    return std::max(1, static_cast<int>(std::lround(Side * mag)));
  };
  TBitmap picture(pixels(plan->Region.width()), pixels(plan->Region.height()));
  Map.CopyToBMP(picture, TPoint{plan->Region.left(), plan->Region.top()}, mag, 0, 0,
                picture.Width(), picture.Height());
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0.0, 0.0, sizeMm.width() * dotsPerMm, sizeMm.height() * dotsPerMm),
                    picture.Image());
  painter.end();
  return true;
}
