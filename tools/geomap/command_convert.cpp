// geomap convert: moves a calibration or landmarks between our XML files and the formats GIS
// programs read (world files, QGIS .points, GPX, GeoJSON), choosing the formats by extension.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "KVL_geomap_files_calibration.h"
#include "KVL_geomap_files_landmarks.h"
#include "KVL_geomap_interchange_geojson.h"
#include "KVL_geomap_interchange_gpx.h"
#include "KVL_geomap_interchange_points.h"
#include "KVL_geomap_interchange_worldfile.h"
#include "KVL_stringl.h"
#include "commands.h"
#include "ellipsoid_option.h"
#include "file_checks.h"
#include "text_fields.h"

namespace geomap {

namespace {

constexpr const char* kHelp =
    "usage: geomap convert IN OUT [options]\n"
    "\n"
    "Converts a map calibration or a set of landmarks from the file IN to the file OUT.\n"
    "The formats follow from the extensions:\n"
    "  .xml             our calibration file (block \"geomap\") or landmark file (block\n"
    "                   \"gmlandmarks\"); which one follows from the other file\n"
    "  .jgw .bpw .wld   world file: the affine calibrations equirect and utm\n"
    "  .points          QGIS georeferencer points: the calibration points\n"
    "  .gpx             GPX 1.1 waypoints: landmarks\n"
    "  .geojson         GeoJSON point features: landmarks\n"
    "One of the two files must have a GIS format; calibration and landmark formats do not mix.\n"
    "\n"
    "Options:\n"
    "  --id ID          data identifier of the XML block read or written (reading: the\n"
    "                   first block when not given)\n"
    "  --model NAME     model of a calibration read from a world file (equirect or utm) or\n"
    "                   a .points file (biquadraticpn, conicconformal, millercylindrical,\n"
    "                   equirect, utm); default equirect\n"
    "  --zone Z         UTM zone, 1 ... 60 (--model utm only, required)\n"
    "  --south          southern hemisphere (--model utm only)\n"
    "  --ellipsoid ID   reference ellipsoid (--model utm only), default gelWGS84\n"
    "  --size WxH       map image size in pixels: required to read a world file, whose\n"
    "                   calibration points are put at the image corners; gives the corner\n"
    "                   coordinates written to a calibration XML file\n"
    "  --help           this text\n"
    "\n"
    "A world file and a .points file hold no projection: a UTM calibration needs --model utm\n"
    "and --zone again when it is read back. docs/interchange.md describes what each format\n"
    "keeps.\n"
    "\n"
    "Exit status: 0 on success; 1 when IN cannot be read or is not valid, the calibration\n"
    "cannot be written in the format of OUT (a world file takes only affine models), or OUT\n"
    "cannot be written; 2 for a bad command line.\n";

constexpr const char* kCommand = "geomap convert";

enum class Format { xml, worldFile, points, gpx, geojson };
enum class Kind { none, calibration, landmarks };

struct Options {
  std::string in;
  std::string out;
  Format inFormat = Format::xml;
  Format outFormat = Format::xml;
  Kind kind = Kind::none;
  std::string id;
  std::optional<std::string> modelName;
  TCalibModel model = cmEquiRect;
  std::optional<int> zone;
  bool south = false;
  std::optional<TGeoEllipsoid> ellipsoid;
  TImageSize size;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n(see 'geomap convert --help')\n", kCommand, message.c_str());
  return kExitUsage;
}

int InputError(const Options& options, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.in.c_str(), message.c_str());
  return kExitBadInput;
}

int OutputError(const Options& options, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.out.c_str(), message.c_str());
  return kExitBadInput;
}

std::optional<Format> FormatOf(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  const std::string ext = AsciiLowered(path.substr(dot + 1));
  if (ext == "xml") return Format::xml;
  if (ext == "jgw" || ext == "bpw" || ext == "wld") return Format::worldFile;
  if (ext == "points") return Format::points;
  if (ext == "gpx") return Format::gpx;
  if (ext == "geojson") return Format::geojson;
  return std::nullopt;
}

Kind KindOf(Format format) {
  switch (format) {
    case Format::worldFile:
    case Format::points:
      return Kind::calibration;
    case Format::gpx:
    case Format::geojson:
      return Kind::landmarks;
    case Format::xml:
      break;
  }
  return Kind::none;
}

