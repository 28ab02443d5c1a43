#include "KVL_geomap_landmarks.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

#include "KVL_dstruct.h"
#include "KVL_geomap_allocation.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = 2 * kHugePage;  // smaller blocks come from the heap
#endif

double SquaredDistance(const TLandMark& LandMark, double Lat, double Long) {
  const double dLat = LandMark.Latitude - Lat;
  const double dLong = LandMark.Longitude - Long;
  return dLat * dLat + dLong * dLong;
}

}  // namespace

void* AllocateLandMarkMemory(std::size_t Bytes) {
#if defined(__linux__)
  if (Bytes >= kHugePagesFrom) {
    const std::size_t rounded = (Bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    // Advice only: where it is refused, the memory works with small pages.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
  }
#endif
  return ::operator new(Bytes);
}

void FreeLandMarkMemory(void* Memory, std::size_t Bytes) noexcept {
#if defined(__linux__)
  if (Bytes >= kHugePagesFrom) {
    std::free(Memory);
    return;
  }
#endif
  ::operator delete(Memory);
}

TLandMarkStore::TLandMarkStore() {
  AllocateOrFail(Name(), [this] { FLandMarks.reserve(kStorageBlock); });
  FCapacity = kStorageBlock;
}

TLandMark TLandMarkStore::DefaultLandMark() {
  TLandMark lm;
  lm.SymbolProps = TSymbolProperties{lmCross, 7, clBlue, clWhite, false, 0, 10};
  TLMTextProperties& c = lm.Caption;
  c.Size = 8;
  c.FontName = "MS Sans Serif";
  c.FontStyles = 0;
  c.FGColor = clBlack;
  c.BGColor = clWhite;
  c.Transparent = true;
  c.Direction = 0;
  c.dx = 0;
  c.dy = 8;
  c.HAlignment = taCenter;
  c.VAlignment = vaTop;
  return lm;
}

bool TLandMarkStore::SetLMRandomDisplayThreshold(int32_t Value) {
  if (Value <= kMinRandomDisplayThreshold || Value == FLMRandSampleLimit) return false;
  FLMRandSampleLimit = Value;
  return true;
}

const TLandMark& TLandMarkStore::LandMark(int32_t Index) const {
  if (Index < 1 || Index > FNumLandMarks) {
    throw EKVLGeoMapError(ComponentMessage(
        Name(), "landmark index " + std::to_string(Index) + " is outside 1 ... " +
                    std::to_string(FNumLandMarks)));
  }
  return FLandMarks[static_cast<std::size_t>(Index - 1)];
}

bool TLandMarkStore::Allowed(TLandMarkAction Action, const TLandMark& LandMark) {
  bool allowed = true;
  if (OnLandMarkAction) OnLandMarkAction(nullptr, allowed, Action, LandMark);
  return allowed;
}

void TLandMarkStore::Add(TLandMark&& LandMark) {
  if (!Allowed(lmaAdd, LandMark)) return;
  Append(std::move(LandMark));
  Changed();
}

void TLandMarkStore::ClearForReading() {
  FLandMarks.clear();
  FNumLandMarks = 0;
  FCapacity = kStorageBlock;
  ListChanged();
}

void TLandMarkStore::AppendReadLandMark(TLandMark&& LandMark) { Append(std::move(LandMark)); }

void TLandMarkStore::FinishReading() {
  const std::size_t needed = std::max<std::size_t>(FLandMarks.size(), kStorageBlock);
  if (FLandMarks.capacity() <= 2 * needed) return;  // what doubling would have left anyway
  try {
    TList fitted;
    fitted.reserve(needed);
    std::move(FLandMarks.begin(), FLandMarks.end(), std::back_inserter(fitted));
    FLandMarks.swap(fitted);
  } catch (const std::bad_alloc&) {  // the list stays as it is, in the larger memory
  }
}

const TLandMarkStore::TPositions& TLandMarkStore::Positions() const {
  if (FPositionsValid) return FPositions;
  const std::size_t n = FLandMarks.size();
  AllocateOrFail(Name(), [&] {
    FPositions.Latitude.resize(n);
    FPositions.Longitude.resize(n);
    FPositions.ClassFlag.resize(n);
  });
  for (std::size_t i = 0; i < n; ++i) {
    const TLandMark& lm = FLandMarks[i];
    FPositions.Latitude[i] = lm.Latitude;
    FPositions.Longitude[i] = lm.Longitude;
    FPositions.ClassFlag[i] = lm.ClassFlag;
  }
  FPositionsValid = true;
  return FPositions;
}

void TLandMarkStore::Append(TLandMark&& LandMark) {
  const int32_t n = FNumLandMarks + 1;
  AllocateOrFail(Name(), [&] {
    // Grow by doubling ourselves: reserve() keeps the memory exactly as large as asked.
    if (FLandMarks.size() == FLandMarks.capacity()) {
      FLandMarks.reserve(std::max<std::size_t>(2 * FLandMarks.size(), kStorageBlock));
    }
    FLandMarks.push_back(std::move(LandMark));  // moves only once the room is there
  });
  // The compact arrays follow an addition, so that landmarks added one at a time between
  // pictures do not make each picture read the whole list again.
  const bool positionsFollow = FPositionsValid;
  ListChanged();
  if (positionsFollow) {
    try {
      const TLandMark& added = FLandMarks.back();
      FPositions.Latitude.push_back(added.Latitude);
      FPositions.Longitude.push_back(added.Longitude);
      FPositions.ClassFlag.push_back(added.ClassFlag);
      FPositionsValid = true;
    } catch (const std::bad_alloc&) {  // made again in full when next asked for
    }
  }
  // Crossing into a new block sets the storage to the blocks that n needs; after removals this
  // can also be fewer blocks than before.
  if (n > kStorageBlock && n % kStorageBlock == 1) {
    FCapacity = (n - 1) / kStorageBlock * kStorageBlock + kStorageBlock;
  }
  FNumLandMarks = n;
}

namespace {

// The parts of a new landmark that the additions take from their arguments.
void SetIdentity(TLandMark& LandMark, const std::string& Identifier, TDateTime Time) {
  LandMark.Identifier = Identifier;
  LandMark.Time = Time;
}

void SetCaption(TLandMark& LandMark, const std::string& Text, int32_t Size, TColor Color) {
  LandMark.Caption.Text = Text;
  LandMark.Caption.Size = Size;
  LandMark.Caption.FGColor = Color;
}

}  // namespace

TLandMark TLandMarkStore::FromTemplate(double Lat, double Long, double Altitude) const {
  TLandMark lm = FDefaultLM;
  lm.Latitude = Lat;
  lm.Longitude = Long;
  lm.Altitude = Altitude;
  return lm;
}

void TLandMarkStore::AddLandMark(double Lat, double Long, double Altitude) {
  Add(FromTemplate(Lat, Long, Altitude));
}

void TLandMarkStore::AddLandMark(double Lat, double Long, double Altitude,
                                 const std::string& Identifier, TDateTime Time) {
  TLandMark lm = FromTemplate(Lat, Long, Altitude);
  SetIdentity(lm, Identifier, Time);
  Add(std::move(lm));
}

void TLandMarkStore::AddLandMark(double Lat, double Long, double Altitude,
                                 const std::string& CaptionText, int32_t CaptionSize,
                                 TColor CaptionColor) {
  TLandMark lm = FromTemplate(Lat, Long, Altitude);
  SetCaption(lm, CaptionText, CaptionSize, CaptionColor);
  Add(std::move(lm));
}

void TLandMarkStore::AddLandMark(double Lat, double Long, double Altitude,
                                 const std::string& Identifier, TDateTime Time,
                                 const std::string& CaptionText, int32_t CaptionSize,
                                 TColor CaptionColor) {
  TLandMark lm = FromTemplate(Lat, Long, Altitude);
  SetIdentity(lm, Identifier, Time);
  SetCaption(lm, CaptionText, CaptionSize, CaptionColor);
  Add(std::move(lm));
}

void TLandMarkStore::AddLandMark(double Lat, double Long, double Altitude,
                                 TLandMarkElement Element, uint8_t ClassFlag,
                                 const std::string& Identifier, TDateTime Time, int32_t Tag,
                                 TColor ColorFG, TColor ColorBG, int32_t Size, bool Transparent,
                                 int32_t Direction, int32_t Length) {
  TLandMark lm = FromTemplate(Lat, Long, Altitude);
  SetIdentity(lm, Identifier, Time);
  lm.ClassFlag = ClassFlag;
  lm.Tag = Tag;
  lm.SymbolProps = TSymbolProperties{Element, Size, ColorFG, ColorBG, Transparent, Direction,
                                     Length};
  Add(std::move(lm));
}

template <typename F>
int32_t TLandMarkStore::RemoveMarked(F&& Candidate) {
  if (FNumLandMarks <= 0) return 0;
  FHighLM = 0;
  TBitFld marked;
  marked.SetSize(FNumLandMarks);
  int32_t removed = 0;
  for (int32_t i = 1; i <= FNumLandMarks; ++i) {
    const TLandMark& lm = FLandMarks[static_cast<std::size_t>(i - 1)];
    if (Candidate(lm) && Allowed(lmaRemove, lm)) {
      marked.SetBitValue(i, true);
      ++removed;
    }
  }
  if (removed == FNumLandMarks) {
    ResetStorage();
  } else if (removed > 0) {
    FillHoles(marked);
  }
  Changed();
  return removed;
}

void TLandMarkStore::FillHoles(TBitFld& Marked) {
  // a: the highest survivor not yet moved; everything above it is a hole or has been moved down.
  int32_t a = FNumLandMarks;
  for (int32_t i = 1; i <= FNumLandMarks; ++i) {
    if (!Marked.BitValue(i)) continue;
    while (a >= 1 && Marked.BitValue(a)) --a;
    if (a < i) break;
    FLandMarks[static_cast<std::size_t>(i - 1)] =
        std::move(FLandMarks[static_cast<std::size_t>(a - 1)]);
    Marked.SetBitValue(a, true);
    Marked.SetBitValue(i, false);
  }
  FLandMarks.erase(FLandMarks.begin() + a, FLandMarks.end());
  FNumLandMarks = a;
  ListChanged();
}

int32_t TLandMarkStore::RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius) {
  const double limit = Radius * Radius;
  return RemoveMarked([&](const TLandMark& lm) {
    return ClassPasses(ClassFlag, lm.ClassFlag) && SquaredDistance(lm, Lat, Long) < limit;
  });
}

