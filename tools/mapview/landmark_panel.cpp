#include "landmark_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "KVL_geomap.h"
#include "cursor_readout.h"
#include "ui_guard.h"

namespace {

constexpr int32_t kAnyClass = -1;
constexpr int32_t kCaptionSize = 9;           // points
constexpr TColor kCaptionColor = 0x00000080;  // dark red, 0x00BBGGRR
constexpr int kShownDecimals = 6;

}  // namespace

LandmarkPanel::LandmarkPanel(TGeoMap& Map, QWidget* Parent) : QWidget(Parent), FMap(Map) {
  FSymbol = new QComboBox;
  FSymbol->setObjectName("landmarkSymbol");
  // In the order of TLandMarkElement; a user-defined symbol needs the application's drawing.
  FSymbol->addItems({tr("Cross"), tr("Square"), tr("Triangle"), tr("Circle"), tr("Arrow from"),
                     tr("Arrow to"), tr("Cross in box"), tr("Spade")});
  FCaption = new QLineEdit;
  FCaption->setObjectName("landmarkCaption");
  FCaption->setMaxLength(TLMText::Capacity());
  FFound = new QLabel;
  FFound->setObjectName("landmarkFound");
  FFound->setWordWrap(true);
  auto* form = new QFormLayout(this);
  form->addRow(tr("Symbol:"), FSymbol);
  form->addRow(tr("Caption:"), FCaption);
  form->addRow(tr("Nearest:"), FFound);
}

bool LandmarkPanel::Position(TPoint Pixel, double& Lat, double& Long, const QString& Title) {
  // A model with too few points still converts, to meaningless positions.
  const QString shortfall = CalibrationShortfall(FMap);
  if (!shortfall.isEmpty()) {
    QMessageBox::warning(this, Title, tr("Landmarks need a calibrated map (%1).").arg(shortfall));
    return false;
  }
  bool latValid = false;
  bool longValid = false;
  Lat = FMap.CalcLatitude(Pixel, latValid);
  Long = FMap.CalcLongitude(Pixel, longValid);
  if (latValid && longValid) return true;
  QMessageBox::warning(this, Title,
                       tr("Landmarks need a calibrated map: this point has no "
                          "geographic position."));
  return false;
}

bool LandmarkPanel::AddAt(TPoint Pixel) {
  const QString title = tr("Add landmark");
  double lat = 0.0;
  double lon = 0.0;
  if (!Position(Pixel, lat, lon, title)) return false;
  // The caption form takes its symbol from the default landmark.
  TLandMark symbol = FMap.LandMarkDefault();
  symbol.SymbolProps.Kind = static_cast<TLandMarkElement>(FSymbol->currentIndex());
  const bool ok = Guarded(this, title, [&] {
    FMap.SetLandMarkDefault(symbol);
    FMap.AddLandMark(lat, lon, 0.0, FCaption->text().toStdString(), kCaptionSize, kCaptionColor);
  });
  if (ok) emit LandmarksChanged();
  return ok;
}

bool LandmarkPanel::FindNearest(TPoint Pixel) {
  double lat = 0.0;
  double lon = 0.0;
  if (!Position(Pixel, lat, lon, tr("Find landmark"))) return false;
  const int32_t index = FMap.FindLandMark(lat, lon, kAnyClass);
  if (index <= 0) {
    FFound->setText(tr("none"));
    return false;
  }
  FMap.SetHighLightLandMark(index);
  const TLandMark& found = FMap.LandMark(index);
  FFound->setText(tr("%1 at %2, %3")
                      .arg(QString::fromStdString(found.Caption.Text.ToString()))
                      .arg(found.Latitude, 0, 'f', kShownDecimals)
                      .arg(found.Longitude, 0, 'f', kShownDecimals));
  FMap.Paint();
  return true;
}

bool LandmarkPanel::RemoveNearest(TPoint Pixel) {
  double lat = 0.0;
  double lon = 0.0;
  const QString title = tr("Remove landmark");
  if (!Position(Pixel, lat, lon, title)) return false;
  int32_t removed = 0;
  Guarded(this, title, [&] { removed = FMap.RemoveLandMark(lat, lon, kAnyClass); });
  if (removed > 0) emit LandmarksChanged();
  return removed > 0;
}
