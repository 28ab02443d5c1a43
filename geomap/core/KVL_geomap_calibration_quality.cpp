#include "KVL_geomap_calibration_quality.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int32_t kBiquadraticPoints = 6;
constexpr int32_t kModelPoints = 3;
// As the graticule fit counts them: a line takes part with 3 points, the model needs 2 of each.
constexpr int32_t kMinLinePoints = 3;
constexpr int32_t kMinFittedLines = 2;

constexpr TCalibModel kLatLongModels[] = {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical,
                                          cmEquiRect};

bool GraticuleUsable(const TCalibData& Data) {
  int32_t parallels = 0;
  int32_t meridians = 0;
  for (int i = 1; i <= Data.NumCalLines; ++i) {
    const TCalibLine& line = Data.CalLines[i];
    if (line.NumPoints < kMinLinePoints) continue;
    ++(line.LineType == gtlParallel ? parallels : meridians);
  }
  return parallels >= kMinFittedLines && meridians >= kMinFittedLines;
}

// A calibration of its own for trial fits, on an image of the given size.
class TTrialCalibration {
 public:
  explicit TTrialCalibration(TImageSize Size) : FImage(Size), FCalib(FImage) {}

  // Fits Data under Model; false when the fit raises (the conic search with too few points
  // off its apex's row).
  bool Fit(const TCalibData& Data, TCalibModel Model) {
    FCalib.StoreCalibModel(Model);
    FCalib.SetCalibData(Data);
    try {
      FCalib.RecalcCalibration();
    } catch (const std::runtime_error&) {
      return false;
    }
    return true;
  }
  std::optional<TCalibResidual> Residual(const TCalQuad& Q) const {
    return FCalib.Residual(Q.Latitude, Q.Longitude, Q.MapX, Q.MapY);
  }

 private:
  TFixedImageExtent FImage;
  TGeoCalibration FCalib;
};

double Length(const TCalibResidual& R) {
  return std::hypot(static_cast<double>(R.dx), static_cast<double>(R.dy));
}

TCalibData Without(const TCalibData& Data, int32_t Index) {
  TCalibData rest = Data;
  for (int i = Index; i < Data.NumCalQuads; ++i) rest.CalQuads[i] = Data.CalQuads[i + 1];
  rest.CalQuads[Data.NumCalQuads] = TCalQuad{};
  --rest.NumCalQuads;
  return rest;
}

int32_t SuspectOf(const std::vector<double>& Errors) {
  if (Errors.empty()) return 0;
  std::vector<double> sorted = Errors;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  const auto largest = std::max_element(Errors.begin(), Errors.end());
  if (!(*largest > kSuspectRatio * median) || !(*largest > kSuspectFloor)) return 0;
  return static_cast<int32_t>(largest - Errors.begin()) + 1;
}

std::optional<TModelFit> FitModel(const TCalibData& Data, TCalibModel Model, TImageSize Image) {
  const int32_t n = Data.NumCalQuads;
  if (n < MinCalibPoints(Model)) return std::nullopt;
  TTrialCalibration trial(Image);
  if (!trial.Fit(Data, Model)) return std::nullopt;
  TModelFit fit;
  fit.Model = Model;
  fit.Points.resize(static_cast<std::size_t>(n));
  std::vector<TCalibResidual> residuals;
  for (int i = 1; i <= n; ++i) {
    fit.Points[i - 1].Residual = trial.Residual(Data.CalQuads[i]);
    if (fit.Points[i - 1].Residual) residuals.push_back(*fit.Points[i - 1].Residual);
  }
  fit.Rms = TGeoCalibration::RmsResidual(residuals);
  if (n <= MinCalibPoints(Model)) return fit;  // the others alone determine nothing
  std::vector<double> errors;
  for (int i = 1; i <= n; ++i) {
    if (!trial.Fit(Without(Data, i), Model)) continue;
    if (const auto r = trial.Residual(Data.CalQuads[i])) {
      fit.Points[i - 1].LeaveOneOut = Length(*r);
      errors.push_back(Length(*r));
    }
  }
  if (errors.size() == static_cast<std::size_t>(n)) {
    double sum = 0.0;
    for (double e : errors) sum += e * e;
    fit.LeaveOneOutRms = std::sqrt(sum / n);
    fit.Suspect = SuspectOf(errors);
  }
  return fit;
}

}  // namespace

int32_t MinCalibPoints(TCalibModel Model) {
  switch (Model) {
    case cmBiquadraticPn: return kBiquadraticPoints;
    case cmConicConformal:
    case cmMillerCylindrical:
    case cmEquiRect:
    case cmUTM: return kModelPoints;
    case cmParabolicIp:
    case cmUndefined: break;
  }
  return 0;
}

bool CalibrationUsable(const TGeoCalibration& Calib) {
  const TCalibModel model = Calib.CalibModel();
  if (model == cmParabolicIp) return GraticuleUsable(Calib.CalibData());
  if (model == cmUndefined) return false;
  return Calib.CalibData().NumCalQuads >= MinCalibPoints(model);
}

std::vector<TModelFit> CompareModels(const TCalibData& Data, TCalibModel Form, TImageSize Image) {
  std::vector<TModelFit> fits;
  const auto add = [&](TCalibModel Model) {
    if (auto fit = FitModel(Data, Model, Image)) fits.push_back(std::move(*fit));
  };
  if (Form == cmUTM) {
    add(cmUTM);
  } else {
    for (TCalibModel model : kLatLongModels) add(model);
  }
  return fits;
}
