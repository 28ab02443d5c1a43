// The calibration model of a calibration fitted to points, as calib and convert take it:
// --model, --zone, --south and --ellipsoid, and what they must say together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVL_geoellipsoids.h"
#include "KVL_geomap_types.h"
#include "options.h"

namespace geomap {

struct ModelOptions {
  std::optional<std::string> name;  // --model as given
  TCalibModel model = cmEquiRect;   // the model named, once checked
  std::optional<int> zone;
  bool south = false;
  std::optional<TGeoEllipsoid> ellipsoid;

  bool Given() const { return name || zone || south || ellipsoid; }
};

// Adds the rows of the four options, filling Model, to Options.
void AddModelOptions(std::string_view command, ModelOptions& model, std::vector<Option>& options);

// Sets model.model from the name when one is given. It must name a model fitted to calibration
// points; the zone, hemisphere and ellipsoid go with utm only, which needs the zone.
OptionOutcome CheckModelOptions(std::string_view command, ModelOptions& model);

// Fewest points that determine the model's coefficients; 0 for a model that is not fitted to
// points.
int MinimumPoints(TCalibModel model);

}  // namespace geomap
