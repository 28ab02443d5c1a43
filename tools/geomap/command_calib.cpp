// geomap calib: fits a map calibration to calibration points, reports the fit, and converts
// between map image pixels and geographic coordinates with it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_files_calibration.h"
#include "calib_points.h"
#include "calib_report.h"
#include "commands.h"
#include "file_checks.h"
#include "line_filter.h"
#include "model_options.h"
#include "options.h"
#include "text_fields.h"

namespace geomap {

namespace {

constexpr const char* kHelp =
    "usage: geomap calib --model NAME --points FILE [--precision N] [--pixels | --coords]\n"
    "       geomap calib --model utm --zone Z [--south] [--ellipsoid ID] --points FILE ...\n"
    "       geomap calib --file FILE [--id ID] [--precision N] [--pixels | --coords]\n"
    "\n"
    "Fits the calibration model NAME to the calibration points in FILE. Without --pixels\n"
    "and --coords it reports the fit; with one of them it converts the lines of standard\n"
    "input with the fitted calibration.\n"
    "\n"
    "With --file the calibration comes from a calibration file of the map control (the\n"
    "block ID, or the first block): its model, zone, ellipsoid and points, refitted. Its\n"
    "points are numbered in the report in the order of the file; a parabolicip\n"
    "calibration is reported by its quality only.\n"
    "\n"
    "Models (the names of calibration files) and the points each needs at least:\n"
    "  biquadraticpn      second-order polynomials in both directions          6\n"
    "  conicconformal     cone apex; radius ~ latitude, angle ~ longitude      3\n"
    "  millercylindrical  Miller cylindrical projection                        3\n"
    "  equirect           affine: equirectangular maps                         3\n"
    "  utm                affine in UTM northing and easting of one zone       3\n"
    "(parabolicip is fitted to meridians and parallels, not to points.)\n"
    "\n"
    "Points file: one point a line, \"latitude longitude x y\": the position in decimal\n"
    "degrees (north and east positive) and its map image pixel, column x and row y in\n"
    "whole pixels from the top left corner. Under utm a line is \"northing easting x y\",\n"
    "in metres in zone Z; with --south the northings include the southern false northing\n"
    "of 10000000 m. At most 200 points; blank lines and lines starting with # are ignored.\n"
    "\n"
    "Report: the fitted parameters; CalibQuality, the standard deviations in x and in y\n"
    "of the stored minus the fitted pixel; a table of the points (by their line in FILE)\n"
    "with fitted pixel and residuals dx dy, stored minus fitted, in pixels; and the root\n"
    "mean square of the residual distances. A fitted pixel is rounded to the whole pixel,\n"
    "as the calibration converts.\n"
    "\n"
    "Conversion, one output line for each input line:\n"
    "  --pixels  input \"x y\" (map image pixels, whole numbers), output \"latitude\n"
    "            longitude\" in degrees, under utm as well\n"
    "  --coords  input \"latitude longitude\" in degrees, output \"x y\" in map image pixels;\n"
    "            under utm the position is projected in its own zone\n"
    "Only the converted lines are written; run without the option to see the fit.\n"
    "\n"
    "Options:\n"
    "  --model NAME    calibration model, see above (case does not matter)\n"
    "  --points FILE   calibration points\n"
    "  --file FILE     calibration file (instead of --model and --points)\n"
    "  --id ID         data identifier of the block in the calibration file\n"
    "  --zone Z        UTM zone of the points, 1 ... 60 (utm only, required)\n"
    "  --south         southern hemisphere (utm only)\n"
    "  --ellipsoid ID  reference ellipsoid (utm only), default gelWGS84; the identifiers\n"
    "                  are listed by 'geomap ellipsoids'\n"
    "  --precision N   decimals of the coordinates written, 0 ... 17; default 9 for\n"
    "                  degrees, 3 for metres\n"
    "  --pixels        convert pixels to coordinates\n"
    "  --coords        convert coordinates to pixels\n"
    "  --help          this text\n"
    "\n"
    "Numbers are separated by blanks, tabs or commas and use \".\" as decimal mark. On\n"
    "standard input, blank lines and lines starting with # are copied to the output\n"
    "unchanged; a line that cannot be converted is reported on standard error with its\n"
    "line number and gives an empty output line.\n"
    "\n"
    "Exit status: 0 on success; 1 when the points or calibration file cannot be read, has\n"
    "a bad line or too few points, the fit fails, or some input line did not convert; 2\n"
    "for a bad command line.\n"
    "\n"
    "Example (points of a map at 100 pixels a degree with 50N 10E at the top left):\n"
    "  echo \"150 250\" | geomap calib --model equirect --points map.txt --pixels\n"
    "                                                      -> 47.500000000 11.500000000\n";

constexpr const char* kCommand = "geomap calib";

enum class Conversion { none, pixels, coords };

struct Options {
  ModelOptions model;
  std::string pointsFile;
  std::string calibFile;
  std::optional<std::string> dataId;
  std::optional<int> precision;
  Conversion conversion = Conversion::none;
};

// Checks what the options say together once they are all read.
std::optional<int> CheckOptions(Options& options) {
  if (!options.calibFile.empty()) {
    if (options.model.Given() || !options.pointsFile.empty()) {
      return UsageError(kCommand,
                        "--file takes the model, points, zone and ellipsoid from the file");
    }
    return std::nullopt;
  }
  if (options.dataId) return UsageError(kCommand, "--id goes with --file");
  if (!options.model.name) return UsageError(kCommand, "--model is required");
  if (options.pointsFile.empty()) return UsageError(kCommand, "--points is required");
  return CheckModelOptions(kCommand, options.model);
}

// Fills Options from the arguments; returns an exit status when the command should end there.
std::optional<int> ParseOptions(Arguments args, Options& options) {
  const auto conversion = [&options](Conversion chosen) -> OptionHandler {
    return [&options, chosen](std::string_view) -> OptionOutcome {
      if (options.conversion != Conversion::none) {
        return UsageError(kCommand, "give one of --pixels and --coords");
      }
      options.conversion = chosen;
      return std::nullopt;
    };
  };
  CommandLine line{kCommand,
                   kHelp,
                   {
                       {"--points", true, StoreIn(options.pointsFile)},
                       {"--file", true, StoreIn(options.calibFile)},
                       {"--id", true, StoreIn(options.dataId)},
                       {"--pixels", false, conversion(Conversion::pixels)},
                       {"--coords", false, conversion(Conversion::coords)},
                       PrecisionOption(kCommand, options.precision),
                   },
                   nullptr};
  AddModelOptions(kCommand, options.model, line.options);
  if (const OptionOutcome outcome = ReadCommandLine(line, args)) return outcome;
  return CheckOptions(options);
}

// Reads the points file; reports its problems and returns nullopt when it is not usable.
std::optional<std::vector<CalibPoint>> ReadPoints(const Options& options) {
  const std::string prefix = std::string(kCommand) + ": " + options.pointsFile + ": ";
  std::ifstream file(options.pointsFile);
  if (!file) {
    std::cerr << prefix << "cannot open the points file\n";
    return std::nullopt;
  }
  const char* form = options.model.model == cmUTM ? "northing easting" : "latitude longitude";
  auto points = ReadCalibPoints(file, std::cerr, prefix, form, kMaxCalQuads);
  const int needed = MinimumPoints(options.model.model);
  if (points && static_cast<int>(points->size()) < needed) {
    std::cerr << prefix << "model " << CalibModelName(options.model.model) << " needs at least "
              << needed << " calibration points, found " << points->size() << '\n';
    return std::nullopt;
  }
  return points;
}

// Stores the points and fits the model at once, so that no intermediate set of points is fitted.
// There is no image: it is taken to reach to the last point (Image), so that the conic apex
// search starts from the middle of the points.
void Fit(const Options& options, const std::vector<CalibPoint>& points, TFixedImageExtent& Image,
         TGeoCalibration& calib) {
  calib.StoreCalibModel(options.model.model);
  TCalibData data = calib.CalibData();
  data.UTMZone = options.model.zone.value_or(data.UTMZone);
  data.UTMSouth = options.model.south;
  data.Ellipsoid = options.model.ellipsoid.value_or(gelWGS84);
  data.NumCalQuads = 0;
  Image.Size = TImageSize{};
  for (const CalibPoint& p : points) {
    data.CalQuads[++data.NumCalQuads] = TCalQuad{p.first, p.second, p.x, p.y};
    Image.Size.Width = std::max(Image.Size.Width, p.x);
    Image.Size.Height = std::max(Image.Size.Height, p.y);
  }
  calib.SetCalibData(data);
  calib.RecalcCalibration();
}

// Reads the calibration file and refits it over an image reaching to its last point, as Fit
// does; reports its problems and returns nullopt when it is not usable.
std::optional<std::vector<CalibPoint>> LoadCalibration(const Options& options,
                                                       TFixedImageExtent& Image,
                                                       TGeoCalibration& calib) {
  const std::string prefix = std::string(kCommand) + ": " + options.calibFile + ": ";
  const TCalFileResult result =
      LoadCalDataFromXML(calib, options.calibFile, options.dataId.value_or(""));
  if (!result) {
    std::cerr << prefix;
    if (result.Status == TCalFileStatus::CannotOpen) {
      std::cerr << "cannot open the calibration file\n";
    } else if (result.Status == TCalFileStatus::NoBlock) {
      std::cerr << "no calibration block"
                << (options.dataId ? " with the identifier \"" + *options.dataId + "\"" : "")
                << '\n';
    } else {
      // The reason without the component prefix that the map control's messages carry.
      const size_t reason = result.Message.find("\": ");
      std::cerr << "line " << result.Line << ": "
                << (reason == std::string::npos ? result.Message : result.Message.substr(reason + 3))
                << '\n';
    }
    return std::nullopt;
  }
  std::vector<CalibPoint> points;
  const TCalibData& data = calib.CalibData();
  Image.Size = TImageSize{};
  for (int32_t i = 1; i <= data.NumCalQuads; ++i) {
    const TCalQuad& q = data.CalQuads[i];
    points.push_back(CalibPoint{q.Latitude, q.Longitude, q.MapX, q.MapY, i});
    Image.Size.Width = std::max(Image.Size.Width, q.MapX);
    Image.Size.Height = std::max(Image.Size.Height, q.MapY);
  }
  for (int32_t l = 1; l <= data.NumCalLines; ++l) {
    for (int32_t p = 1; p <= data.CalLines[l].NumPoints; ++p) {
      Image.Size.Width = std::max(Image.Size.Width, data.CalLines[l].CalPoints[p].X);
      Image.Size.Height = std::max(Image.Size.Height, data.CalLines[l].CalPoints[p].Y);
    }
  }
  if (calib.CalibModel() == cmParabolicIp) points.clear();  // fitted to lines, not to points
  calib.RecalcCalibration();
  return points;
}

std::optional<std::string> PixelToCoords(const TGeoCalibration& calib, int decimals,
                                         std::string_view line, std::string& problem) {
  const auto numbers = ParseNumbers(line);
  const auto x = numbers && numbers->size() == 2 ? WholeNumber((*numbers)[0]) : std::nullopt;
  const auto y = x ? WholeNumber((*numbers)[1]) : std::nullopt;
  if (!y) {
    problem = "expected \"x y\" in whole map image pixels";
    return std::nullopt;
  }
  bool latValid = false;
  bool longValid = false;
  const double lat = calib.CalcLatitude(*x, *y, latValid);
  const double lon = calib.CalcLongitude(*x, *y, longValid);
  if (!latValid || !longValid) {
    problem = "the calibration gives no position for this pixel";
    return std::nullopt;
  }
  return FormatFixed(lat, decimals) + ' ' + FormatFixed(lon, decimals);
}

std::optional<std::string> CoordsToPixel(const TGeoCalibration& calib, std::string_view line,
                                         std::string& problem) {
  const auto numbers = ParseNumbers(line);
  if (!numbers || numbers->size() != 2) {
    problem = "expected \"latitude longitude\" in decimal degrees";
    return std::nullopt;
  }
  const double lat = (*numbers)[0];
  const double lon = (*numbers)[1];
  // The UTM projection is defined on these ranges only.
  if (calib.CalibModel() == cmUTM && (std::abs(lat) > 90 || std::abs(lon) > 180)) {
    problem = "latitude must lie in -90 ... 90 and longitude in -180 ... 180 degrees";
    return std::nullopt;
  }
  int32_t x = 0;
  int32_t y = 0;
  if (!calib.CalcPixelCoords(lat, lon, x, y)) {
    problem = "the calibration gives no pixel for this position";
    return std::nullopt;
  }
  return std::to_string(x) + ' ' + std::to_string(y);
}

}  // namespace

int RunCalib(Arguments args) {
  Options options;
  if (const std::optional<int> status = ParseOptions(args, options)) return *status;
  TFixedImageExtent image;
  TGeoCalibration calib(image);
  std::optional<std::vector<CalibPoint>> points;
  const bool fromFile = !options.calibFile.empty();
  const std::string& input = fromFile ? options.calibFile : options.pointsFile;
  if (IsDirectory(input)) {
    std::cerr << kCommand << ": " << input << ": is a directory\n";
    return kExitBadInput;
  }
  try {
    if (fromFile) {
      points = LoadCalibration(options, image, calib);
      if (!points) return kExitBadInput;
    } else {
      points = ReadPoints(options);
      if (!points) return kExitBadInput;
      Fit(options, *points, image, calib);
    }
  } catch (const EFileError& error) {
    std::cerr << kCommand << ": " << error.what() << '\n';  // the message names the file
    return kExitBadInput;
  } catch (const EKVLError& error) {
    std::cerr << kCommand << ": " << input << ": the fit failed: " << error.what() << '\n';
    return kExitBadInput;
  }

  const bool metres = calib.CalibModel() == cmUTM && options.conversion == Conversion::none;
  const int decimals = options.precision.value_or(metres ? kMetreDecimals : kDegreeDecimals);
  switch (options.conversion) {
    case Conversion::none:
      PrintCalibReport(calib, *points, decimals, std::cout);
      return kExitOk;
    case Conversion::pixels:
      return FilterLines(std::cin, std::cout, std::cerr, kCommand,
                         [&calib, decimals](std::string_view line, std::string& problem) {
                           return PixelToCoords(calib, decimals, line, problem);
                         });
    case Conversion::coords:
      return FilterLines(std::cin, std::cout, std::cerr, kCommand,
                         [&calib](std::string_view line, std::string& problem) {
                           return CoordsToPixel(calib, line, problem);
                         });
  }
  return kExitOk;
}

}  // namespace geomap
