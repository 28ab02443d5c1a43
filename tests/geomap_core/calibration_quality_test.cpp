// The quality figures of a calibration: which models its points allow, each point's residual and
// leave-one-out error, the suspect point, and whether a calibration can convert at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KVL_geomap_calibration_quality.h"
#include "sized_calibration.h"
#include "synthetic_maps.h"

namespace {

// Points at Pixels of Map, their coordinates exact for their pixels.
TCalibData DataAt(const TSyntheticMap& Map, const std::vector<TPoint>& Pixels) {
  TCalibData data;
  for (const TPoint p : Pixels) {
    const TCoords c = Map.ToCoords(p.X, p.Y);
    data.CalQuads[++data.NumCalQuads] = TCalQuad{c.Latit, c.Longit, p.X, p.Y};
  }
  return data;
}

TCalibData GridData(const TSyntheticMap& Map, int Cols, int Rows) {
  return DataAt(Map, GridPixels(Map.Width, Map.Height, Cols, Rows));
}

const TModelFit* FitOf(const std::vector<TModelFit>& Fits, TCalibModel Model) {
  const auto it = std::find_if(Fits.begin(), Fits.end(),
                               [Model](const TModelFit& f) { return f.Model == Model; });
  return it == Fits.end() ? nullptr : &*it;
}

TEST(CalibrationQuality, TheRightModelFitsBestAndNoPointIsSuspect) {
  const TSyntheticMap map = ConicMap();
  const std::vector<TModelFit> fits =
      CompareModels(GridData(map, 4, 3), cmConicConformal, {map.Width, map.Height});
  ASSERT_EQ(fits.size(), 4u);
  const TModelFit* conic = FitOf(fits, cmConicConformal);
  const TModelFit* equirect = FitOf(fits, cmEquiRect);
  ASSERT_TRUE(conic && equirect);
  EXPECT_LE(conic->Rms, 1.0);
  ASSERT_TRUE(conic->LeaveOneOutRms.has_value());
  EXPECT_LE(*conic->LeaveOneOutRms, 1.5);
  EXPECT_EQ(conic->Suspect, 0);
  // The conic's parallels are arcs that a plane fit cannot follow.
  ASSERT_TRUE(equirect->LeaveOneOutRms.has_value());
  EXPECT_GT(*equirect->LeaveOneOutRms, 5.0 * *conic->LeaveOneOutRms + 2.0);
  EXPECT_GE(*equirect->LeaveOneOutRms, equirect->Rms);
}

// One point clicked beside its place: the others predict its true pixel, so its leave-one-out
// error is the offset itself, and it is the suspect.
TEST(CalibrationQuality, AKnownOutlierIsFoundWithItsOffset) {
  struct Case {
    TSyntheticMap Map;
    int Outlier;  // 1-based
    TPoint Offset;
  } const cases[] = {
      {ConicMap(), 5, {25, -15}},
      {EquirectangularMap(), 2, {0, 12}},
      {MillerMap(), 9, {-8, -8}},
      {UtmMap(), 7, {30, 4}},
      // A pixel off is what rounding a click gives: no suspect, however exact the others.
      {EquirectangularMap(), 3, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Map.Name);
    TCalibData data = GridData(c.Map, 4, 3);
    if (c.Map.Model == cmUTM) {
      // The UTM model stores northing and easting.
      for (int i = 1; i <= data.NumCalQuads; ++i) {
        TCalQuad& q = data.CalQuads[i];
        q.Longitude = kUtmEasting0 + q.MapX * kUtmPixelSize;
        q.Latitude = kUtmNorthing0 - q.MapY * kUtmPixelSize;
      }
    }
    data.CalQuads[c.Outlier].MapX += c.Offset.X;
    data.CalQuads[c.Outlier].MapY += c.Offset.Y;
    const std::vector<TModelFit> fits =
        CompareModels(data, c.Map.Model, {c.Map.Width, c.Map.Height});
    const TModelFit* fit = FitOf(fits, c.Map.Model);
    ASSERT_NE(fit, nullptr);
    const double offset = std::hypot(c.Offset.X, c.Offset.Y);
    if (offset <= kSuspectFloor) {
      EXPECT_EQ(fit->Suspect, 0);
      continue;
    }
    EXPECT_EQ(fit->Suspect, c.Outlier);
    const TPointFit& outlier = fit->Points[c.Outlier - 1];
    ASSERT_TRUE(outlier.LeaveOneOut.has_value());
    EXPECT_NEAR(*outlier.LeaveOneOut, offset, 2.0);
    // With the outlier in the fit it pulls the fit toward itself and spreads its error.
    ASSERT_TRUE(outlier.Residual.has_value());
    EXPECT_LT(std::hypot(double(outlier.Residual->dx), double(outlier.Residual->dy)),
              *outlier.LeaveOneOut);
    EXPECT_GT(fit->Rms, 1.0);
    for (int i = 1; i <= data.NumCalQuads; ++i) {
      if (i == c.Outlier) continue;
      ASSERT_TRUE(fit->Points[i - 1].LeaveOneOut.has_value()) << i;
      EXPECT_LT(*fit->Points[i - 1].LeaveOneOut, *outlier.LeaveOneOut) << i;
    }
  }
}

// A model is listed from its number of points on; the leave-one-out figures need one point more.
TEST(CalibrationQuality, ModelsListedAsThePointsAllow) {
  const TSyntheticMap map = EquirectangularMap();
  // No three of the first points on one row: the conic's apex search needs them off its row.
  const TCalibData all = DataAt(map, {{80, 60}, {700, 100}, {300, 500}, {600, 450}, {150, 300},
                                      {450, 250}, {720, 560}, {50, 520}});
  const struct {
    int Points;
    TCalibModel Form;
    std::vector<TCalibModel> Listed;
    bool LeaveOneOut;  // for the models other than cmBiquadraticPn
  } cases[] = {
      {2, cmEquiRect, {}, false},
      {3, cmEquiRect, {cmConicConformal, cmMillerCylindrical, cmEquiRect}, false},
      {4, cmConicConformal, {cmConicConformal, cmMillerCylindrical, cmEquiRect}, true},
      {6, cmEquiRect, {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmEquiRect}, true},
      {4, cmUTM, {cmUTM}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Points << " points, form " << CalibModelName(c.Form));
    TCalibData data = all;
    data.NumCalQuads = c.Points;
    const std::vector<TModelFit> fits = CompareModels(data, c.Form, {map.Width, map.Height});
    std::vector<TCalibModel> listed;
    for (const TModelFit& f : fits) {
      listed.push_back(f.Model);
      EXPECT_EQ(f.Points.size(), static_cast<std::size_t>(c.Points));
      const bool expected = f.Model == cmBiquadraticPn ? c.Points > 6 : c.LeaveOneOut;
      EXPECT_EQ(f.LeaveOneOutRms.has_value(), expected) << CalibModelName(f.Model);
    }
    EXPECT_EQ(listed, c.Listed);
  }
}

TEST(CalibrationQuality, UsableOnlyWithThePointsTheModelNeeds) {
  const struct {
    TCalibModel Model;
    int Points;
    bool Usable;
  } cases[] = {
      {cmEquiRect, 0, false},       {cmEquiRect, 2, false},       {cmEquiRect, 3, true},
      {cmUTM, 2, false},            {cmUTM, 3, true},             {cmBiquadraticPn, 5, false},
      {cmBiquadraticPn, 6, true},   {cmConicConformal, 3, true},  {cmMillerCylindrical, 2, false},
      {cmUndefined, 8, false},
  };
  for (const auto& c : cases) {
    TSizedCalibration calib({800, 600});
    TCalibData data = GridData(EquirectangularMap(), 4, 2);
    data.NumCalQuads = c.Points;
    calib.SetCalibData(data);
    calib.StoreCalibModel(c.Model);
    EXPECT_EQ(CalibrationUsable(calib), c.Usable) << CalibModelName(c.Model) << ' ' << c.Points;
  }
  // Lines: two parallels and two meridians of three points each; one point fewer spoils it.
  TSizedCalibration lines({800, 600});
  lines.StoreCalibModel(cmParabolicIp);
  for (int k = 0; k < 4; ++k) {
    const TGratLineKind kind = k < 2 ? gtlParallel : gtlMeridian;
    for (int p = 0; p < 3; ++p) {
      const int32_t along = 100 + 200 * p;
      const int32_t across = 150 + 300 * (k % 2);
      lines.AddCalibPoint(kind, 45.0 + k, kind == gtlParallel ? along : across,
                          kind == gtlParallel ? across : along);
    }
  }
  EXPECT_TRUE(CalibrationUsable(lines));
  const TCalibLine& last = lines.CalibData().CalLines[4];
  lines.RemoveCalibPoint(gtlMeridian, last.LineValue, last.CalPoints[3].X, last.CalPoints[3].Y);
  EXPECT_FALSE(CalibrationUsable(lines));
}

}  // namespace
