// geomap render: a calibrated map with its graticule and landmarks drawn by the map control into
// a PNG file, without a display.
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "../commands.h"
#include "../file_checks.h"
#include "../options.h"
#include "../pair_option.h"
#include "../text_fields.h"
#include "KVL_geomap.h"
#include "KVL_stringl.h"
#include "TBitmap.h"
#include "offscreen_app.h"

namespace geomap {

namespace {

constexpr const char* kHelp =
    "usage: geomap render --out PNG [--map FILE] [--calib FILE [--id ID]]\n"
    "                     [--landmarks FILE [--id ID]] [--size WxH]\n"
    "                     [--magnification M | --fit] [--center LAT,LONG]\n"
    "                     [--graticule lines|points|both|utm] [--grat-dist DEG]\n"
    "                     [--utm-dist M] [--max-pixels N]\n"
    "\n"
    "Draws a map as the map control shows it and writes the picture as a PNG file. The\n"
    "map image (JPEG or BMP) comes from --map, or from the calibration file, which names\n"
    "its map (looked for as named, then beside the calibration file); --map wins over\n"
    "the name in the file. An --id after --calib or --landmarks chooses the block of\n"
    "that file; without it the first block is read. --out may not name any of these\n"
    "files, which the picture would replace. A map image may have at most 3000000\n"
    "pixels unless --max-pixels allows more (up to what this computer's memory holds).\n"
    "\n"
    "The view is WxH pixels (default 800x600) and starts at the top left corner of the\n"
    "map at magnification 1. --magnification sets the scale (screen pixels per map\n"
    "pixel, 0.0001 ... 10000), --fit fits the whole map into the view, and --center\n"
    "centres the view on a position in decimal degrees (it needs a calibration).\n"
    "\n"
    "Overlay, drawn with the calibration:\n"
    "  --graticule lines   parallels and meridians      points  the calibration points\n"
    "              both    lines and points             utm     the UTM grid and points\n"
    "  --grat-dist DEG     spacing of parallels and meridians in degrees; 0 (default)\n"
    "                      chooses one from the map's extent\n"
    "  --utm-dist M        spacing of the UTM grid in metres; 0 (default) chooses one\n"
    "\n"
    "Exit status: 0 on success; 1 when a file cannot be read or written, or the position\n"
    "of --center is not on the map; 2 for a bad command line.\n"
    "\n"
    "Example:\n"
    "  geomap render --calib valley.xml --landmarks huts.xml --fit --graticule both \\\n"
    "                --out valley.png\n";

constexpr const char* kCommand = "geomap render";
constexpr int32_t kMaxViewSide = 20000;

int FileError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kCommand, message.c_str());
  return kExitBadInput;
}

struct Options {
  std::string out, mapFile, calibFile, landmarksFile;
  std::string calibId, landmarksId;
  std::pair<int32_t, int32_t> size{800, 600};
  std::optional<double> magnification;
  bool fit = false;
  std::optional<std::pair<double, double>> center;
  TShowGrat graticule = sgNone;
  double gratDist = 0.0;
  int32_t utmDist = 0;
  int64_t maxPixels = TGeoMap::kDefaultMaxMapPixels;
};

std::optional<TShowGrat> GraticuleFromName(std::string_view name) {
  if (name == "lines") return sgLines;
  if (name == "points") return sgPoints;
  if (name == "both") return sgPointsAndLines;
  if (name == "utm") return sgPointsAndUTMGrid;
  return std::nullopt;
}

// The value when it is one number alone.
std::optional<double> SingleNumber(std::string_view text) {
  const auto numbers = ParseNumbers(text);
  if (!numbers || numbers->size() != 1) return std::nullopt;
  return (*numbers)[0];
}

