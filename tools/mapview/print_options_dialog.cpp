#include "print_options_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kMinMapScale = 100;
constexpr int kMaxMapScale = 100'000'000;
constexpr int kMapScaleStep = 5000;
constexpr double kMinPixelsPerMm = 0.01;
constexpr double kMaxPixelsPerMm = 1000.0;

}  // namespace

PrintOptionsDialog::PrintOptionsDialog(const PrintRequest& Start,
                                       std::optional<double> Resolution, QWidget* Parent)
    : QDialog(Parent) {
  setWindowTitle(tr("Print"));
  FFitPage = new QRadioButton(tr("&Fit to page"));
  FFitPage->setObjectName("fitPage");
  FMapScale = new QRadioButton(tr("Map &scale 1:"));
  FMapScale->setObjectName("mapScale");
  FScaleValue = new QSpinBox;
  FScaleValue->setObjectName("mapScaleValue");
  FScaleValue->setRange(kMinMapScale, kMaxMapScale);
  FScaleValue->setSingleStep(kMapScaleStep);
  FScaleValue->setGroupSeparatorShown(true);
  FScaleValue->setValue(static_cast<int>(Start.MapScale));
  FPixelsPerMm = new QRadioButton(tr("&Pixels per millimetre:"));
  FPixelsPerMm->setObjectName("pixelsPerMm");
  FPixelsValue = new QDoubleSpinBox;
  FPixelsValue->setObjectName("pixelsPerMmValue");
  FPixelsValue->setRange(kMinPixelsPerMm, kMaxPixelsPerMm);
  FPixelsValue->setValue(Start.PixelsPerMm);
  FOrientation = new QComboBox;
  FOrientation->setObjectName("orientation");
  FOrientation->addItem(tr("Portrait"), QPageLayout::Portrait);
  FOrientation->addItem(tr("Landscape"), QPageLayout::Landscape);
  FOrientation->setCurrentIndex(Start.Orientation == QPageLayout::Landscape ? 1 : 0);

  if (!Resolution) {
    FMapScale->setEnabled(false);
    FScaleValue->setEnabled(false);
    FMapScale->setToolTip(tr("The calibration gives no resolution for a map scale."));
  } else {
    FMapScale->setToolTip(tr("At %1 m per map pixel").arg(*Resolution, 0, 'f', 2));
  }
  switch (Start.Sizing) {
    case PrintRequest::szMapScale:
      (Resolution ? FMapScale : FFitPage)->setChecked(true);
      break;
    case PrintRequest::szPixelsPerMm:
      FPixelsPerMm->setChecked(true);
      break;
    case PrintRequest::szFitPage:
      FFitPage->setChecked(true);
      break;
  }

  auto* form = new QFormLayout;
  form->addRow(FFitPage);
  form->addRow(FMapScale, FScaleValue);
  form->addRow(FPixelsPerMm, FPixelsValue);
  form->addRow(tr("&Orientation:"), FOrientation);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

PrintRequest PrintOptionsDialog::Request() const {
  PrintRequest request;
  request.Sizing = FMapScale->isChecked()      ? PrintRequest::szMapScale
                   : FPixelsPerMm->isChecked() ? PrintRequest::szPixelsPerMm
                                               : PrintRequest::szFitPage;
  request.MapScale = FScaleValue->value();
  request.PixelsPerMm = FPixelsValue->value();
  request.Orientation = FOrientation->currentData().value<QPageLayout::Orientation>();
  return request;
}
