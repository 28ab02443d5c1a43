#include "KVL_geomap_landmarks.h"

#include "KVL_geomap_memory.h"

TLandMarkStore::TLandMarkStore() {
  AllocateOrFail(FName, [this] { FLandMarks.resize(kStorageBlock); });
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
