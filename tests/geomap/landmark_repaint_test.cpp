// The landmark store as the map control shows it: which changes repaint, the sender of
// OnLandMarkAction, and a refused growth of the storage.
#include <gtest/gtest.h>

#include <vector>

#include "KVL_geomap.h"
#include "counting_map.h"
#include "failing_allocation.h"
#include "raises.h"

namespace {

TEST(GeoMapLandMarks, VetoedAdditionDrawsNothingAndAnAcceptedOneDrawsOnce) {
  TCountingMap map;
  std::vector<TGeoMap*> senders;
  map.OnLandMarkAction = [&](TGeoMap* Sender, bool& Allowed, TLandMarkAction Action,
                             const TLandMark& LandMark) {
    senders.push_back(Sender);
    if (Action == lmaAdd && LandMark.Latitude < 0) Allowed = false;
  };
  map.AddLandMark(-10.0, 5.0, 0.0);
  EXPECT_EQ(map.NumLandMarks(), 0);
  EXPECT_EQ(map.Draws, 0);
  map.AddLandMark(10.0, 5.0, 0.0);
  EXPECT_EQ(map.NumLandMarks(), 1);
  EXPECT_EQ(map.Draws, 1);
  EXPECT_EQ(map.LandMark(1).Latitude, 10.0);
  EXPECT_EQ(senders, (std::vector<TGeoMap*>{&map, &map}));
}

TEST(GeoMapLandMarks, RefusedGrowthRaisesAndKeepsTheList) {
  TCountingMap map;
  map.setObjectName("GeoMap1");
  for (int i = 0; i < 1000; ++i) map.AddLandMark(i, 0.0, 0.0);
  map.Draws = 0;
  {
    // Room for 1000 landmarks is there; the next block needs more than 1500.
    const TFailingAllocations refuse(1500 * sizeof(TLandMark));
    EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { map.AddLandMark(-1.0, 0.0, 0.0); },
                                        "Component \"GeoMap1\": insufficient memory"));
  }
  EXPECT_EQ(map.NumLandMarks(), 1000);
  EXPECT_EQ(map.LandMarks().Capacity(), 1000);
  EXPECT_EQ(map.LandMark(1000).Latitude, 999.0);
  EXPECT_EQ(map.Draws, 0);
  map.AddLandMark(-1.0, 0.0, 0.0);
  EXPECT_EQ(map.NumLandMarks(), 1001);
  EXPECT_EQ(map.LandMarks().Capacity(), 2000);
}

}  // namespace
