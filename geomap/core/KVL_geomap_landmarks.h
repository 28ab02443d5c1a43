// TLandMarkStore: the landmarks of a map, without a widget: the list and its storage, the
// template for new landmarks, the visibility of the 256 classes, the highlighted landmark with its
// colours and the threshold above which the drawing thins the landmarks at random; adding,
// removing and finding landmarks, each addition and removal open to the application's veto.
//
// Distances are measured in degrees on the latitude/longitude plane, without scaling by latitude.
// Class filters of type int32_t select one class with 0 ... 255 and any class otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "KVL_colors.h"
#include "KVL_geomap_name.h"
#include "KVL_geomap_types.h"
#include "KVL_stringl.h"

class TBitFld;

// Memory for landmark lists. Large blocks are aligned to and advised for transparent huge pages
// where the system has them (Linux): the first touch of a list of a million landmarks (240 MB)
// then faults once per 2 MiB instead of once per 4 KiB page. Allocating raises std::bad_alloc.
void* AllocateLandMarkMemory(std::size_t Bytes);
void FreeLandMarkMemory(void* Memory, std::size_t Bytes) noexcept;

template <typename T>
struct TLandMarkAllocator {
  using value_type = T;
  TLandMarkAllocator() = default;
  template <typename U>
  TLandMarkAllocator(const TLandMarkAllocator<U>&) {}  // NOLINT: allocators convert implicitly
  T* allocate(std::size_t Count) {
    if (Count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLandMarkMemory(Count * sizeof(T)));
  }
  void deallocate(T* Memory, std::size_t Count) noexcept {
    FreeLandMarkMemory(Memory, Count * sizeof(T));
  }
  friend bool operator==(const TLandMarkAllocator&, const TLandMarkAllocator&) { return true; }
};

class TLandMarkStore {
 public:
  // The storage holds a multiple of this many entries, and never fewer.
  static constexpr int32_t kStorageBlock = 1000;
  static constexpr int32_t kClassCount = 256;
  // LMRandomDisplayThreshold takes only values above this one.
  static constexpr int32_t kMinRandomDisplayThreshold = 1000;
  static constexpr int32_t kDefaultRandomDisplayThreshold = 20000;

  // Raises EKVLGeoMapError Component "": insufficient memory when the storage cannot be had.
  TLandMarkStore();

  // Name quoted in error messages: Component "Name": reason. A store of its own keeps the name
  // it is given; a control's reads the control's (SetNameSource).
  std::string Name() const { return FName.Text(); }
  void SetName(const std::string& AName) { FName.Set(AName); }
  void SetNameSource(const TNameSource& Source) { FName.ReadFrom(Source); }

  // Called after each change that alters what the map shows.
  std::function<void()> OnChanged;
  // Asked before each landmark is added or removed; clearing Allowed keeps that one landmark out
  // (or in). It must not change the list. Sender is nullptr: the store knows no control, and the
  // control's own OnLandMarkAction names it.
  TLandMarkActionEvent OnLandMarkAction;

  int32_t NumLandMarks() const { return FNumLandMarks; }
  // Entries the storage holds, used or not: a multiple of kStorageBlock, at least one block.
  int32_t Capacity() const { return FCapacity; }
  // Landmark Index, 1 ... NumLandMarks. Raises EKVLGeoMapError outside that range.
  const TLandMark& LandMark(int32_t Index) const;
  // Landmarks 1 ... NumLandMarks in list order (0-based here), for passes over the whole list.
  std::span<const TLandMark> Entries() const { return FLandMarks; }

  // Latitude, longitude and class of entries 0 ... NumLandMarks - 1 in arrays of their own, for
  // passes that read nothing else: a pass over a million whole entries reads 240 MB. Made on the
  // first call after a change of the list and kept until the next one.
  struct TPositions {
    std::vector<double> Latitude;
    std::vector<double> Longitude;
    std::vector<uint8_t> ClassFlag;
  };
  const TPositions& Positions() const;
  // Changes with every change of the list, so that a pass can tell whether a handler it called
  // changed the list.
  uint64_t ListVersion() const { return FListVersion; }

  // ---- additions: a copy of LandMarkDefault with the given fields replaced ----
  // Identifiers keep their first 15 characters, captions their first 80, in Windows-1252.
  // A failed growth of the storage raises EKVLGeoMapError "insufficient memory" and adds nothing.

