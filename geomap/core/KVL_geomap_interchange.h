// GIS interchange: calibrations and landmarks to and from the formats that GIS programs read.
//
//   KVL_geomap_interchange_worldfile.h  world files (.jgw, .bpw, .wld) of the affine models
//   KVL_geomap_interchange_points.h     QGIS georeferencer .points files of the point models
//   KVL_geomap_interchange_ozimap.h     OziExplorer .map files of the lat/long and UTM models
//   KVL_geomap_interchange_kml.h        KML ground overlays of a map's corners
//   KVL_geomap_interchange_kmz.h        KMZ archives of a ground overlay and its map image
//   KVL_geomap_interchange_crs.h        the EPSG CRSs that .points files name
//   KVL_geomap_interchange_gpx.h        landmarks as GPX 1.1 waypoints
//   KVL_geomap_interchange_geojson.h    landmarks as GeoJSON point features
//
// Every reader and writer says what went wrong in a TInterchangeResult instead of raising: a
// reader leaves the calibration or the store unchanged when it fails, and names the line (or the
// element) at fault. The calibration formats work on the whole text of a file (KMZ on its KML
// document), which LoadInterchangeText and SaveInterchangeText move to and from files unchanged
// (UTF-8 or ASCII, no code page); the landmark formats, whose files grow with the store, also
// read from a TInterchangeInput and write to a TInterchangeOutput, which hold only a block of a
// file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An interchange read or write either succeeds whole or fails with one message.
enum class TInterchangeStatus : uint8_t { Ok, Failed };

// What a read or write found, in the shape the calibration and landmark file readers share
// (status, line, description, bool). True means it succeeded: a reader changed the calibration
// or the store, a writer produced the text; false means nothing changed. As for the calibration
// file read, true says nothing about how well a calibration fits (the control's Boolean result,
// TCalFileResult::GraticuleFitted).
struct TInterchangeResult {
  bool Ok = false;
  int64_t Line = 0;     // 1-based line of the first problem; 0 when none or not known
  // What is wrong, naming the line or element; on success empty, or a warning where a writer
  // says so (a .map file written for WGS 84 in place of another datum).
  std::string Message;
  int32_t Skipped = 0;  // entries passed over on purpose: disabled points, non-point features

  // Told by Ok, so that the readers that set Ok keep one fact.
  TInterchangeStatus Status() const {
    return Ok ? TInterchangeStatus::Ok : TInterchangeStatus::Failed;
  }
  explicit operator bool() const { return Ok; }
  std::string Description() const { return Message; }
};

// A success with nothing skipped.
inline TInterchangeResult InterchangeOk() { return {true, 0, {}, 0}; }
// A failure at Line (0: no line) with the message "line N: Reason" (just Reason without a line).
TInterchangeResult InterchangeFailure(int64_t Line, const std::string& Reason);

// 1-based line of the byte at Offset of Text (offsets past the end count as the last line).
int64_t LineOfOffset(std::string_view Text, std::size_t Offset);

// LineOfOffset for a reader that asks at rising offsets: each byte is counted once, so naming
// the line of every entry keeps the read linear. A smaller offset starts the count again.
class TLineCounter {
 public:
  explicit TLineCounter(std::string_view Text) : FText(Text) {}
  int64_t LineOf(std::size_t Offset);

 private:
  std::string_view FText;
  std::size_t FOffset = 0;
  int64_t FLine = 1;
};

// The bytes of the regular file Path; false (Text unchanged) when it is not one, cannot be read
// or does not fit in memory.
bool LoadInterchangeText(const std::string& Path, std::string& Text);
// Replaces the file Path by Text atomically; failures raise EFileError naming the file.
void SaveInterchangeText(const std::string& Path, const std::string& Text);

class TStream;

// Where a writer puts its text: appended to a string, or handed to a stream in blocks, so that a
// file of a million landmarks is never held whole in memory. Stream failures raise EFileError.
class TInterchangeOutput {
 public:
  explicit TInterchangeOutput(std::string& Text) : FTarget(&Text) {}
  explicit TInterchangeOutput(TStream& Stream) : FTarget(&FBuffer), FStream(&Stream) {}

  TInterchangeOutput& operator<<(std::string_view Piece) {
    FTarget->append(Piece);
    if (FStream && FBuffer.size() >= kBlockSize) Flush();
    return *this;
  }
  TInterchangeOutput& operator<<(char C) {
    FTarget->push_back(C);
    return *this;
  }
  // Hands the text buffered so far to the stream (nothing to do for a string).
  void Flush();

 private:
  static constexpr std::size_t kBlockSize = 1 << 16;
  std::string FBuffer;
  std::string* FTarget;
  TStream* FStream = nullptr;
};

// What a reader takes its bytes from: a text in memory, or a stream read in blocks. A reader looks
// at a window of the bytes, widens it with More and drops from its front what it is done with, so
// that only the part of a file it works on is in memory. Stream failures raise EFileError.
class TInterchangeInput {
 public:
  explicit TInterchangeInput(std::string_view Text) : FWindow(Text) {}
  // Blocks of BlockSize bytes (at least 1).
  explicit TInterchangeInput(TStream& Stream, std::size_t BlockSize = kDefaultBlockSize)
      : FStream(&Stream), FBlockSize(std::max<std::size_t>(BlockSize, 1)) {}

  std::string_view Window() const { return FWindow; }
  // Appends the next block of the stream to the window; false at the end of the input.
  bool More();
  // Drops the first Count bytes (at most the window's size) of the window.
  void Drop(std::size_t Count);
  // 1-based line of the byte at Offset of the window.
  int64_t LineAt(std::size_t Offset) const;
  // Offset in the whole input of the window's first byte.
  uint64_t Dropped() const { return FDropped; }

 private:
  static constexpr std::size_t kDefaultBlockSize = 1 << 20;
  std::string_view FWindow;
  TStream* FStream = nullptr;
  std::size_t FBlockSize = kDefaultBlockSize;
  std::string FBuffer;  // a stream's bytes; the window is its tail
  uint64_t FDropped = 0;
  int64_t FDroppedLines = 0;
};

// The shortest text that reads back to the same double, "." as decimal mark in every locale.
std::string InterchangeNumber(double Value);
// The comma-separated fields of Line, each without the blanks at its ends.
std::vector<std::string_view> InterchangeFields(std::string_view Line);

// The lines of a text one at a time, without the line end and the blanks at their ends.
class TInterchangeLines {
 public:
  explicit TInterchangeLines(std::string_view Text) : FText(Text) {}
  // The next line; false after the last.
  bool Next(std::string_view& Line);
  // 1-based number of the line Next gave last; 0 before the first.
  int64_t Number() const { return FNumber; }

 private:
  std::string_view FText;
  std::size_t FStart = 0;
  int64_t FNumber = 0;
};

// A pixel coordinate rounded to a whole pixel (halves to even), as our calibration stores them;
// none outside int32_t.
std::optional<int32_t> InterchangeWholePixel(double Value);
// Text without the blanks (space, tab, carriage return) at its ends.
std::string_view InterchangeTrimmed(std::string_view Text);
// A whole text read as a double ("." only, optional sign and exponent, blanks at the ends
// ignored); false for anything else, and for values that are not finite.
bool ParseInterchangeNumber(std::string_view Text, double& Value);
