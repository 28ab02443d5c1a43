// Calibration files: the calibration of a map (CalibData, the model, the map image file name) as
// one XML data block with the root tag "geomap", written to a text file (new or kept open, so that
// several blocks share one file) or to a byte stream, and read back from either.
//
//   <?xml version="1.0"?>                                  declaration (see the writers)
//                                                          one empty line
//   <!-- TGeoMap Calibration / KVL Component Suite -->
//   <geomap sig="DURERodov" vers="1.0" id="ID" model="utm" map="town.jpg" caption="Town">
//   <corners>
//   [48.20000,16.30000] [48.10000,16.30000] [48.10000,16.50000] [48.20000,16.50000]
//   </corners>
//   <resolution>12.500</resolution>                        when above 0
//   <utmzone>33</utmzone>                                  when 1 ... 60,
//   <utmsouth>FALSE</utmsouth>                             the same
//   <ellipsoid>gelWGS84</ellipsoid>
//   <calline type="meridian" value="16.4" npoints="3">     per calibration line
//   [10,20] [11,120] [12,220]
//   </calline>
//   <calquads npoints="1">                                 when there are quadruples
//   [48.15000,16.40000,100,200]
//   </calquads>
//   </geomap>
//
// Every list entry is followed by one blank. Coordinates have 5 decimals and the resolution 3,
// always with "."; a line's value is written with up to 15 significant digits and the decimal
// mark of the current C locale (LC_NUMERIC), and read with either mark. The texts (identifier,
// model, map file name, caption) are written with &, ", <, > as XML entities and read with the
// five predefined entities decoded, so they come back exactly; attribute names match in any case
// and values keep their case. Files are Windows-1252 (TTextFile), streams one byte a character.
//
// Capacities: a block with more than 4 corners, 25 calibration lines, 10 points in a line or 200
// quadruples is read up to the capacity, the surplus ignored; nothing past them is ever written.
// An unknown ellipsoid identifier and a UTM zone outside 0 ... 60 keep the cleared values
// (gelWGS84, no zone). Header values (identifier, model, map, caption) are trimmed, and a ">"
// between the quotes of a value does not end its tag.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "KVL_bytestream.h"
#include "KVL_geomap_calibration.h"
#include "KVL_textfile.h"

// ---- writing -----------------------------------------------------------------------------------
// Each writer first brings the corners and the resolution up to date (CalcExtentsAndResolution).
// MapFName is the map file name written, which the record then holds (as the block read back
// would give it): the control passes its map image's name; without it the record's own is
// written. File and stream errors (EFileError) propagate.

// Writes the block at the open file's position, with the declaration line when WithDeclaration,
// the resolution line only for a resolution above 0, the UTM lines only for a zone of 1 ... 60,
// and the quadruples only when there are some. The file stays open.
void WriteCalDataToOpenXMLFile(TGeoCalibration& Calib, TTextFile& File, bool WithDeclaration,
                               const std::string& DataID,
                               std::optional<std::string_view> MapFName = {});
// Replaces the file FileName by one holding the block with the declaration. The new file is
// written beside it and renamed over it, so on failure (an EFileError naming the file and the
// reason) the old file stays as it was.
void SaveCalDataAsXML(TGeoCalibration& Calib, const std::string& FileName,
                      const std::string& DataID, std::optional<std::string_view> MapFName = {});
// As SaveCalDataAsXML, but the record is written as it stands: corners and resolution are not
// recomputed (a record built for an image that does not exist yet).
void SaveCalRecordAsXML(const TGeoCalibration& Calib, const std::string& FileName,
                        const std::string& DataID);
// Writes the block at the stream's position, lines ending in CR LF. This form always has the
// declaration and the resolution line, never the UTM and ellipsoid lines, and always the
// quadruples element (npoints="0" and an empty list line when there are none). The stream then
// stands behind the block.
void SaveCalDataAsXML(TGeoCalibration& Calib, TStream& OutStream, const std::string& DataID,
                      std::optional<std::string_view> MapFName = {});

// ---- reading -----------------------------------------------------------------------------------

enum class TCalFileStatus : uint8_t {
  Ok,
  CannotOpen,        // the file could not be opened
  NoBlock,           // no block with the root tag "geomap" and the identifier
  BadLineType,       // a calibration line of a type other than parallel or meridian
  CountMismatch      // a list whose number of entries differs from its npoints
};

// What a read found, in the shape the landmark and interchange readers share (status, line,
// description, bool). True means the block was read and taken: the calibration was replaced.
// It is not the Boolean result of the calibration read, which says whether the graticule could be
// fitted: that is GraticuleFitted. A block whose lines allow no line-based calibration converts
// to true with GraticuleFitted false; a failed read converts to false, GraticuleFitted false.
struct TCalFileResult {
  TCalFileStatus Status = TCalFileStatus::NoBlock;
  // Line of the first problem, 1 for the first line read (the position reading started from);
  // 0 when there is none or the problem has no line (CannotOpen, NoBlock).
  int64_t Line = 0;
  std::string Message;   // Component "Name": reason; empty on success
  std::string MapFName;  // on success: the map image file the block names (may be empty), for
                         // the control to load
  // On success: whether the calibration lines allow the line-based calibration (at least two
  // parallels and two meridians of three or more points).
  bool GraticuleFitted = false;

  explicit operator bool() const { return Status == TCalFileStatus::Ok; }
  std::string Description() const { return Message; }
};

// Loads the map image a block names (its MapFName, not empty), for the control; it may raise.
using TCalImageLoader = std::function<void(const std::string& MapFName)>;

// Reads the block with the identifier DataID (compared ignoring case, blanks at the ends
// ignored; an empty DataID takes the first block) from the open file's position. On success the
// calibration record is replaced by the block's (map file name and caption included) and the
// model stored; then LoadImage, when given, loads the map image the block names, and the model
// step runs (RecalcCalibration, also when LoadImage raises). Corners and resolution are
// recomputed only where there is a model and a map image; otherwise the file's values stay. The
// file then stands behind the block's end line. A block that the input ends inside (a truncated
// file) is read up to there, an element without its end tag up to the end of the input. On
// failure the calibration is unchanged. Read errors of the file propagate.
TCalFileResult ReadCalDataFromOpenXMLFile(TGeoCalibration& Calib, TTextFile& File,
                                          const std::string& DataID,
                                          const TCalImageLoader& LoadImage = {});
// The same from the file FName (CannotOpen when it cannot be opened).
TCalFileResult LoadCalDataFromXML(TGeoCalibration& Calib, const std::string& FName,
                                  const std::string& DataID,
                                  const TCalImageLoader& LoadImage = {});
// The same from the stream's position, each byte one character, lines ending in LF or CR LF.
TCalFileResult LoadCalDataFromXML(TGeoCalibration& Calib, TMemoryStream& InStream,
                                  const std::string& DataID,
                                  const TCalImageLoader& LoadImage = {});