int32_t TLandMarkStore::RemoveLandMark(const TRectDouble& Rect, int32_t ClassFlag) {
  return RemoveMarked([&](const TLandMark& lm) {
    return ClassPasses(ClassFlag, lm.ClassFlag) && Rect.Left < lm.Longitude &&
           lm.Longitude < Rect.Right && Rect.Bottom < lm.Latitude && lm.Latitude < Rect.Top;
  });
}

void TLandMarkStore::RemoveAllLandMarks(uint8_t ClassFlag) {
  RemoveMarked([&](const TLandMark& lm) { return lm.ClassFlag == ClassFlag; });
}

int32_t TLandMarkStore::RemoveLandMark(double Lat, double Long, int32_t ClassFlag) {
  if (FNumLandMarks <= 0) return 0;
  FHighLM = 0;
  int32_t removed = 0;
  const int32_t k = FindLandMark(Lat, Long, ClassFlag);
  if (k > 0 && Allowed(lmaRemove, FLandMarks[static_cast<std::size_t>(k - 1)])) {
    if (k < FNumLandMarks) {
      FLandMarks[static_cast<std::size_t>(k - 1)] = std::move(FLandMarks.back());
    }
    FLandMarks.pop_back();
    --FNumLandMarks;
    ListChanged();
    removed = 1;
  }
  if (FNumLandMarks == 0) ResetStorage();
  Changed();
  return removed;
}

