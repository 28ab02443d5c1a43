#include "calibration_panel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <vector>

#include "KVL_geomap.h"
#include "coordinate_text.h"
#include "ui_guard.h"

namespace {

// The entry pages, one for each form of AddCalibPoint.
enum EntryPage { pgLatLong, pgUTM, pgLine };

EntryPage PageOf(TCalibModel Model) {
  if (Model == cmUTM) return pgUTM;
  if (Model == cmParabolicIp) return pgLine;
  return pgLatLong;
}

constexpr int kCoordDecimals = 6;
constexpr int kMetreDecimals = 1;
constexpr int kPixelDecimals = 2;
constexpr double kDefaultResidualScale = 10.0;  // a residual of 1 px is drawn 10 px long
constexpr double kMaxResidualScale = 1000.0;
constexpr int kComparedModels = 4;  // at most: biquadratic, conic, Miller, equirectangular

// The fit of Model among Fits, if the points allow it.
const TModelFit* FitOf(const std::vector<TModelFit>& Fits, TCalibModel Model) {
  for (const TModelFit& fit : Fits) {
    if (fit.Model == Model) return &fit;
  }
  return nullptr;
}

QString Pixels(double Value) { return QString::number(Value, 'f', kPixelDecimals); }

QLineEdit* NamedEdit(const char* Name, const QString& Placeholder) {
  auto* edit = new QLineEdit;
  edit->setObjectName(Name);
  edit->setPlaceholderText(Placeholder);
  return edit;
}

QTableWidgetItem* Cell(const QString& Text) {
  auto* item = new QTableWidgetItem(Text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

CalibrationPanel::CalibrationPanel(TGeoMap& Map, QWidget* Parent) : QWidget(Parent), FMap(Map) {
  FModel = new QComboBox;
  FModel->setObjectName("model");
  FModel->addItems({tr("Parabolic (graticule lines)"), tr("Biquadratic"), tr("Conic conformal"),
                    tr("Miller cylindrical"), tr("Equirectangular"), tr("UTM"), tr("Undefined")});
  FPixel = new QLabel(tr("Click a map point"));
  FPixel->setObjectName("pendingPixel");

  // Each page is one form of AddCalibPoint.
  FLatitude = NamedEdit("latitude", tr("e.g. 47.5 or 47 30 00 N"));
  FLongitude = NamedEdit("longitude", tr("e.g. 9.25 or 9 15 00 E"));
  auto* latLong = new QWidget;
  auto* latLongForm = new QFormLayout(latLong);
  latLongForm->addRow(tr("Latitude:"), FLatitude);
  latLongForm->addRow(tr("Longitude:"), FLongitude);

  FNorthing = NamedEdit("northing", tr("metres"));
  FEasting = NamedEdit("easting", tr("metres"));
  FZone = new QSpinBox;
  FZone->setObjectName("utmZone");
  FZone->setRange(1, kUTMZoneCount);
  FHemisphere = new QComboBox;
  FHemisphere->setObjectName("hemisphere");
  FHemisphere->addItems({tr("North"), tr("South")});
  auto* utm = new QWidget;
  auto* utmForm = new QFormLayout(utm);
  utmForm->addRow(tr("Northing:"), FNorthing);
  utmForm->addRow(tr("Easting:"), FEasting);
  utmForm->addRow(tr("Zone:"), FZone);
  utmForm->addRow(tr("Hemisphere:"), FHemisphere);

  FLineKind = new QComboBox;
  FLineKind->setObjectName("lineKind");
  FLineKind->addItems({tr("Meridian (longitude)"), tr("Parallel (latitude)")});
  FLineValue = NamedEdit("lineValue", tr("degrees"));
  auto* line = new QWidget;
  auto* lineForm = new QFormLayout(line);
  lineForm->addRow(tr("Line:"), FLineKind);
  lineForm->addRow(tr("Value:"), FLineValue);

  FEntry = new QStackedWidget;
  FEntry->addWidget(latLong);
  FEntry->addWidget(utm);
  FEntry->addWidget(line);

  FAdd = new QPushButton(tr("&Add point"));
  FAdd->setObjectName("addPoint");
  auto* remove = new QPushButton(tr("&Remove selected"));
  remove->setObjectName("removePoint");
  auto* restore = new QPushButton(tr("Restore &last removed"));
  restore->setObjectName("restorePoint");

  FTable = new QTableWidget(0, colCount);
  FTable->setObjectName("calibPoints");
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->verticalHeader()->setVisible(false);
  FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FRms = new QLabel;
  FRms->setObjectName("rms");
  FQuality = new QLabel;
  FQuality->setObjectName("quality");
  FComparison = new QTableWidget(0, cmpCount);
  FComparison->setObjectName("modelComparison");
  FComparison->setHorizontalHeaderLabels(
      {tr("Model"), tr("RMS px"), tr("Leave-one-out px"), tr("Suspect")});
  FComparison->setToolTip(
      tr("Every model the points allow. Leave-one-out: each point predicted by the fit of the "
         "others; a model that suits the map keeps it small. Double-click a model to use it."));
  FComparison->setSelectionMode(QAbstractItemView::NoSelection);
  FComparison->verticalHeader()->setVisible(false);
  FComparison->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Room for every model without a scroll bar; the points table takes the rest.
  const int rowHeight = FComparison->verticalHeader()->defaultSectionSize();
  FComparison->setMaximumHeight(FComparison->horizontalHeader()->sizeHint().height() +
                                kComparedModels * rowHeight + 2 * FComparison->frameWidth());
  FSuspect = new QLabel;
  FSuspect->setObjectName("suspect");
  FSuspect->setWordWrap(true);
  FResidualScale = new QDoubleSpinBox;
  FResidualScale->setObjectName("residualScale");
  FResidualScale->setRange(1.0, kMaxResidualScale);
  FResidualScale->setValue(kDefaultResidualScale);
  FResidualScale->setSuffix(tr(" x"));
  FResidualScale->setToolTip(tr("Residual vectors on the map are drawn this many times longer."));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(remove);
  buttons->addWidget(restore);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  top->addRow(tr("Model:"), FModel);
  top->addRow(tr("Pixel:"), FPixel);
  layout->addLayout(top);
  layout->addWidget(FEntry);
  layout->addWidget(FAdd);
  layout->addWidget(FTable, 1);
  layout->addLayout(buttons);
  layout->addWidget(FRms);
  layout->addWidget(FQuality);
  layout->addWidget(FSuspect);
  layout->addWidget(FComparison);
  auto* scale = new QFormLayout;
  scale->addRow(tr("Residual vectors:"), FResidualScale);
  layout->addLayout(scale);

  connect(FModel, &QComboBox::activated, this, &CalibrationPanel::ModelChosen);
  connect(FAdd, &QPushButton::clicked, this, &CalibrationPanel::AddPendingPoint);
  for (QLineEdit* edit : {FLatitude, FLongitude, FNorthing, FEasting, FLineValue}) {
    connect(edit, &QLineEdit::returnPressed, this, &CalibrationPanel::AddPendingPoint);
  }
  connect(remove, &QPushButton::clicked, this, &CalibrationPanel::RemoveSelected);
  connect(restore, &QPushButton::clicked, this, &CalibrationPanel::Restore);
  connect(FResidualScale, &QDoubleSpinBox::valueChanged, this, [this] { FMap.Paint(); });
  connect(FComparison, &QTableWidget::cellDoubleClicked, this, [this](int Row) {
    if (Row >= 0 && Row < static_cast<int>(FFits.size())) ModelChosen(FFits[Row].Model);
  });
  Refresh();
}

void CalibrationPanel::SetPendingPixel(TPoint Pixel) {
  FPending = Pixel;
  FPixel->setText(tr("x %1  y %2").arg(Pixel.X).arg(Pixel.Y));
  switch (PageOf(FMap.CalibModel())) {
    case pgLatLong:
      FLatitude->setFocus();
      break;
    case pgUTM:
      FNorthing->setFocus();
      break;
    case pgLine:
      FLineValue->setFocus();
      break;
  }
  FMap.Paint();  // the mark at the pixel
}

bool CalibrationPanel::AddPendingPoint() {
  if (!FPending) {
    QMessageBox::warning(this, tr("Add calibration point"),
                         tr("Click the map point first, then type its coordinates."));
    return false;
  }
  if (!AddWithTypedCoordinates(*FPending)) return false;
  FPending.reset();
  FPixel->setText(tr("Click a map point"));
  for (QLineEdit* edit : {FLatitude, FLongitude, FNorthing, FEasting, FLineValue}) edit->clear();
  AfterChange();
  return true;
}

bool CalibrationPanel::AddWithTypedCoordinates(TPoint Pixel) {
  const QString title = tr("Add calibration point");
  auto refuse = [this, &title](const QString& Reason) {
    QMessageBox::warning(this, title, Reason);
    return false;
  };
  bool added = false;
  bool ok = true;
  switch (PageOf(FMap.CalibModel())) {
    case pgLatLong: {
      const std::optional<double> lat = ParseDegrees(FLatitude->text());
      const std::optional<double> lon = ParseDegrees(FLongitude->text());
      if (!lat || *lat < -90 || *lat > 90) return refuse(tr("The latitude is not a latitude."));
      if (!lon || *lon < -180 || *lon > 180) return refuse(tr("The longitude is not a longitude."));
      ok = Guarded(this, title, [&] { added = FMap.AddCalibPoint(*lat, *lon, Pixel.X, Pixel.Y); });
      break;
    }
    case pgUTM: {
      const std::optional<double> northing = ParseNumber(FNorthing->text());
      const std::optional<double> easting = ParseNumber(FEasting->text());
      if (!northing || !easting)
        return refuse(tr("Northing and easting must be numbers (metres)."));
      const THemisphere hemisphere = FHemisphere->currentIndex() == 1 ? hemiSouth : hemiNorth;
      ok = Guarded(this, title, [&] {
        // The first point sets the calibration's zone; later ones must lie in it.
        if (FMap.CalibData().NumCalQuads == 0) {
          FMap.SetUTMZone(FZone->value());
          FMap.SetUTMHemisphere(hemisphere);
        }
        added =
            FMap.AddCalibPoint(*northing, *easting, FZone->value(), hemisphere, Pixel.X, Pixel.Y);
      });
      break;
    }
    case pgLine: {
      const std::optional<double> value = ParseDegrees(FLineValue->text());
      if (!value) return refuse(tr("The line value is not a coordinate."));
      const TGratLineKind kind = FLineKind->currentIndex() == 1 ? gtlParallel : gtlMeridian;
      ok =
          Guarded(this, title, [&] { added = FMap.AddCalibPoint(kind, *value, Pixel.X, Pixel.Y); });
      break;
    }
  }
  if (!ok) return false;
  if (!added)
    return refuse(
        tr("The calibration cannot take this point (it is full, or the point "
           "does not fit the chosen model)."));
  return true;
}

void CalibrationPanel::ModelChosen(int Index) {
  const auto model = static_cast<TCalibModel>(Index);
  if (model == FMap.CalibModel()) return;
  Guarded(this, tr("Calibration model"), [&] { FMap.SetCalibModel(model); });
  AfterChange();
}

void CalibrationPanel::RemoveSelected() {
  const int row = FTable->currentRow();
  if (row < 0) {
    QMessageBox::information(this, tr("Remove calibration point"), tr("Select a point first."));
    return;
  }
  const int x = FTable->item(row, colX)->text().toInt();
  const int y = FTable->item(row, colY)->text().toInt();
  Guarded(this, tr("Remove calibration point"), [&] { FMap.RemoveCalibPoint(x, y); });
  AfterChange();
}

void CalibrationPanel::Restore() {
  Guarded(this, tr("Restore calibration point"), [&] { FMap.RestoreLastDeletedCalPoint(); });
  AfterChange();
}

void CalibrationPanel::AfterChange() {
  Refresh();
  emit CalibrationChanged();
}

void CalibrationPanel::Refresh() {
  FModel->setCurrentIndex(FMap.CalibModel());
  ShowEntryForModel();
  FillTable();
  FillComparison();
  FMap.Paint();  // the residual vectors of the new fit
  emit Shown();
}

void CalibrationPanel::ShowEntryForModel() {
  FEntry->setCurrentIndex(PageOf(FMap.CalibModel()));
  // The stack is as tall as the page shown, not as its tallest page.
  for (int page = 0; page < FEntry->count(); ++page) {
    const auto policy =
        page == FEntry->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    FEntry->widget(page)->setSizePolicy(policy, policy);
  }
  if (FMap.UTMZone() >= 1) FZone->setValue(FMap.UTMZone());
  FHemisphere->setCurrentIndex(FMap.UTMHemisphere() == hemiSouth ? 1 : 0);
}

void CalibrationPanel::FillTable() {
  const TCalibData& data = FMap.CalibData();
  const TCalibModel model = FMap.CalibModel();
  const bool utm = model == cmUTM;
  const bool lines = model == cmParabolicIp;
  FTable->setHorizontalHeaderLabels({lines ? tr("Line")
                                     : utm ? tr("Northing")
                                           : tr("Latitude"),
                                     lines ? tr("Value")
                                     : utm ? tr("Easting")
                                           : tr("Longitude"),
                                     tr("x"), tr("y"), tr("dx"), tr("dy"), tr("Left out")});
  FTable->setRowCount(0);
  FFits = lines ? std::vector<TModelFit>{}
                : CompareModels(data, model, {FMap.MapImgWidth(), FMap.MapImgHeight()});
  const TModelFit* fit = FitOf(FFits, model);
  std::vector<TCalibResidual> residuals;
  auto addRow = [this](const QString& First, const QString& Second, TPoint Pixel,
                       const std::optional<TCalibResidual>& Residual,
                       const std::optional<double>& LeftOut) {
    const int row = FTable->rowCount();
    FTable->insertRow(row);
    FTable->setItem(row, colFirst, Cell(First));
    FTable->setItem(row, colSecond, Cell(Second));
    FTable->setItem(row, colX, Cell(QString::number(Pixel.X)));
    FTable->setItem(row, colY, Cell(QString::number(Pixel.Y)));
    FTable->setItem(row, colDx, Cell(Residual ? QString::number(Residual->dx) : "-"));
    FTable->setItem(row, colDy, Cell(Residual ? QString::number(Residual->dy) : "-"));
    FTable->setItem(row, colLeaveOneOut, Cell(LeftOut ? Pixels(*LeftOut) : "-"));
  };
  if (lines) {
    for (int l = 1; l <= data.NumCalLines; ++l) {
      const TCalibLine& line = data.CalLines[l];
      const QString kind = line.LineType == gtlParallel ? tr("parallel") : tr("meridian");
      for (int p = 1; p <= line.NumPoints; ++p) {
        addRow(kind, QString::number(line.LineValue, 'f', kCoordDecimals), line.CalPoints[p],
               std::nullopt, std::nullopt);
      }
    }
  } else {
    const bool fitted = model != cmUndefined;
    for (int i = 1; i <= data.NumCalQuads; ++i) {
      const TCalQuad& q = data.CalQuads[i];
      const std::optional<TCalibResidual> r =
          fitted ? FMap.Calibration().Residual(q.Latitude, q.Longitude, q.MapX, q.MapY)
                 : std::nullopt;
      if (r) residuals.push_back(*r);
      const int decimals = utm ? kMetreDecimals : kCoordDecimals;
      addRow(QString::number(q.Latitude, 'f', decimals),
             QString::number(q.Longitude, 'f', decimals), TPoint{q.MapX, q.MapY}, r,
             fit != nullptr ? fit->Points[i - 1].LeaveOneOut : std::nullopt);
    }
  }
  if (fit != nullptr && fit->Suspect > 0) {
    for (int c = 0; c < colCount; ++c) {
      FTable->item(fit->Suspect - 1, c)->setBackground(QColor(255, 210, 210));
    }
  }
  FRms->setText(residuals.empty()
                    ? tr("RMS residual: -")
                    : tr("RMS residual: %1 px over %2 points")
                          .arg(TGeoCalibration::RmsResidual(residuals), 0, 'f', kPixelDecimals)
                          .arg(residuals.size()));
  double qualX = 0.0;
  double qualY = 0.0;
  FMap.CalibQuality(qualX, qualY);
  FQuality->setText(tr("CalibQuality: x %1 px, y %2 px")
                        .arg(qualX, 0, 'f', kPixelDecimals)
                        .arg(qualY, 0, 'f', kPixelDecimals));
}

void CalibrationPanel::FillComparison() {
  FComparison->setRowCount(0);
  const TCalibModel model = FMap.CalibModel();
  for (const TModelFit& fit : FFits) {
    const int row = FComparison->rowCount();
    FComparison->insertRow(row);
    auto* name = new QTableWidgetItem(FModel->itemText(fit.Model));
    name->setFlags(Qt::ItemIsEnabled);
    if (fit.Model == model) {
      QFont bold = name->font();
      bold.setBold(true);
      name->setFont(bold);
    }
    FComparison->setItem(row, cmpModel, name);
    FComparison->setItem(row, cmpRms, Cell(Pixels(fit.Rms)));
    FComparison->setItem(row, cmpLeaveOneOut,
                         Cell(fit.LeaveOneOutRms ? Pixels(*fit.LeaveOneOutRms) : "-"));
    FComparison->setItem(row, cmpSuspect,
                         Cell(fit.Suspect > 0 ? QString::number(fit.Suspect) : "-"));
  }
  const TModelFit* fit = FitOf(FFits, model);
  if (fit != nullptr && fit->Suspect > 0) {
    const int suspect = fit->Suspect;
    FSuspect->setText(tr("Point %1 is suspect: the other points place it %2 px away, more than "
                         "%3 times the median.")
                          .arg(suspect)
                          .arg(Pixels(*fit->Points[suspect - 1].LeaveOneOut))
                          .arg(kSuspectRatio));
  } else {
    FSuspect->setText(QString());
  }
}

CalibrationOverlay CalibrationPanel::Overlay() const {
  CalibrationOverlay overlay;
  overlay.Pending = FPending;
  overlay.Scale = FResidualScale->value();
  const TModelFit* fit = FitOf(FFits, FMap.CalibModel());
  if (fit == nullptr) return overlay;
  const TCalibData& data = FMap.CalibData();
  // The fits were made of the points as they were shown; a point count changed since (by the
  // control's own API) shows no vectors until the dock is refreshed.
  if (static_cast<int>(fit->Points.size()) != data.NumCalQuads) return overlay;
  for (int i = 1; i <= data.NumCalQuads; ++i) {
    if (const auto& r = fit->Points[i - 1].Residual) {
      const TCalQuad& q = data.CalQuads[i];
      overlay.Vectors.push_back({TPoint{q.MapX, q.MapY}, *r, i == fit->Suspect});
    }
  }
  return overlay;
}
