// Landmark files: the landmarks of a store as one XML data block with the root tag "gmlandmarks"
// and one element per landmark, in a text file of their own or beside other blocks in a file that
// the application keeps open.
//
//   <?xml version="1.0"?>                                         with the declaration only
//
//   <!-- TGeoMap Landmarks / KVL Component Suite -->
//   <gmlandmarks sig="DURERodov" vers="1.0" id="Town">
//   <landmark lat="47.25" long="8.5" alti="400" class="3" ... capfst="0100"/>
//   </gmlandmarks>
//
// Every field of TLandMark is an attribute, written so that the reader gives back the same field:
// numbers in the shortest text that reads back exactly ("." as decimal mark whatever the locale),
// colours as eight hexadecimal digits, the time as "yyyymmddHHMMSS" to the second. The reader
// also takes "," as decimal mark and exponents, an element name in any case, and treats an absent
// attribute as empty (0, false, the empty text).
//
// Texts (identifier, caption, font name) are written with "&", the double quote, "<", ">", the
// control characters below 32 and the characters that Windows-1252 cannot hold as character
// references, and read back with the five predefined entities and numeric references decoded,
// so that every text round-trips; any other "&" reads as itself, so files without references
// read as before. Identifiers keep their first 15 and captions their first 80 characters in
// Windows-1252, counted after decoding.
//
// Not representable, and read back otherwise: lmUserDef and other symbols without a name
// (written as "userdef", read as lmCross), font style bits beyond the four named ones, times
// outside the years 1 ... 9999 (read as 0), numbers beyond +-1.7e308 and NaN (clamped, 0). The
// data identifier is matched as written: a double quote, "<" or ">" in it is written as "?".
#pragma once

#include <cstdint>
#include <string>

#include "KVL_geomap_landmarks.h"
#include "KVL_textfile.h"

inline constexpr const char* kLandMarkRootTag = "gmlandmarks";

// Writes the block of Store's landmarks at File's position, with the XML declaration first when
// XmlDeclaration is set. File stays open. File errors raise EFileError.
void WriteLandMarksToOpenXMLFile(const TLandMarkStore& Store, TTextFile& File,
                                 bool XmlDeclaration, const std::string& DataID);

// Replaces the file FileName by one holding the block, with the declaration. The new file is
// written beside it and renamed over it, so on failure the old file stays as it was; the failure
// raises EFileError: cannot save landmarks to "FileName": reason.
void SaveLandmarks(const TLandMarkStore& Store, const std::string& FileName,
                   const std::string& DataID);

// What a read found, in the shape the calibration and interchange readers share (status, line,
// description, bool). True means the block was found and its landmarks taken, also when a problem
// stopped the reading early (Status then says which, Line where); false means the store is
// unchanged. The calibration read's bool is stricter (any problem leaves the calibration as it
// was), and neither says how well a calibration fits (TCalFileResult::GraticuleFitted).
enum TLandMarkReadStatus : uint8_t {
  lrOk,              // the block up to its end tag
  lrNoBlock,         // no block with that identifier (or no file): the store is unchanged
  lrBadAttributes,   // an attribute text that stops before its end; the pairs before it count
  lrUnexpectedTag,   // a tag other than a landmark or the end tag; reading stopped there
  lrUnexpectedEnd    // the input ended inside the block
};
struct TLandMarkReadResult {
  TLandMarkReadStatus Status = lrNoBlock;
  // 1-based line of the first problem, counted from the position where reading started; 0 for
  // lrOk and lrNoBlock.
  int64_t Line = 0;
  int32_t LandMarksRead = 0;

  bool Found() const { return Status != lrNoBlock; }
  explicit operator bool() const { return Found(); }
  std::string Description() const;  // of the status, without the line
};

// Finds the block DataID (the first block when empty) from File's position and, when found,
// replaces Store's landmarks by those of the block, in file order. Reading ends at the block's
// end tag, at a tag it does not know or at the end of the input; the landmarks read until then
// stay. Neither OnLandMarkAction nor OnChanged is called; HighLightLandMark is kept. A failed
// growth of the store raises EKVLGeoMapError "insufficient memory" (the landmarks read stay).
TLandMarkReadResult ReadLandMarksFromOpenXMLFile(TLandMarkStore& Store, TTextFile& File,
                                                 const std::string& DataID);

// The same on the file FName; a file that cannot be opened gives lrNoBlock and leaves the store
// unchanged.
TLandMarkReadResult LoadLandMarks(TLandMarkStore& Store, const std::string& FName,
                                  const std::string& DataID);