void TLandMarkStore::RemoveLastLandMark() {
  if (FNumLandMarks > 0) {
    FHighLM = 0;
    if (Allowed(lmaRemove, FLandMarks.back())) {
      FLandMarks.pop_back();
      --FNumLandMarks;
      ListChanged();
    }
  }
  if (FNumLandMarks == 0) ResetStorage();
  Changed();
}

void TLandMarkStore::RemoveAllLandMarks() {
  ResetStorage();
  Changed();
}

int32_t TLandMarkStore::FindLandMark(double Lat, double Long, int32_t ClassFlag) const {
  double best = 1e10;  // squared degrees: farther landmarks are never found
  int32_t found = 0;
  for (int32_t i = 1; i <= FNumLandMarks; ++i) {
    const TLandMark& lm = FLandMarks[static_cast<std::size_t>(i - 1)];
    if (!ClassPasses(ClassFlag, lm.ClassFlag)) continue;
    const double d2 = SquaredDistance(lm, Lat, Long);
    if (d2 < best) {  // strictly: the first of equally near landmarks stays
      best = d2;
      found = i;
    }
  }
  return found;
}

void TLandMarkStore::ResetStorage() {
  FLandMarks.clear();
  FNumLandMarks = 0;
  ListChanged();
  FCapacity = kStorageBlock;
  // Give back what a long list took; a list of one block keeps its memory.
  if (FLandMarks.capacity() > static_cast<std::size_t>(kStorageBlock)) {
    AllocateOrFail(Name(), [this] {
      TList block;
      block.reserve(kStorageBlock);
      FLandMarks.swap(block);
    });
  }
}

void TLandMarkStore::SetHighLightLandMark(int32_t Value) {
  if (Value < 0 || Value > FNumLandMarks) Value = 0;
  if (Value == FHighLM) return;
  FHighLM = Value;
  Changed();
}

void TLandMarkStore::SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent) {
  FHighLMColFG = ColorFG;
  FHighLMColBG = ColorBG;
  FHighLMTrans = Transparent;
  Changed();
}
