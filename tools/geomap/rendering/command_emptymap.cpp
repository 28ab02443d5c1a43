// geomap emptymap: a blank graticule map of a latitude/longitude box with its calibration file.
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "../options.h"
#include "../pair_option.h"
#include "KVL_geomap.h"
#include "KVL_geomap_images_blank.h"
#include "KVL_stringl.h"
#include "offscreen_app.h"

namespace geomap {

namespace {

constexpr const char* kHelp =
    "usage: geomap emptymap OUT --lat LO,HI --long LO,HI [--step DLAT,DLONG] [--size WxH]\n"
    "\n"
    "Generates a blank map of the box from latitude LO to HI and longitude LO to HI\n"
    "(decimal degrees, north and east positive): a 16-colour BMP with a frame, dashed\n"
    "parallels every DLAT and meridians every DLONG degrees (default 1,1) labelled in\n"
    "degrees and minutes (and seconds for steps up to 0.06 degrees), and its calibration\n"
    "(model biquadraticpn, nine calibration points) under the identifier\n"
    "\"KVL_geomap_caldata\". OUT without its extension names both files: OUT.bmp and\n"
    "OUT.xml, which are replaced if they exist. The map is WxH pixels, default 800x600;\n"
    "sides below 100 become 100, and the map may have at most 3000000 pixels. The names\n"
    "of the two files are printed.\n"
    "\n"
    "Options:\n"
    "  --lat LO,HI        latitudes of the box, -90 ... 90\n"
    "  --long LO,HI       longitudes of the box, -180 ... 180\n"
    "  --step DLAT,DLONG  spacing of parallels and meridians in degrees, above 0\n"
    "  --size WxH         size of the map in pixels\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 on success; 1 when a file cannot be written; 2 for a bad command line.\n"
    "\n"
    "Example:\n"
    "  geomap emptymap alps --lat 46,48 --long 9,13 --step 0.5,0.5 --size 1000x600\n";

constexpr const char* kCommand = "geomap emptymap";
constexpr int32_t kMaxPixels = 3'000'000;  // in all, and so on either side

struct Options {
  std::string out;
  std::optional<std::pair<double, double>> lat, lon;
  std::pair<double, double> step{1.0, 1.0};
  std::pair<int32_t, int32_t> size{800, 600};
};

// --lat and --long: two different numbers within -Limit ... Limit.
OptionHandler BoxSides(std::string_view name, int limit,
                       std::optional<std::pair<double, double>>& sides) {
  return [name, limit, &sides](std::string_view value) -> OptionOutcome {
    const auto pair = ParseNumberPair(value);
    if (!pair || std::abs(pair->first) > limit || std::abs(pair->second) > limit ||
        pair->first == pair->second) {
      return UsageError(kCommand, std::string(name) + " takes two different numbers LO,HI " +
                                      "within -" + std::to_string(limit) + " ... " +
                                      std::to_string(limit));
    }
    sides = pair;
    return std::nullopt;
  };
}

std::optional<int> ParseOptions(Arguments args, Options& options) {
  const CommandLine line{
      kCommand,
      kHelp,
      {
          {"--lat", true, BoxSides("--lat", 90, options.lat)},
          {"--long", true, BoxSides("--long", 180, options.lon)},
          {"--step", true,
           Parsed(kCommand, options.step,
                  [](std::string_view value) {
                    const auto pair = ParseNumberPair(value);
                    return pair && pair->first > 0.0 && pair->second > 0.0 ? pair : std::nullopt;
                  },
                  "--step takes two numbers DLAT,DLONG above 0")},
          {"--size", true,
           Parsed(kCommand, options.size,
                  [](std::string_view value) {
                    const auto size = ParseSize(value, kMaxPixels);
                    const bool fits = size && int64_t{size->first} * size->second <= kMaxPixels;
                    return fits ? size : std::nullopt;
                  },
                  "--size takes WxH in whole pixels, at most 3000000 pixels in all")},
      },
      // One OUT; "-" names no pair of files.
      [&options](std::string_view out) -> OptionOutcome {
        if (!options.out.empty() || out == "-") return UnknownOption(kCommand, out);
        options.out = out;
        return std::nullopt;
      }};
  if (const OptionOutcome outcome = ReadCommandLine(line, args)) return outcome;
  if (options.out.empty()) return UsageError(kCommand, "the output file OUT is required");
  if (!options.lat || !options.lon) return UsageError(kCommand, "--lat and --long are required");
  return std::nullopt;
}

}  // namespace

int RunEmptyMap(Arguments args) {
  Options options;
  if (const std::optional<int> status = ParseOptions(args, options)) return *status;
  const auto app = OffscreenApplication();
  TGeoMap map;
  map.SetSuppressPaint(true);
  try {
    map.CreateAndLoadEmptyMap(options.out, options.lat->first, options.lon->first,
                              options.lat->second, options.lon->second, options.step.first,
                              options.step.second, options.size.first, options.size.second,
                              nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", kCommand, error.what());
    return kExitBadInput;
  }
  const std::string stem = StripExtension(options.out);
  std::printf("%s.bmp\n%s.xml\n", stem.c_str(), stem.c_str());
  return kExitOk;
}

}  // namespace geomap
