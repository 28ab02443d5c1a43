#include "KVL_geomap_types.h"

#include "KVL_stringl.h"

namespace {

constexpr const char* kModelNames[] = {"parabolicip",       "biquadraticpn", "conicconformal",
                                       "millercylindrical", "equirect",      "utm",
                                       "undefined"};

}  // namespace

const char* CalibModelName(TCalibModel Model) {
  return Model <= cmUndefined ? kModelNames[Model] : kModelNames[cmUndefined];
}

TCalibModel CalibModelFromName(const std::string& Name) {
  const std::string lower = AsciiLowered(Name);
  for (int m = cmParabolicIp; m < cmUndefined; ++m) {
    if (lower == kModelNames[m]) return static_cast<TCalibModel>(m);
  }
  return cmUndefined;
}
