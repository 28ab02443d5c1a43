#include "model_options.h"

#include "KVL_geobasics.h"
#include "KVL_stringl.h"
#include "ellipsoid_option.h"

namespace geomap {

namespace {

constexpr int kBiquadraticCoefficients = 6;  // per direction
constexpr int kLinearCoefficients = 3;       // per direction; also the line fits' minimum

}  // namespace

void AddModelOptions(std::string_view command, ModelOptions& model, std::vector<Option>& options) {
  options.insert(options.end(), {
      {"--model", true, StoreIn(model.name)},
      {"--zone", true,
       Parsed(command, model.zone,
              [](std::string_view value) { return IntegerIn(value, 1, kUTMZoneCount); },
              "--zone takes a whole number from 1 to 60")},
      {"--south", false, SetTrue(model.south)},
      EllipsoidOption(command, model.ellipsoid),
  });
}

OptionOutcome CheckModelOptions(std::string_view command, ModelOptions& model) {
  if (model.name) {
    model.model = CalibModelFromName(*model.name);
    if (AsciiLowered(*model.name) != CalibModelName(model.model)) {
      return UsageError(command,
                        "unknown model \"" + *model.name +
                            "\"; the models are biquadraticpn, conicconformal, "
                            "millercylindrical, equirect and utm");
    }
    if (MinimumPoints(model.model) == 0) {
      return UsageError(command,
                        "model \"" + *model.name + "\" is not fitted to calibration points");
    }
  }
  if (model.model == cmUTM && !model.zone) return UsageError(command, "--model utm needs --zone");
  if (model.model != cmUTM && (model.zone || model.south || model.ellipsoid)) {
    return UsageError(command, "--zone, --south and --ellipsoid go with --model utm");
  }
  return std::nullopt;
}

int MinimumPoints(TCalibModel model) {
  switch (model) {
    case cmBiquadraticPn:
      return kBiquadraticCoefficients;
    case cmConicConformal:
    case cmMillerCylindrical:
    case cmEquiRect:
    case cmUTM:
      return kLinearCoefficients;
    case cmParabolicIp:
    case cmUndefined:
      break;
  }
  return 0;
}

}  // namespace geomap