std::optional<int> ParseOptions(Arguments args, Options& options) {
  std::string* nextId = nullptr;  // set by --calib and --landmarks to the block an --id chooses
  std::string* lastId = nullptr;  // the --id of the file option just read
  const auto fileWithId = [&nextId](std::string& file, std::string& id) -> OptionHandler {
    return [&nextId, &file, &id](std::string_view value) -> OptionOutcome {
      file = value;
      nextId = &id;
      return std::nullopt;
    };
  };
  CommandLine line{
      kCommand,
      kHelp,
      {
          {"--fit", false, SetTrue(options.fit)},
          {"--out", true, StoreIn(options.out)},
          {"--map", true, StoreIn(options.mapFile)},
          {"--calib", true, fileWithId(options.calibFile, options.calibId)},
          {"--landmarks", true, fileWithId(options.landmarksFile, options.landmarksId)},
          {"--id", true,
           [&lastId](std::string_view value) -> OptionOutcome {
             if (!lastId) {
               return UsageError(kCommand,
                                 "--id goes right after --calib FILE or --landmarks FILE");
             }
             *lastId = value;
             return std::nullopt;
           }},
          {"--size", true,
           Parsed(kCommand, options.size,
                  [](std::string_view v) { return ParseSize(v, kMaxViewSide); },
                  "--size takes WxH in whole pixels, 1 ... 20000 each")},
          {"--magnification", true,
           Parsed(kCommand, options.magnification,
                  [](std::string_view v) {
                    const auto number = SingleNumber(v);
                    return number && *number > 0.0 ? number : std::nullopt;
                  },
                  "--magnification takes a number above 0")},
          {"--center", true,
           Parsed(kCommand, options.center, ParseNumberPair,
                  "--center takes LAT,LONG in decimal degrees")},
          {"--graticule", true,
           Parsed(kCommand, options.graticule, GraticuleFromName,
                  "--graticule takes lines, points, both or utm")},
          {"--grat-dist", true,
           Parsed(kCommand, options.gratDist,
                  [](std::string_view v) {
                    const auto degrees = SingleNumber(v);
                    return degrees && *degrees >= 0.0 ? degrees : std::nullopt;
                  },
                  "--grat-dist takes a number of degrees, 0 or more")},
          {"--utm-dist", true,
           Parsed(kCommand, options.utmDist,
                  [](std::string_view v) {
                    return IntegerIn(v, 0, std::numeric_limits<int>::max());
                  },
                  "--utm-dist takes whole metres, 0 or more")},
          {"--max-pixels", true,
           Parsed(kCommand, options.maxPixels,
                  [](std::string_view v) -> std::optional<int64_t> {
                    return IntegerIn(v, 1, std::numeric_limits<int>::max());
                  },
                  "--max-pixels takes a whole number of pixels, 1 or more")},
      },
      nullptr};
  // An --id must follow its file option at once: every option hands on the place for one.
  for (Option& option : line.options) {
    option.handle = [&nextId, &lastId, handle = std::move(option.handle)](std::string_view value) {
      nextId = nullptr;
      const OptionOutcome outcome = handle(value);
      lastId = nextId;
      return outcome;
    };
  }
  if (const OptionOutcome outcome = ReadCommandLine(line, args)) return outcome;
  if (options.out.empty()) return UsageError(kCommand, "--out is required");
  if (options.mapFile.empty() && options.calibFile.empty()) {
    return UsageError(kCommand,
                      "give --map, or --calib with a calibration file that names its map");
  }
  if (options.fit && options.magnification) {
    return UsageError(kCommand, "give one of --magnification and --fit");
  }
  return std::nullopt;
}

std::string Reason(const std::string& Message) {
  // The map control's messages begin with the component: Component "": reason.
  const size_t reason = Message.find("\": ");
  return reason == std::string::npos ? Message : Message.substr(reason + 3);
}

// Whether the map control reads the file as a map image; it takes any other file name as a
// name for the picture it already holds, which here would be a blank map.
bool IsMapImageName(const std::string& FileName) {
  const QString extension = QFileInfo(QString::fromStdString(FileName)).suffix().toLower();
  return extension == "jpg" || extension == "jpeg" || extension == "bmp";
}

int NotAMapImage(const std::string& FileName) {
  return FileError(FileName +
                   ": not a map image; a map is a JPEG (.jpg, .jpeg) or BMP (.bmp) file");
}

