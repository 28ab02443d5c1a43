// The landmark store as the map control shows it: which changes repaint, the sender of
// OnLandMarkAction, a refused growth of the storage, and handlers of OnDrawLandmark that change
// the list while the picture is drawn.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "KVL_geomap.h"
#include "TBitmap.h"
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

// A 60 x 50 control over a 200 x 100 image calibrated so that control pixel (x, y) is at
// latitude -y / 100, longitude x / 100 (magnification 1, top-left (0, 0)).
struct TLandMarkMap {
  TGeoMap Map;
  TLandMarkMap() {
    Map.resize(60, 50);
    Map.show();
    TBitmap image(200, 100);
    image.Canvas().SetBrushColor(0x848484);
    image.Canvas().FillRect(0, 0, 200, 100);
    Map.SetMapBitmap(image);
    Map.SetCalibModel(cmEquiRect);
    Map.AddCalibPoint(0.0, 0.0, 0, 0);
    Map.AddCalibPoint(0.0, 2.0, 200, 0);
    Map.AddCalibPoint(-1.0, 0.0, 0, 100);
  }
  void AddAt(int32_t x, int32_t y) { Map.AddLandMark(-y / 100.0, x / 100.0, 0.0); }
  QImage Shown() const { return Map.FrontBuffer().Image().copy(); }
};

// A handler of OnDrawLandmark that changes the list, once, in the landmark pass (at the first
// landmark) or in the highlighted landmark's event: the paint must finish without touching freed
// or stale entries, and what it leaves on the screen is the picture of the list as the change
// left it. The list starts full (1000 entries: an addition moves the storage).
TEST(GeoMapLandMarks, HandlersThatChangeTheListWhileItIsDrawn) {
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("two.xml").toStdString();
  {
    TLandMarkMap source;
    source.AddAt(45, 10);
    source.AddAt(50, 12);
    source.Map.SaveLandmarks(file, "two");
  }
  const struct {
    const char* Name;
    std::function<void(TGeoMap&)> Change;
    int32_t Count;  // landmarks afterwards
  } changes[] = {
      {"AddLandMark", [](TGeoMap& m) { m.AddLandMark(-0.25, 0.25, 0.0); }, 1001},
      {"RemoveLastLandMark", [](TGeoMap& m) { m.RemoveLastLandMark(); }, 999},
      {"RemoveAllLandMarks", [](TGeoMap& m) { m.RemoveAllLandMarks(); }, 0},
      {"LoadLandMarks", [&](TGeoMap& m) { ASSERT_TRUE(m.LoadLandMarks(file, "two")); }, 2},
  };
  for (const bool inHighlight : {false, true}) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(change.Name) +
                   (inHighlight ? " from the highlight's event" : " from the landmark pass"));
      TLandMarkMap s;
      s.Map.SetSuppressPaint(true);
      for (int i = 1; i < 1000; ++i) s.AddAt(10, 10);
      s.AddAt(40, 35);  // the last one, alone at its place
      s.Map.SetHighLightLandMark(1000);
      s.Map.SetSuppressPaint(false);
      bool dataRendered = false, changed = false;
      s.Map.OnDataRendered = [&](TGeoMap*, TCanvas&) { dataRendered = true; };
      s.Map.OnDrawLandmark = [&](TGeoMap* Sender, bool&, TCanvas&, TPoint, const TLandMark&) {
        if (changed || dataRendered != inHighlight) return;
        changed = true;
        change.Change(*Sender);
      };
      s.Map.Paint();
      ASSERT_TRUE(changed);
      EXPECT_EQ(s.Map.NumLandMarks(), change.Count);
      const QImage shown = s.Shown();
      s.Map.OnDrawLandmark = nullptr;
      s.Map.OnDataRendered = nullptr;
      s.Map.Paint();
      EXPECT_TRUE(shown == s.Shown()) << "the screen does not show the changed list";
    }
  }
}

// Every event of the landmark pass names the pixel of the landmark it hands over, also after
// the handler removed a landmark and so moved the last one into its place.
TEST(GeoMapLandMarks, EventsNameTheirLandmarksPixelAfterTheHandlerMovedEntries) {
  TLandMarkMap s;
  s.Map.SetSuppressPaint(true);
  for (const int32_t at : {10, 20, 30, 40}) s.AddAt(at, at);
  s.Map.SetSuppressPaint(false);
  bool removed = false;
  std::vector<TPoint> points;
  s.Map.OnDrawLandmark = [&](TGeoMap* Sender, bool&, TCanvas&, TPoint P, const TLandMark& lm) {
    EXPECT_EQ(P.X, std::lround(lm.Longitude * 100)) << points.size();
    EXPECT_EQ(P.Y, std::lround(-lm.Latitude * 100)) << points.size();
    points.push_back(P);
    if (removed) return;
    removed = true;
    EXPECT_EQ(Sender->RemoveLandMark(-0.2, 0.2, -1), 1);  // the one at (20, 20): (40, 40) moves
  };
  s.Map.Paint();
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points[1].X, 40);
  EXPECT_EQ(points[2].X, 30);
}

// Memory that cannot be had while the picture is drawn (here: in a handler) leaves the control as
// the library's error, and the next paint draws as usual.
TEST(GeoMapLandMarks, ShortOfMemoryWhileDrawingRaisesTheLibrarysError) {
  TLandMarkMap s;
  s.Map.setObjectName("GeoMap1");
  s.AddAt(20, 20);
  s.Map.OnDrawLandmark = [](TGeoMap*, bool&, TCanvas&, TPoint, const TLandMark&) {
    throw std::bad_alloc();
  };
  EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { s.Map.Paint(); },
                                      "Component \"GeoMap1\": insufficient memory"));
  int calls = 0;
  s.Map.OnDrawLandmark = [&](TGeoMap*, bool&, TCanvas&, TPoint, const TLandMark&) { ++calls; };
  s.Map.Paint();
  EXPECT_EQ(calls, 1);
}

}  // namespace
