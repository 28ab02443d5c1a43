// A print job on a QPrinter that the application has set up (printer or PDF file, paper, margins):
// BeginDoc opens the job with a painter of its own, NewPage starts the next sheet, EndDoc ends the
// job and sends it. Positions and sizes on paper are millimetres from the painter's origin, which
// is the paper's top-left corner when the printer prints the full page (QPrinter::setFullPage)
// and the corner of the printable area otherwise.
#pragma once

#include <QPainter>
#include <memory>

class QPrinter;
class TBitmap;

// A rectangle on paper, millimetres.
struct TPaperRect {
  double Left = 0.0;
  double Top = 0.0;
  double Width = 0.0;
  double Height = 0.0;
};

class TPrinter {
 public:
  // Device must outlive the printer.
  explicit TPrinter(QPrinter& Device);
  // Ends an open job, so that what was printed is not lost.
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  QPrinter& Device() { return FDevice; }
  // True between BeginDoc and EndDoc.
  bool Printing() const { return FPainter != nullptr; }
  // Opens the job; false when it is open already or the device refuses (no such printer, a file
  // that cannot be written).
  bool BeginDoc();
  // Starts a new sheet of an open job; false when none is open or the device refuses.
  bool NewPage();
  // Ends an open job; nothing when none is open.
  void EndDoc();
  // The painter of the open job, for what the application prints around the map. Only while
  // Printing().
  QPainter& Painter() { return *FPainter; }

  // Draws Picture stretched over Target, showing only its part within Clip; pixels are taken as
  // they are (no smoothing, no lossy compression), so that a printed pixel keeps its edges. Only
  // while Printing().
  void DrawBitmap(const TBitmap& Picture, const TPaperRect& Target, const TPaperRect& Clip);

 private:
  QRectF ToDevice(const TPaperRect& Rect) const;

  QPrinter& FDevice;
  std::unique_ptr<QPainter> FPainter;
};
