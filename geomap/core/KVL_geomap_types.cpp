#include "KVL_geomap_types.h"

#include <cctype>


namespace {

constexpr const char* kModelNames[] = {"parabolicip",       "biquadraticpn", "conicconformal",
                                       "millercylindrical", "equirect",      "utm",
                                       "undefined"};

}  // namespace

const char* CalibModelName(TCalibModel Model) {
  return Model <= cmUndefined ? kModelNames[Model] : kModelNames[cmUndefined];
}

TCalibModel CalibModelFromName(const std::string& Name) {
  std::string lower;
  for (const char c : Name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int m = cmParabolicIp; m < cmUndefined; ++m) {
    if (lower == kModelNames[m]) return static_cast<TCalibModel>(m);
  }
  return cmUndefined;
}
