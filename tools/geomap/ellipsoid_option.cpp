#include "ellipsoid_option.h"

#include <algorithm>
#include <string>

#include "KVL_stringl.h"

namespace geomap {

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

std::optional<TGeoEllipsoid> FindEllipsoid(std::string_view ident) {
  constexpr std::string_view kPrefix = "gel";
  for (std::size_t i = 0; i < kEllipsoidCount; ++i) {
    const std::string_view known = EllipsoidIdent[i];
    if (EqualIgnoringCase(ident, known) || EqualIgnoringCase(ident, known.substr(kPrefix.size()))) {
      return static_cast<TGeoEllipsoid>(i);
    }
  }
  return std::nullopt;
}

Option EllipsoidOption(std::string_view command, std::optional<TGeoEllipsoid>& ellipsoid) {
  return {"--ellipsoid", true, [command, &ellipsoid](std::string_view value) -> OptionOutcome {
            ellipsoid = FindEllipsoid(value);
            if (ellipsoid) return std::nullopt;
            return UsageError(command, "unknown ellipsoid \"" + std::string(value) +
                                           "\"; 'geomap ellipsoids' lists them");
          }};
}

}  // namespace geomap