std::optional<TImageSize> ParseSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> w = ParseInteger(text.substr(0, x));
  const std::optional<int> h = ParseInteger(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
  return TImageSize{*w, *h};
}

// Checks what the options say together once they are all read.
std::optional<int> CheckOptions(Options& options) {
  if (options.out.empty()) return UsageError("give the files IN and OUT");
  const std::optional<Format> in = FormatOf(options.in);
  const std::optional<Format> out = FormatOf(options.out);
  for (const auto& [path, format] : {std::pair{options.in, in}, std::pair{options.out, out}}) {
    if (!format) {
      return UsageError("\"" + path +
                        "\": unknown extension; use .xml, .jgw, .bpw, .wld, .points, .gpx or "
                        ".geojson");
    }
  }
  options.inFormat = *in;
  options.outFormat = *out;
  const Kind inKind = KindOf(*in);
  const Kind outKind = KindOf(*out);
  if (inKind == Kind::none && outKind == Kind::none) {
    return UsageError("one of the files must be a world file, .points, .gpx or .geojson");
  }
  if (inKind != Kind::none && outKind != Kind::none && inKind != outKind) {
    return UsageError("a calibration and landmarks cannot be converted into each other");
  }
  options.kind = inKind != Kind::none ? inKind : outKind;
  const bool modelInput = *in == Format::worldFile || *in == Format::points;
  if (!modelInput && (options.modelName || options.zone || options.south || options.ellipsoid)) {
    return UsageError(
        "--model, --zone, --south and --ellipsoid go with a world file or "
        ".points input");
  }
  if (options.modelName) {
    options.model = CalibModelFromName(*options.modelName);
    if (AsciiLowered(*options.modelName) != CalibModelName(options.model)) {
      return UsageError("unknown model \"" + *options.modelName + "\"");
    }
  }
  if (options.model == cmUTM && !options.zone) return UsageError("--model utm needs --zone");
  if (options.model != cmUTM && (options.zone || options.south || options.ellipsoid)) {
    return UsageError("--zone, --south and --ellipsoid go with --model utm");
  }
  if (*in == Format::worldFile && options.size.Width == 0) {
    return UsageError("a world file does not hold the image size: give --size WxH");
  }
  return std::nullopt;
}

// Fills Options from the arguments; returns an exit status when the command should end there.
std::optional<int> ParseOptions(Arguments args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool takesValue = arg == "--id" || arg == "--model" || arg == "--zone" ||
                            arg == "--ellipsoid" || arg == "--size";
    if (takesValue && i + 1 == args.size()) return UsageError(std::string(arg) + " needs a value");
    const std::string_view value = takesValue ? args[++i] : std::string_view();
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return kExitOk;
    } else if (arg == "--id") {
      options.id = value;
    } else if (arg == "--model") {
      options.modelName = std::string(value);
    } else if (arg == "--south") {
      options.south = true;
    } else if (arg == "--zone") {
      options.zone = ParseInteger(value);
      if (!options.zone || *options.zone < 1 || *options.zone > kUTMZoneCount) {
        return UsageError("--zone takes a whole number from 1 to 60");
      }
    } else if (arg == "--ellipsoid") {
      options.ellipsoid = FindEllipsoid(value);
      if (!options.ellipsoid) {
        return UsageError("unknown ellipsoid \"" + std::string(value) +
                          "\"; 'geomap ellipsoids' lists them");
      }
    } else if (arg == "--size") {
      const std::optional<TImageSize> size = ParseSize(value);
      if (!size) return UsageError("--size takes WIDTHxHEIGHT in pixels, for example 800x600");
      options.size = *size;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return UsageError("unknown option \"" + std::string(arg) + "\"");
    } else if (options.in.empty()) {
      options.in = arg;
    } else if (options.out.empty()) {
      options.out = arg;
    } else {
      return UsageError("more than two files given");
    }
  }
  return CheckOptions(options);
}

