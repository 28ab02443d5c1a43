// geomap emptymap: a blank graticule map of a latitude/longitude box with its calibration file.
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "../commands.h"
#include "KVL_geomap.h"
#include "KVL_geomap_images_blank.h"
#include "KVL_stringl.h"
#include "offscreen_app.h"
#include "pair_option.h"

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
constexpr int32_t kMaxSide = 3'000'000;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n(see 'geomap emptymap --help')\n", kCommand, message.c_str());
  return kExitUsage;
}

struct Options {
  std::string out;
  std::optional<std::pair<double, double>> lat, lon;
  std::pair<double, double> step{1.0, 1.0};
  std::pair<int32_t, int32_t> size{800, 600};
};

std::optional<int> ParseOptions(Arguments args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return kExitOk;
    }
    const bool takesValue = arg == "--lat" || arg == "--long" || arg == "--step" || arg == "--size";
    if (takesValue && i + 1 == args.size()) return UsageError(std::string(arg) + " needs a value");
    const std::string_view value = takesValue ? args[++i] : std::string_view();
    if (arg == "--lat" || arg == "--long") {
      const auto pair = ParseNumberPair(value);
      const double limit = arg == "--lat" ? 90.0 : 180.0;
      if (!pair || std::abs(pair->first) > limit || std::abs(pair->second) > limit ||
          pair->first == pair->second) {
        return UsageError(std::string(arg) + " takes two different numbers LO,HI within -" +
                          std::to_string(int(limit)) + " ... " + std::to_string(int(limit)));
      }
      (arg == "--lat" ? options.lat : options.lon) = pair;
    } else if (arg == "--step") {
      const auto pair = ParseNumberPair(value);
      if (!pair || pair->first <= 0.0 || pair->second <= 0.0) {
        return UsageError("--step takes two numbers DLAT,DLONG above 0");
      }
      options.step = *pair;
    } else if (arg == "--size") {
      const auto size = ParseSize(value, kMaxSide);
      if (!size || int64_t{size->first} * size->second > 3'000'000) {
        return UsageError("--size takes WxH in whole pixels, at most 3000000 pixels in all");
      }
      options.size = *size;
    } else if (!arg.starts_with("-") && options.out.empty()) {
      options.out = arg;
    } else {
      return UsageError("unknown option \"" + std::string(arg) + "\"");
    }
  }
  if (options.out.empty()) return UsageError("the output file OUT is required");
  if (!options.lat || !options.lon) return UsageError("--lat and --long are required");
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
