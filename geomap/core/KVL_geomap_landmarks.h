// TLandMarkStore: the landmarks of a map, without a widget: the list and its storage, the
// template for new landmarks, the visibility of the 256 classes, the highlighted landmark with its
// colours and the threshold above which the drawing thins the landmarks at random.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KVL_colors.h"
#include "KVL_geomap_types.h"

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

  // Name quoted in error messages: Component "Name": reason.
  void SetName(const std::string& AName) { FName = AName; }

  // Called after each change that alters what the map shows.
  std::function<void()> OnChanged;

  int32_t NumLandMarks() const { return FNumLandMarks; }
  // Entries the storage holds, used or not.
  int32_t Capacity() const { return FCapacity; }

  // The template of new landmarks.
  const TLandMark& LandMarkDefault() const { return FDefaultLM; }
  void SetLandMarkDefault(const TLandMark& Value) { FDefaultLM = Value; }

  bool ClassVisible(uint8_t ClassFlag) const { return FLMClassVisible[ClassFlag]; }

  // 1-based index of the highlighted landmark, 0 for none.
  int32_t HighLightLandMark() const { return FHighLM; }
  TColor HighLightColorFG() const { return FHighLMColFG; }
  TColor HighLightColorBG() const { return FHighLMColBG; }
  bool HighLightTransparent() const { return FHighLMTrans; }

  int32_t LMRandomDisplayThreshold() const { return FLMRandSampleLimit; }
  // Values of kMinRandomDisplayThreshold or less, and the current value, are ignored (false).
  bool SetLMRandomDisplayThreshold(int32_t Value);

 private:
  static TLandMark DefaultLandMark();

  std::string FName;
  int32_t FNumLandMarks = 0;
  int32_t FCapacity = 0;             // logical storage, a multiple of kStorageBlock
  std::vector<TLandMark> FLandMarks;  // entries 1 ... FNumLandMarks are stored 0-based
  TLandMark FDefaultLM = DefaultLandMark();
  std::array<bool, kClassCount> FLMClassVisible = AllClassesVisible();
  int32_t FLMRandSampleLimit = kDefaultRandomDisplayThreshold;
  int32_t FHighLM = 0;
  TColor FHighLMColFG = clBlue;
  TColor FHighLMColBG = clYellow;
  bool FHighLMTrans = false;

  static constexpr std::array<bool, kClassCount> AllClassesVisible() {
    std::array<bool, kClassCount> all{};
    all.fill(true);
    return all;
  }
};
