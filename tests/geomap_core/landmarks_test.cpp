// The landmark store without a widget.
#include <gtest/gtest.h>

#include "KVL_geomap_landmarks.h"

namespace {

TEST(LandMarkStore, StartsEmptyWithTheDefaultTemplate) {
  TLandMarkStore store;
  EXPECT_EQ(store.NumLandMarks(), 0);
  EXPECT_EQ(store.Capacity(), 1000);
  EXPECT_EQ(store.HighLightLandMark(), 0);
  EXPECT_EQ(store.HighLightColorFG(), 0x00FF0000u);
  EXPECT_EQ(store.HighLightColorBG(), 0x0000FFFFu);
  EXPECT_FALSE(store.HighLightTransparent());
  EXPECT_EQ(store.LMRandomDisplayThreshold(), 20000);
  for (int c = 0; c < TLandMarkStore::kClassCount; ++c) {
    EXPECT_TRUE(store.ClassVisible(static_cast<uint8_t>(c))) << c;
  }
  const TLandMark& lm = store.LandMarkDefault();
  EXPECT_EQ(lm.SymbolProps, (TSymbolProperties{lmCross, 7, 0x00FF0000, 0x00FFFFFF, false, 0, 10}));
  EXPECT_EQ(lm.Caption.Size, 8);
  EXPECT_EQ(lm.Caption.FontName, "MS Sans Serif");
  EXPECT_EQ(lm.Caption.FGColor, 0x00000000u);
  EXPECT_EQ(lm.Caption.BGColor, 0x00FFFFFFu);
  EXPECT_TRUE(lm.Caption.Transparent);
  EXPECT_EQ(lm.Caption.dy, 8);
  EXPECT_EQ(lm.Caption.HAlignment, taCenter);
  EXPECT_EQ(lm.Caption.VAlignment, vaTop);
  EXPECT_EQ(lm.Identifier.Length, 0);
}

TEST(LandMarkStore, RandomDisplayThresholdTakesOnlyNewValuesAboveOneThousand) {
  TLandMarkStore store;
  EXPECT_FALSE(store.SetLMRandomDisplayThreshold(1000));
  EXPECT_FALSE(store.SetLMRandomDisplayThreshold(20000));
  EXPECT_TRUE(store.SetLMRandomDisplayThreshold(1001));
  EXPECT_EQ(store.LMRandomDisplayThreshold(), 1001);
}

}  // namespace
