// geomap convert: moves a calibration or landmarks between our XML files and the formats GIS
// programs read (world files, QGIS .points, OziExplorer .map, KMZ, GPX, GeoJSON), choosing the
// formats by extension.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include "KVL_geomap_files_calibration.h"
#include "KVL_geomap_files_landmarks.h"
#include "KVL_geomap_interchange_formats.h"
#include "KVL_geomap_interchange_kml.h"
#include "KVL_geomap_interchange_kmz.h"
#include "commands.h"
#include "file_checks.h"
#include "model_options.h"
#include "options.h"
#include "pair_option.h"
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
    "  .map             OziExplorer map file: up to 30 calibration points\n"
    "  .kmz             KML ground overlay and its map image (Google Earth): the image\n"
    "                   corners\n"
    "  .gpx             GPX 1.1 waypoints: landmarks\n"
    "  .geojson .json   GeoJSON point features: landmarks\n"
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
    "  --image FILE     the map image put into a .kmz (default: the calibration's map\n"
    "                   file, beside IN); its size is read from it when --size is not given\n"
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

// The format of a file named on the command line: a GIS format, or our XML file when none.
using Format = std::optional<TInterchangeFormat>;

struct Options {
  std::string in;
  std::string out;
  Format inFormat;
  Format outFormat;
  TInterchangeContent content = TInterchangeContent::Calibration;
  std::string id;
  ModelOptions model;
  TImageSize size;
  std::string image;
};

int InputError(const Options& options, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.in.c_str(), message.c_str());
  return kExitBadInput;
}

int OutputError(const Options& options, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.out.c_str(), message.c_str());
  return kExitBadInput;
}

// The format of Path; a usage error when its extension names none.
std::optional<int> ReadFormat(const std::string& path, Format& format) {
  format = InterchangeFormatOf(path);
  if (format || LoweredExtension(path) == "xml") return std::nullopt;
  std::string known = ".xml";
  const std::size_t count = std::size(kInterchangeExtensions);
  for (std::size_t i = 0; i < count; ++i) {
    known += i + 1 < count ? ", ." : " or .";
    known += kInterchangeExtensions[i].Extension;
  }
  return UsageError(kCommand, "\"" + path + "\": unknown extension; use " + known);
}

std::optional<TInterchangeContent> ContentOf(Format format) {
  if (!format) return std::nullopt;  // our XML file holds either
  return InterchangeContent(*format);
}

// Checks what the options say together once they are all read.
std::optional<int> CheckOptions(Options& options) {
  if (options.out.empty()) return UsageError(kCommand, "give the files IN and OUT");
  if (const std::optional<int> status = ReadFormat(options.in, options.inFormat)) return status;
  if (const std::optional<int> status = ReadFormat(options.out, options.outFormat)) return status;
  const std::optional<TInterchangeContent> in = ContentOf(options.inFormat);
  const std::optional<TInterchangeContent> out = ContentOf(options.outFormat);
  if (!in && !out) {
    return UsageError(kCommand, "one of the files must be a world file, .points, .map, .kmz, "
                                ".gpx or .geojson");
  }
  if (in && out && in != out) {
    return UsageError(kCommand, "a calibration and landmarks cannot be converted into each other");
  }
  options.content = in ? *in : *out;
  if (in != TInterchangeContent::Calibration && options.model.Given()) {
    return UsageError(kCommand,
                      "--model, --zone, --south and --ellipsoid go with a world file or "
                      ".points input");
  }
  if (options.inFormat == TInterchangeFormat::OziMap && options.model.Given()) {
    return UsageError(kCommand, "a .map names its own projection and datum: no --model, --zone, "
                                "--south or --ellipsoid");
  }
  if (options.inFormat == TInterchangeFormat::Kmz && options.model.Given()) {
    return UsageError(kCommand, "a .kmz is read as an equirect map on WGS 84: no --model, "
                                "--zone, --south or --ellipsoid");
  }
  if (!options.image.empty() && options.outFormat != TInterchangeFormat::Kmz) {
    return UsageError(kCommand, "--image goes with a .kmz output");
  }
  if (const std::optional<int> status = CheckModelOptions(kCommand, options.model)) return status;
  if (options.inFormat == TInterchangeFormat::WorldFile && options.size.Width == 0) {
    return UsageError(kCommand, "a world file does not hold the image size: give --size WxH");
  }
  return std::nullopt;
}

// Fills Options from the arguments; returns an exit status when the command should end there.
std::optional<int> ParseOptions(Arguments args, Options& options) {
  CommandLine line{kCommand,
                   kHelp,
                   {
                       {"--id", true, StoreIn(options.id)},
                       {"--image", true, StoreIn(options.image)},
                       {"--size", true,
                        Parsed(kCommand, options.size,
                               [](std::string_view value) -> std::optional<TImageSize> {
                                 const auto size =
                                     ParseSize(value, std::numeric_limits<int32_t>::max());
                                 if (!size) return std::nullopt;
                                 return TImageSize{size->first, size->second};
                               },
                               "--size takes WIDTHxHEIGHT in pixels, for example 800x600")},
                   },
                   [&options](std::string_view file) -> OptionOutcome {
                     if (options.in.empty()) {
                       options.in = file;
                     } else if (options.out.empty()) {
                       options.out = file;
                     } else {
                       return UsageError(kCommand, "more than two files given");
                     }
                     return std::nullopt;
                   }};
  AddModelOptions(kCommand, options.model, line.options);
  if (const OptionOutcome outcome = ReadCommandLine(line, args)) return outcome;
  return CheckOptions(options);
}

