// Printing the map as the view shows it, clipped to the map image (never the control's
// background beside it), at a size the user chooses: fitted to the page, at a map scale from the
// calibration's resolution, or at a number of map image pixels per millimetre.
#pragma once

#include <QPageLayout>
#include <QRect>
#include <QSizeF>
#include <optional>

class QPrinter;
class TGeoMap;

struct PrintRequest {
  enum Size { szFitPage, szMapScale, szPixelsPerMm };
  Size Sizing = szFitPage;
  double MapScale = 25000.0;  // the N of 1:N
  double PixelsPerMm = 4.0;   // map image pixels per millimetre of paper
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
};

struct PrintPlan {
  QRect Region;             // map image pixels printed
  double MmPerPixel = 0.0;  // millimetres of paper per map image pixel
  QSizeF SizeMm() const { return QSizeF(Region.width(), Region.height()) * MmPerPixel; }
};

// Millimetres of paper around the printed map.
inline constexpr double kPrintMarginMm = 10.0;

// Metres per map image pixel of the calibration, when it gives one.
std::optional<double> MapResolution(const TGeoMap& Map);

// What Request prints of Map's view on a printable area of PageMm millimetres: the view's part
// of the map image, reduced about its centre where a fixed size would run past the page. None
// without a map image, or for a map scale without a resolution.
std::optional<PrintPlan> PlanPrint(const TGeoMap& Map, const PrintRequest& Request, QSizeF PageMm);

// Sets the orientation and the margins that Request and the viewer want.
void PreparePrinter(QPrinter& Printer, const PrintRequest& Request);

// Prints one page onto Printer (begun and ended here); false when there is nothing to print or
// the printer cannot start. EKVLGeoMapError when the picture cannot be held.
bool PrintMapView(TGeoMap& Map, QPrinter& Printer, const PrintRequest& Request);
