// The landmark fields that GPX and GeoJSON carry besides the position, the altitude and the time,
// under one set of names with one text form each, so that both formats write and read them alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KVL_geomap_landmarks.h"

enum class TFieldKind : uint8_t {
  Integer,  // decimal digits
  Boolean,  // "true" or "false"
  Text,     // UTF-8
  Color,    // "#rrggbb"; a colour with a non-zero high byte as its decimal value
  Symbol    // the element name ("cross" ... "userdef"); another ordinal as its decimal value
};

struct TLandMarkField {
  const char* Name;
  TFieldKind Kind;
  std::string (*Get)(const TLandMark&);
  // Stores the text form; false (nothing stored) when it does not fit the field.
  bool (*Set)(TLandMark&, std::string_view);
};

// Every field, in the order they are written.
std::span<const TLandMarkField> LandMarkFields();
// The field of that name; nullptr for none.
const TLandMarkField* FindLandMarkField(std::string_view Name);
// What the text form of a field of this kind must look like, for messages.
const char* FieldKindDescription(TFieldKind Kind);

// Whether a position can be written: finite, latitude -90 ... 90, longitude -180 ... 180.
bool ValidPosition(double Lat, double Long);

// ISO 8601 UTC time to the second ("2026-12-12T21:38:45Z"); empty for 0 (no time) and for values
// outside the years 1 ... 9999.
std::string IsoTime(TDateTime Value);
// Reads "YYYY-MM-DDTHH:MM:SS", with optional fractional seconds and "Z" or an offset "+hh:mm";
// the result is UTC. False for anything else.
bool ParseIsoTime(std::string_view Text, TDateTime& Value);

// Replaces Store's landmarks by those a reader adds one at a time, in the store itself (the
// store's readers' way: no veto, no notification, the highlight kept), so that a large file's
// landmarks are not held twice. The store's landmarks are kept aside meanwhile and put back
// unless Commit is called.
class TLandMarkFiller {
 public:
  explicit TLandMarkFiller(TLandMarkStore& Store);
  ~TLandMarkFiller();
  TLandMarkFiller(const TLandMarkFiller&) = delete;
  TLandMarkFiller& operator=(const TLandMarkFiller&) = delete;

  void Add(TLandMark&& LandMark) { FStore.AppendReadLandMark(std::move(LandMark)); }
  // Drops the landmarks added so far.
  void Clear() { FStore.ClearForReading(); }
  void Commit() {
    FCommitted = true;
    FStore.FinishReading();
  }

 private:
  TLandMarkStore& FStore;
  std::vector<TLandMark> FKept;
  bool FCommitted = false;
};