// Reads the calibration of IN; an exit status when that fails.
std::optional<int> ReadCalibration(const Options& options, TGeoCalibration& calib) {
  if (!options.inFormat) {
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
  if (options.model.model == cmUTM) {
    calib.SetUTMZone(*options.model.zone);
    calib.SetUTMHemisphere(options.model.south ? hemiSouth : hemiNorth);
    calib.SetEllipsoid(options.model.ellipsoid.value_or(gelWGS84));
  }
  const TInterchangeResult read = ReadInterchangeCalibration(*options.inFormat, text, options.size,
                                                             options.model.model, calib);
  if (read.Skipped > 0) {
    std::fprintf(stderr, "%s: %s: passed over %d disabled points\n", kCommand, options.in.c_str(),
                 read.Skipped);
  }
  if (!read) return InputError(options, read.Message);
  return std::nullopt;
}

// Saves a text a writer produced; a writer's warning goes to stderr.
int SaveWritten(const Options& options, const TInterchangeResult& written,
                const std::string& text) {
  if (!written) return OutputError(options, written.Message);
  SaveInterchangeText(options.out, text);
  if (!written.Message.empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.out.c_str(), written.Message.c_str());
  }
  return kExitOk;
}

int WriteCalibration(const Options& options, TGeoCalibration& calib) {
  if (!options.outFormat) {
    SaveCalDataAsXML(calib, options.out, options.id);
    return kExitOk;
  }
  std::string text;
  return SaveWritten(options, FormatInterchangeCalibration(*options.outFormat, calib, text), text);
}

// Reads the calibration of a KMZ, whose image gives the size unless --size does.
std::optional<int> ReadKmz(const Options& options, TFixedImageExtent& image,
                           TGeoCalibration& calib) {
  std::string kml;
  TImageSize size;
  const TInterchangeResult loaded = LoadKmz(options.in, kml, size);
  if (!loaded) return InputError(options, loaded.Message);
  if (options.size.Width == 0) image.Size = size;
  std::string name;
  const TInterchangeResult read = ReadKml(kml, image.Size, calib, name);
  if (!read) return InputError(options, "doc.kml: " + read.Message);
  return std::nullopt;
}

// Writes the KMZ of the calibration and its map image.
int WriteKmz(const Options& options, TFixedImageExtent& image, TGeoCalibration& calib) {
  std::string path = options.image;
  if (path.empty()) {
    const std::string name = calib.CalibData().MapFName;
    if (name.empty()) {
      return OutputError(options, "the calibration names no map image: give --image");
    }
    path = (std::filesystem::path(options.in).parent_path() / name).string();
  }
  if (options.size.Width == 0) {
    std::string bytes;
    std::optional<TImageSize> size;
    if (LoadInterchangeText(path, bytes)) size = ImageSizeOfHeader(bytes);
    if (!size) {
      return OutputError(options, "\"" + path + "\" is not a JPEG, PNG or BMP image");
    }
    image.Size = *size;
    calib.RecalcCalibration();
  }
  const TInterchangeResult written = SaveKmz(calib, path, options.out);
  return written ? kExitOk : OutputError(options, written.Message);
}

int ConvertCalibration(const Options& options) {
  TFixedImageExtent image(options.size);
  TGeoCalibration calib(image);
  const std::optional<int> status = options.inFormat == TInterchangeFormat::Kmz
                                        ? ReadKmz(options, image, calib)
                                        : ReadCalibration(options, calib);
  if (status) return *status;
  if (options.outFormat == TInterchangeFormat::Kmz) return WriteKmz(options, image, calib);
  return WriteCalibration(options, calib);
}

std::optional<int> ReadLandMarks(const Options& options, TLandMarkStore& store) {
  if (!options.inFormat) {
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
  const TInterchangeResult read = LoadInterchangeLandmarks(*options.inFormat, options.in, store);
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
  if (!options.outFormat) {
    SaveLandmarks(store, options.out, options.id);
    return kExitOk;
  }
  const TInterchangeResult written =
      SaveInterchangeLandmarks(*options.outFormat, store, options.out);
  return written ? kExitOk : OutputError(options, written.Message);
}

}  // namespace

int RunConvert(Arguments args) {
  Options options;
  if (const std::optional<int> status = ParseOptions(args, options)) return *status;
  if (IsDirectory(options.in)) return InputError(options, "is a directory");
  if (SameFile(options.in, options.out)) {
    return UsageError(kCommand, "IN and OUT are the same file");
  }
  try {
    return options.content == TInterchangeContent::Calibration ? ConvertCalibration(options)
                                                                : ConvertLandMarks(options);
  } catch (const EFileError& error) {
    std::fprintf(stderr, "%s: %s\n", kCommand, error.what());
  } catch (const EKVLError& error) {
    std::fprintf(stderr, "%s: %s: %s\n", kCommand, options.in.c_str(), error.what());
  }
  return kExitBadInput;
}

}  // namespace geomap