  void AddLandMark(double Lat, double Long, double Altitude);
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& Identifier,
                   TDateTime Time);
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText,
                   int32_t CaptionSize, TColor CaptionColor);
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& Identifier,
                   TDateTime Time, const std::string& CaptionText, int32_t CaptionSize,
                   TColor CaptionColor);
  // Everything but the caption: position, class, identifier, time, tag and the whole symbol.
  void AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element,
                   uint8_t ClassFlag, const std::string& Identifier, TDateTime Time, int32_t Tag,
                   TColor ColorFG, TColor ColorBG, int32_t Size, bool Transparent,
                   int32_t Direction, int32_t Length);

  // ---- for the readers of landmark files, which replace the whole list ----
  // Neither asks OnLandMarkAction nor notifies OnChanged: a file's landmarks are not open to the
  // veto, and the caller repaints once when it is done.

  // Empties the list and resets the storage to one block; HighLightLandMark is kept. The memory
  // behind the list stays for the landmarks read next, so that reading a file again neither
  // moves entries nor touches fresh pages.
  void ClearForReading();
  // Appends a complete record unchanged as entry NumLandMarks + 1, with the growth and the error
  // of the additions.
  void AppendReadLandMark(TLandMark&& LandMark);
  // Ends a read: gives back the memory that a longer list read before left and this one does
  // not need.
  void FinishReading();

  // ---- removals ----
  // On an empty list the four RemoveLandMark/RemoveAllLandMarks(class) forms do nothing at all;
  // otherwise they and RemoveLastLandMark clear the highlight first. Every other call notifies,
  // even when the veto kept every landmark. Emptying the list resets the storage to one block.

  // Landmarks strictly inside the circle of Radius degrees around (Lat, Long).
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius);
  // Landmarks strictly inside Rect: Left < longitude < Right, Bottom < latitude < Top.
  int32_t RemoveLandMark(const TRectDouble& Rect, int32_t ClassFlag);
  // The landmark nearest to (Lat, Long): 0 or 1.
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag);
  void RemoveLastLandMark();
  // Every landmark of that class.
  void RemoveAllLandMarks(uint8_t ClassFlag);
  // Every landmark, without asking OnLandMarkAction and keeping HighLightLandMark.
  void RemoveAllLandMarks();

  // 1-based index of the landmark nearest to (Lat, Long), the first of equally near ones; 0 when
  // none qualifies.
  int32_t FindLandMark(double Lat, double Long, int32_t ClassFlag) const;

  // The template of new landmarks.
  const TLandMark& LandMarkDefault() const { return FDefaultLM; }
  void SetLandMarkDefault(const TLandMark& Value) { FDefaultLM = Value; }

  bool ClassVisible(uint8_t ClassFlag) const { return FLMClassVisible[ClassFlag]; }

  // 1-based index of the highlighted landmark, 0 for none.
  int32_t HighLightLandMark() const { return FHighLM; }
  // Values outside 0 ... NumLandMarks become 0.
  void SetHighLightLandMark(int32_t Value);
  void SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent);
  TColor HighLightColorFG() const { return FHighLMColFG; }
  TColor HighLightColorBG() const { return FHighLMColBG; }
  bool HighLightTransparent() const { return FHighLMTrans; }

  int32_t LMRandomDisplayThreshold() const { return FLMRandSampleLimit; }
  // Values of kMinRandomDisplayThreshold or less, and the current value, are ignored (false).
  bool SetLMRandomDisplayThreshold(int32_t Value);

 private:
  static TLandMark DefaultLandMark();
  static bool ClassPasses(int32_t ClassFilter, uint8_t ClassFlag) {
    return ClassFilter < 0 || ClassFilter >= kClassCount || ClassFilter == ClassFlag;
  }

  // Whether OnLandMarkAction lets Action happen to LandMark.
  bool Allowed(TLandMarkAction Action, const TLandMark& LandMark);
  // A copy of LandMarkDefault at the position.
  TLandMark FromTemplate(double Lat, double Long, double Altitude) const;
  void Add(TLandMark&& LandMark);
  // Stores LandMark as entry NumLandMarks + 1 under the growth rule.
  void Append(TLandMark&& LandMark);
  // Removes the entries that Candidate selects and OnLandMarkAction allows; returns their number.
  template <typename F>
  int32_t RemoveMarked(F&& Candidate);
  // Moves the last survivors into the holes that Marked leaves and cuts the list after them.
  void FillHoles(TBitFld& Marked);
  // The list emptied, the storage back to one block.
  void ResetStorage();
  // To be called on every change of the entries.
  void ListChanged() {
    ++FListVersion;
    FPositionsValid = false;
  }
  void Changed() {
    if (OnChanged) OnChanged();
  }

  TRoomName FName;
  int32_t FNumLandMarks = 0;
  // The storage the list is said to have, a multiple of kStorageBlock. The memory behind it
  // grows geometrically, so that long runs of additions stay linear.
  int32_t FCapacity = 0;
  using TList = std::vector<TLandMark, TLandMarkAllocator<TLandMark>>;
  TList FLandMarks;  // exactly entries 1 ... FNumLandMarks, stored 0-based
  TLandMark FDefaultLM = DefaultLandMark();
  std::array<bool, kClassCount> FLMClassVisible = AllClassesVisible();
  int32_t FLMRandSampleLimit = kDefaultRandomDisplayThreshold;
  int32_t FHighLM = 0;
  TColor FHighLMColFG = clBlue;
  TColor FHighLMColBG = clYellow;
  bool FHighLMTrans = false;
  uint64_t FListVersion = 0;
  mutable TPositions FPositions;
  mutable bool FPositionsValid = false;

  static constexpr std::array<bool, kClassCount> AllClassesVisible() {
    std::array<bool, kClassCount> all{};
    all.fill(true);
    return all;
  }
};