// Reads the calibration of IN; an exit status when that fails.
std::optional<int> ReadCalibration(const Options& options, TGeoCalibration& calib) {
  if (options.inFormat == Format::xml) {
    const TCalFileResult read = LoadCalDataFromXML(calib, options.in, options.id);
    if (read.Status == TCalFileStatus::CannotOpen) return InputError(options, "cannot open");
    if (read.Status == TCalFileStatus::NoBlock) {
      return InputError(
          options, "no calibration block" + (options.id.empty() ? "" : " \"" + options.id + "\""));
    }
    if (!read)
      return InputError(options, "line " + std::to_string(read.Line) + ": " + read.Message);
    return std::nullopt;
  }
  std::string text;
  if (!LoadInterchangeText(options.in, text)) return InputError(options, "cannot open");
  if (options.model == cmUTM) {
    calib.SetUTMZone(*options.zone);
    calib.SetUTMHemisphere(options.south ? hemiSouth : hemiNorth);
    calib.SetEllipsoid(options.ellipsoid.value_or(gelWGS84));
  }
  TInterchangeResult read;
  if (options.inFormat == Format::worldFile) {
    TWorldFile world;
    read = ParseWorldFile(text, world);
    if (read) read = CalibrationFromWorldFile(world, options.size, options.model, calib);
  } else {
    read = ReadPointsFile(text, options.model, calib);
    if (read.Skipped > 0) {
      std::fprintf(stderr, "%s: %s: passed over %d disabled points\n", kCommand, options.in.c_str(),
                   read.Skipped);
    }
  }
  if (!read) return InputError(options, read.Message);
  return std::nullopt;
}

int WriteCalibration(const Options& options, TGeoCalibration& calib) {
  if (options.outFormat == Format::xml) {
    SaveCalDataAsXML(calib, options.out, options.id);
    return kExitOk;
  }
  std::string text;
  TInterchangeResult written;
  if (options.outFormat == Format::worldFile) {
    TWorldFile world;
    written = WorldFileFromCalibration(calib, world);
    if (written) text = FormatWorldFile(world);
  } else {
    written = FormatPointsFile(calib, text);
  }
  if (!written) return OutputError(options, written.Message);
  SaveInterchangeText(options.out, text);
  return kExitOk;
}

int ConvertCalibration(const Options& options) {
  TFixedImageExtent image(options.size);
  TGeoCalibration calib(image);
  if (const std::optional<int> status = ReadCalibration(options, calib)) return *status;
  return WriteCalibration(options, calib);
}

std::optional<int> ReadLandMarks(const Options& options, TLandMarkStore& store) {
  if (options.inFormat == Format::xml) {
    const TLandMarkReadResult read = LoadLandMarks(store, options.in, options.id);
    if (!read.Found()) {
      return InputError(options, "cannot open, or no landmark block" +
                                     (options.id.empty() ? "" : " \"" + options.id + "\""));
    }
    if (read.Status != lrOk) {
      return InputError(options, "line " + std::to_string(read.Line) + ": " + read.Description());
    }
    return std::nullopt;
  }
  std::string text;
  if (!LoadInterchangeText(options.in, text)) return InputError(options, "cannot open");
  const TInterchangeResult read =
      options.inFormat == Format::gpx ? ReadGpx(text, store) : ReadGeoJson(text, store);
  if (!read) return InputError(options, read.Message);
  if (read.Skipped > 0) {
    std::fprintf(stderr, "%s: %s: passed over %d features that are not points\n", kCommand,
                 options.in.c_str(), read.Skipped);
  }
  return std::nullopt;
}

int ConvertLandMarks(const Options& options) {
  TLandMarkStore store;
  if (const std::optional<int> status = ReadLandMarks(options, store)) return *status;
  if (options.outFormat == Format::xml) {
    SaveLandmarks(store, options.out, options.id);
    return kExitOk;
  }
  std::string text;
  const TInterchangeResult written =
      options.outFormat == Format::gpx ? FormatGpx(store, text) : FormatGeoJson(store, text);
  if (!written) return OutputError(options, written.Message);
  SaveInterchangeText(options.out, text);
  return kExitOk;
}

}  // namespace

int RunConvert(Arguments args) {
  Options options;
  if (const std::optional<int> status = ParseOptions(args, options)) return *status;
  if (IsDirectory(options.in)) return InputError(options, "is a directory");
  if (SameFile(options.in, options.out)) return UsageError("IN and OUT are the same file");
  try {
    return options.kind == Kind::calibration ? ConvertCalibration(options)
                                             : ConvertLandMarks(options);
  } catch (const EFileError& error) {
    std::fprintf(stderr, "%s: %s\n", kCommand, error.what());
  } catch (const EKVLError& error) {
    std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.in.c_str(), error.what());
  }
  return kExitBadInput;
}

}  // namespace geomap