// Loads the calibration, the map and the landmarks; returns an exit status on failure. MapRead
// receives the map image file that the calibration names, as it was found.
std::optional<int> LoadFiles(const Options& options, TGeoMap& map, std::string& MapRead) {
  if (!options.calibFile.empty()) {
    const std::string directory = DirectoryPart(options.calibFile);
    map.OnMapImageRequest = [&](TGeoMap*, std::string& FileName) {
      const std::string beside = directory + FileName;
      if (!QFileInfo::exists(QString::fromStdString(FileName)) &&
          QFileInfo::exists(QString::fromStdString(beside))) {
        FileName = beside;
      }
      MapRead = FileName;
    };
    const TCalFileResult result = map.LoadCalDataFromXML(options.calibFile, options.calibId);
    map.OnMapImageRequest = nullptr;
    if (!result) {
      if (result.Status == TCalFileStatus::CannotOpen) {
        return FileError(options.calibFile + ": cannot open the calibration file");
      }
      if (result.Status == TCalFileStatus::NoBlock) {
        return FileError(options.calibFile + ": no calibration block" +
                         (options.calibId.empty() ? "" : " \"" + options.calibId + "\""));
      }
      return FileError(options.calibFile + ": line " + std::to_string(result.Line) + ": " +
                       Reason(result.Message));
    }
    if (options.mapFile.empty() && map.MapImgFile().empty()) {
      return FileError(options.calibFile + ": the map image \"" + map.CalibData().MapFName +
                       "\" that the calibration names was not found");
    }
    if (options.mapFile.empty() && !IsMapImageName(MapRead)) return NotAMapImage(MapRead);
  }
  if (!options.mapFile.empty()) {
    if (!IsMapImageName(options.mapFile)) return NotAMapImage(options.mapFile);
    map.SetMapImgFile(options.mapFile);
    if (map.MapImgFile().empty()) return FileError(options.mapFile + ": no such map image");
  }
  if (!options.landmarksFile.empty()) {
    if (!QFileInfo(QString::fromStdString(options.landmarksFile)).isReadable()) {
      return FileError(options.landmarksFile + ": cannot open the landmark file");
    }
    const TLandMarkReadResult result = map.LoadLandMarks(options.landmarksFile, options.landmarksId);
    if (!result) {
      return FileError(options.landmarksFile + ": no landmark block" +
                       (options.landmarksId.empty() ? "" : " \"" + options.landmarksId + "\""));
    }
    if (result.Status != lrOk) {
      return FileError(options.landmarksFile + ": line " + std::to_string(result.Line) + ": " +
                       result.Description());
    }
  }
  return std::nullopt;
}

}  // namespace

int RunRender(Arguments args) {
  Options options;
  if (const std::optional<int> status = ParseOptions(args, options)) return *status;
  for (const std::string* input : {&options.mapFile, &options.calibFile, &options.landmarksFile}) {
    if (IsDirectory(*input)) return FileError(*input + ": is a directory");
  }
  const auto app = OffscreenApplication();
  TGeoMap map;
  map.SetSuppressPaint(true);
  map.SetMaxMapPixels(options.maxPixels);
  map.resize(options.size.first, options.size.second);
  map.show();  // the control draws the map only while it is shown
  std::string mapRead;
  try {
    if (const std::optional<int> status = LoadFiles(options, map, mapRead)) return *status;
  } catch (const std::exception& error) {
    return FileError(error.what());
  }
  // Writing the picture over a file it was drawn from would destroy that file.
  for (const std::string& input :
       {options.mapFile, options.calibFile, options.landmarksFile, mapRead}) {
    if (SameFile(options.out, input)) {
      return UsageError(kCommand, "--out " + options.out + " is the input file " + input);
    }
  }
  map.SetShowGraticule(options.graticule);
  map.SetGratLineDist(options.gratDist);
  map.SetUTMGridDist(options.utmDist);
  if (options.magnification) map.SetMagnification(*options.magnification);
  if (options.fit) map.ZoomFitPage();
  if (options.center) {
    if (!map.IsPositionWithinMap(options.center->first, options.center->second)) {
      return FileError("the position of --center is not on this map");
    }
    map.BringLocationToCenter(options.center->first, options.center->second);
  }
  map.SetSuppressPaint(false);  // draws
  const QImage picture =
      map.Renderer().AuxBmp().Image().copy(0, 0, options.size.first, options.size.second);
  if (!picture.save(QString::fromStdString(options.out), "PNG")) {
    return FileError(options.out + ": cannot write the PNG file");
  }
  return kExitOk;
}

}  // namespace geomap
