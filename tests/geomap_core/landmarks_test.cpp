// The landmark store without a widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KVL_geomap_landmarks.h"
#include "raises.h"

namespace {

// A store that counts its change notices and records what it asks OnLandMarkAction; Refuse
// decides the answer.
struct TWatchedStore {
  TLandMarkStore Store;
  int Changes = 0;
  std::vector<TLandMarkAction> Asked;
  std::vector<double> AskedLatitudes;
  std::function<bool(TLandMarkAction, const TLandMark&)> Refuse;

  TWatchedStore() {
    Store.SetName("GeoMap1");
    Store.OnChanged = [this] { ++Changes; };
    Store.OnLandMarkAction = [this](TGeoMap* Sender, bool& Allowed, TLandMarkAction Action,
                                    const TLandMark& LandMark) {
      EXPECT_EQ(Sender, nullptr);  // no control around this store
      EXPECT_TRUE(Allowed);
      Asked.push_back(Action);
      AskedLatitudes.push_back(LandMark.Latitude);
      if (Refuse && Refuse(Action, LandMark)) Allowed = false;
    };
  }
  TWatchedStore(const TWatchedStore&) = delete;
  TWatchedStore& operator=(const TWatchedStore&) = delete;

  // Landmarks at latitudes 1 ... n on the prime meridian, then a clean record.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) Store.AddLandMark(i, 0.0, 0.0);
    Changes = 0;
    Asked.clear();
    AskedLatitudes.clear();
  }
  std::vector<double> Latitudes() const {
    std::vector<double> lats;
    for (int i = 1; i <= Store.NumLandMarks(); ++i) lats.push_back(Store.LandMark(i).Latitude);
    return lats;
  }
};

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

// ---- storage ----

TEST(LandMarkStore, StorageGrowsByOneBlockAtTheFirstEntryOfEachBlock) {
  TWatchedStore w;
  const struct {
    int Count, Capacity;
  } steps[] = {{1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}, {3500, 4000}};
  for (const auto& step : steps) {
    while (w.Store.NumLandMarks() < step.Count) w.Store.AddLandMark(0.0, 0.0, 0.0);
    EXPECT_EQ(w.Store.Capacity(), step.Capacity) << step.Count;
  }
  // Removals keep the length; the next block boundary sets it to what the count needs.
  while (w.Store.NumLandMarks() > 1000) w.Store.RemoveLastLandMark();
  EXPECT_EQ(w.Store.Capacity(), 4000);
  w.Store.AddLandMark(0.0, 0.0, 0.0);
  EXPECT_EQ(w.Store.Capacity(), 2000);
  w.Store.RemoveAllLandMarks();
  EXPECT_EQ(w.Store.NumLandMarks(), 0);
  EXPECT_EQ(w.Store.Capacity(), 1000);
}

TEST(LandMarkStore, EveryWayOfEmptyingResetsTheStorage) {
  const struct {
    const char* Name;
    std::function<void(TLandMarkStore&)> Empty;
  } cases[] = {
      {"radius", [](TLandMarkStore& s) { EXPECT_EQ(s.RemoveLandMark(0, 0, -1, 1e6), 1001); }},
      {"rectangle",
       [](TLandMarkStore& s) { EXPECT_EQ(s.RemoveLandMark(TRectDouble{-1, 2000, 1, 0}, -1), 1001); }},
      {"class", [](TLandMarkStore& s) { s.RemoveAllLandMarks(uint8_t{0}); }},
      {"all", [](TLandMarkStore& s) { s.RemoveAllLandMarks(); }},
  };
  for (const auto& c : cases) {
    TWatchedStore w;
    w.Fill(1001);
    c.Empty(w.Store);
    EXPECT_EQ(w.Store.NumLandMarks(), 0) << c.Name;
    EXPECT_EQ(w.Store.Capacity(), 1000) << c.Name;
    EXPECT_EQ(w.Changes, 1) << c.Name;
  }
}

TEST(LandMarkStore, NearestAndLastRemovalOfTheOnlyLandMarkResetTheStorage) {
  for (const bool nearest : {true, false}) {
    TWatchedStore w;
    w.Fill(1001);
    // Keep landmark 1 only; a partial removal leaves the storage as it is.
    EXPECT_EQ(w.Store.RemoveLandMark(TRectDouble{-1, 2000, 1, 1.5}, -1), 1000);
    EXPECT_EQ(w.Store.Capacity(), 2000);
    if (nearest) {
      EXPECT_EQ(w.Store.RemoveLandMark(50.0, 50.0, -1), 1);
    } else {
      w.Store.RemoveLastLandMark();
    }
    EXPECT_EQ(w.Store.NumLandMarks(), 0) << nearest;
    EXPECT_EQ(w.Store.Capacity(), 1000) << nearest;
  }
}

// ---- additions ----

TEST(LandMarkStore, EachAdditionOverloadTakesItsFieldsAndTheRestFromTheTemplate) {
  TLandMark tpl;  // every field differs from both the built-in defaults and the arguments
  tpl.Latitude = 9, tpl.Longitude = 9, tpl.Altitude = 9, tpl.ClassFlag = 9, tpl.Tag = 9;
  tpl.SymbolProps = TSymbolProperties{lmSpade, 9, 0x090909, 0x090909, true, 9, 9};
  tpl.Caption.Text.Assign("template caption");
  tpl.Caption.Size = 9;
  tpl.Caption.FontName = "Courier";
  tpl.Caption.FontStyles = 9;
  tpl.Caption.FGColor = tpl.Caption.BGColor = 0x090909;
  tpl.Caption.dx = tpl.Caption.dy = tpl.Caption.Direction = 9;
  tpl.Caption.HAlignment = taRightJustify;
  tpl.Identifier.Assign("tpl");
  tpl.Time = 9;

  const auto place = [](TLandMark& lm) { lm.Latitude = 1, lm.Longitude = 2, lm.Altitude = 3; };
  const auto ident = [](TLandMark& lm) { lm.Identifier.Assign("id"), lm.Time = 45000.5; };
  const auto caption = [](TLandMark& lm) {
    lm.Caption.Text.Assign("cap"), lm.Caption.Size = 12, lm.Caption.FGColor = 0x0000FF;
  };
  const struct {
    const char* Name;
    std::function<void(TLandMarkStore&)> Add;
    std::function<void(TLandMark&)> Expect;
  } cases[] = {
      {"position", [](TLandMarkStore& s) { s.AddLandMark(1, 2, 3); }, place},
      {"identifier", [](TLandMarkStore& s) { s.AddLandMark(1, 2, 3, "id", 45000.5); },
       [&](TLandMark& lm) { place(lm), ident(lm); }},
      {"caption", [](TLandMarkStore& s) { s.AddLandMark(1, 2, 3, "cap", 12, 0x0000FF); },
       [&](TLandMark& lm) { place(lm), caption(lm); }},
      {"identifier and caption",
       [](TLandMarkStore& s) { s.AddLandMark(1, 2, 3, "id", 45000.5, "cap", 12, 0x0000FF); },
       [&](TLandMark& lm) { place(lm), ident(lm), caption(lm); }},
      {"symbol",
       [](TLandMarkStore& s) {
         s.AddLandMark(1, 2, 3, lmArrowTo, 200, "id", 45000.5, -7, 0x0000FF, 0x00FF00, 11, false,
                       90, 25);
       },
       [&](TLandMark& lm) {
         place(lm), ident(lm);
         lm.ClassFlag = 200, lm.Tag = -7;
         lm.SymbolProps = TSymbolProperties{lmArrowTo, 11, 0x0000FF, 0x00FF00, false, 90, 25};
       }},
  };
  for (const auto& c : cases) {
    TWatchedStore w;
    w.Store.SetLandMarkDefault(tpl);
    c.Add(w.Store);
    TLandMark expected = tpl;
    c.Expect(expected);
    ASSERT_EQ(w.Store.NumLandMarks(), 1) << c.Name;
    EXPECT_EQ(w.Store.LandMark(1), expected) << c.Name;
    EXPECT_EQ(w.Asked, std::vector<TLandMarkAction>{lmaAdd}) << c.Name;
    EXPECT_EQ(w.AskedLatitudes, std::vector<double>{1.0}) << c.Name;  // the new record
    EXPECT_EQ(w.Changes, 1) << c.Name;
  }
}

TEST(LandMarkStore, TextsAreCutToTheirCapacityInWindows1252) {
  TLandMarkStore store;
  // 24 characters, "ü" two bytes in UTF-8; 79 letters, then "€" (0x80) and "Ω" (none in 1252).
  store.AddLandMark(0, 0, 0, "Zürich-Hauptbahnhof-Nord", 0.0,
                    std::string(79, 'a') + "€€", 8, 0);
  store.AddLandMark(0, 0, 0, "", 0.0, std::string(78, 'a') + "Ωb€", 8, 0);
  const TLandMark& first = store.LandMark(1);
  EXPECT_EQ(first.Identifier.Bytes(), "Z\xFCrich-Hauptbah");
  EXPECT_EQ(first.Identifier.ToString(), "Zürich-Hauptbah");
  EXPECT_EQ(first.Caption.Text.Bytes(), std::string(79, 'a') + "\x80");
  EXPECT_EQ(store.LandMark(2).Caption.Text.Bytes(), std::string(78, 'a') + "?b");
}

TEST(LandMarkStore, VetoedAdditionAddsNothingAndNotifiesNothing) {
  TWatchedStore w;
  w.Fill(2);
  w.Refuse = [](TLandMarkAction a, const TLandMark& lm) { return a == lmaAdd && lm.Latitude == 7; };
  w.Store.AddLandMark(7, 0, 0);
  EXPECT_EQ(w.Store.NumLandMarks(), 2);
  EXPECT_EQ(w.Changes, 0);
  w.Store.AddLandMark(8, 0, 0);
  EXPECT_EQ(w.Latitudes(), (std::vector<double>{1, 2, 8}));
  EXPECT_EQ(w.Changes, 1);
}

// ---- removals ----

TEST(LandMarkStore, RadiusRemovalIsStrictlyInsideAndFiltersClasses) {
  // Tags 1 ... 4: the centre (class 3), a point exactly on the unit circle (class 3), and two
  // points inside it of classes 7 and 200.
  const struct {
    double Lat, Long;
    uint8_t Class;
  } marks[] = {{0, 0, 3}, {0, 1, 3}, {0.5, 0, 7}, {0, -0.25, 200}};
  const struct {
    double Radius;
    int32_t Class;
    std::set<int32_t> Removed;  // tags
  } cases[] = {{0, -1, {}},        {1, -1, {1, 3, 4}}, {1, 300, {1, 3, 4}}, {1, -5, {1, 3, 4}},
               {1, 256, {1, 3, 4}}, {1, 3, {1}},        {1.5, 3, {1, 2}},    {1, 255, {}},
               {-1, 7, {3}}};
  for (const auto& c : cases) {
    TWatchedStore w;
    int32_t tag = 0;
    for (const auto& m : marks) {
      w.Store.AddLandMark(m.Lat, m.Long, 0, lmCross, m.Class, "", 0, ++tag, 0, 0, 7, false, 0, 0);
    }
    w.Store.SetHighLightLandMark(2);
    w.Changes = 0;
    EXPECT_EQ(w.Store.RemoveLandMark(0, 0, c.Class, c.Radius),
              static_cast<int32_t>(c.Removed.size()))
        << c.Radius << " " << c.Class;
    std::set<int32_t> kept;
    for (int i = 1; i <= w.Store.NumLandMarks(); ++i) kept.insert(w.Store.LandMark(i).Tag);
    for (int32_t t = 1; t <= 4; ++t) {
      EXPECT_NE(kept.count(t), c.Removed.count(t)) << c.Radius << " " << c.Class << " tag " << t;
    }
    EXPECT_EQ(w.Store.HighLightLandMark(), 0);
    EXPECT_EQ(w.Changes, 1);
  }
}

TEST(LandMarkStore, RectangleRemovalIsStrictlyInside) {
  // Landmarks at latitudes 1 ... 5, longitude 0.
  const struct {
    TRectDouble Rect;  // Left, Top, Right, Bottom
    std::vector<double> Left;
  } cases[] = {
      {{-1, 4, 1, 2}, {1, 2, 5, 4}},        // 2 and 4 lie on the edges
      {{0, 6, 1, 0}, {1, 2, 3, 4, 5}},      // longitude 0 on the western edge
      {{-1, 0, 1, 6}, {1, 2, 3, 4, 5}},     // Top below Bottom selects nothing
      {{-1, 5.5, 1, 3.5}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    TWatchedStore w;
    w.Fill(5);
    EXPECT_EQ(w.Store.RemoveLandMark(c.Rect, 0), static_cast<int32_t>(5 - c.Left.size()));
    EXPECT_EQ(w.Latitudes(), c.Left) << c.Rect.Left << " " << c.Rect.Top;
  }
}

TEST(LandMarkStore, RemovalFillsHolesWithTheLastSurvivors) {
  // Landmarks 1 ... 5 (latitude = position); the selected ones get class 9 and are removed by
  // rectangle; OnLandMarkAction keeps the vetoed ones.
  const struct {
    std::set<int> Selected, Vetoed;
    std::vector<double> Left;
  } cases[] = {
      {{2, 4}, {}, {1, 5, 3}},         {{2, 3, 4}, {4}, {1, 5, 4}}, {{1, 2}, {}, {5, 4, 3}},
      {{5}, {}, {1, 2, 3, 4}},         {{1}, {}, {5, 2, 3, 4}},     {{1, 2, 3, 4, 5}, {3}, {3}},
      {{2, 4}, {2, 4}, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    TWatchedStore w;
    for (int i = 1; i <= 5; ++i) {
      w.Store.AddLandMark(i, 0, 0, lmCross, c.Selected.count(i) ? 9 : 1, "", 0, 0, 0, 0, 7,
                          false, 0, 0);
    }
    w.Refuse = [&](TLandMarkAction a, const TLandMark& lm) {
      return a == lmaRemove && c.Vetoed.count(static_cast<int>(lm.Latitude)) > 0;
    };
    w.AskedLatitudes.clear();
    EXPECT_EQ(w.Store.RemoveLandMark(TRectDouble{-1, 10, 1, 0}, 9),
              static_cast<int32_t>(c.Selected.size() - c.Vetoed.size()));
    EXPECT_EQ(w.Latitudes(), c.Left);
    // Asked once for each candidate, in list order.
    EXPECT_EQ(w.AskedLatitudes, std::vector<double>(c.Selected.begin(), c.Selected.end()));
  }
}

TEST(LandMarkStore, ClassRemovalOfAnAbsentClassStillClearsTheHighlight) {
  TWatchedStore w;
  w.Fill(3);
  w.Store.SetHighLightLandMark(2);
  w.Changes = 0;
  w.Store.RemoveAllLandMarks(uint8_t{42});
  EXPECT_EQ(w.Store.NumLandMarks(), 3);
  EXPECT_EQ(w.Store.HighLightLandMark(), 0);
  EXPECT_EQ(w.Changes, 1);
  EXPECT_TRUE(w.Asked.empty());
}

TEST(LandMarkStore, NearestRemovalMovesTheLastLandMarkIntoTheGap) {
  const struct {
    double Lat;
    int32_t Class;
    bool Veto;
    int32_t Removed;
    std::vector<double> Left;
  } cases[] = {
      {2.1, -1, false, 1, {1, 4, 3}},  {4.0, -1, false, 1, {1, 2, 3}},
      {2.1, -1, true, 0, {1, 2, 3, 4}}, {2.1, 5, false, 0, {1, 2, 3, 4}},  // no class 5
  };
  for (const auto& c : cases) {
    TWatchedStore w;
    w.Fill(4);
    w.Store.SetHighLightLandMark(1);
    w.Changes = 0;
    w.Refuse = [&](TLandMarkAction, const TLandMark&) { return c.Veto; };
    EXPECT_EQ(w.Store.RemoveLandMark(c.Lat, 0.0, c.Class), c.Removed) << c.Lat;
    EXPECT_EQ(w.Latitudes(), c.Left) << c.Lat;
    EXPECT_EQ(w.Store.HighLightLandMark(), 0);
    EXPECT_EQ(w.Changes, 1);
  }
}

TEST(LandMarkStore, RemoveLastAsksForTheLastAndAlwaysNotifies) {
  TWatchedStore w;
  w.Fill(3);
  w.Store.SetHighLightLandMark(1);
  w.Refuse = [](TLandMarkAction, const TLandMark&) { return true; };
  w.Store.RemoveLastLandMark();
  EXPECT_EQ(w.Latitudes(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(w.AskedLatitudes, std::vector<double>{3});
  EXPECT_EQ(w.Store.HighLightLandMark(), 0);
  w.Refuse = nullptr;
  w.Store.RemoveLastLandMark();
  EXPECT_EQ(w.Latitudes(), (std::vector<double>{1, 2}));
  w.Store.RemoveAllLandMarks();
  w.Changes = 0;
  w.Asked.clear();
  w.Store.RemoveLastLandMark();  // an empty list is still repainted
  EXPECT_EQ(w.Changes, 1);
  EXPECT_TRUE(w.Asked.empty());
}

TEST(LandMarkStore, RemovalsFromAnEmptyListDoNothingAtAll) {
  TWatchedStore w;
  w.Fill(3);
  w.Store.SetHighLightLandMark(2);
  w.Store.RemoveAllLandMarks();  // neither asks nor clears the highlight
  EXPECT_EQ(w.Store.HighLightLandMark(), 2);
  EXPECT_TRUE(w.Asked.empty());
  w.Changes = 0;
  EXPECT_EQ(w.Store.RemoveLandMark(0, 0, -1, 1e6), 0);
  EXPECT_EQ(w.Store.RemoveLandMark(TRectDouble{-1e6, 1e6, 1e6, -1e6}, -1), 0);
  EXPECT_EQ(w.Store.RemoveLandMark(0, 0, -1), 0);
  w.Store.RemoveAllLandMarks(uint8_t{0});
  EXPECT_EQ(w.Store.HighLightLandMark(), 2);
  EXPECT_EQ(w.Changes, 0);
}

// ---- queries and the highlight ----

TEST(LandMarkStore, FindLandMarkTakesTheFirstOfTheNearest) {
  TWatchedStore w;
  const struct {
    double Lat, Long;
    uint8_t Class;
  } marks[] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {5, 5, 2}, {4, 4, 2}};
  for (const auto& m : marks) {
    w.Store.AddLandMark(m.Lat, m.Long, 0, lmCross, m.Class, "", 0, 0, 0, 0, 7, false, 0, 0);
  }
  w.Changes = 0;
  w.Asked.clear();
  const struct {
    double Lat, Long;
    int32_t Class, Found;
  } cases[] = {{0, 0, -1, 1}, {0, 0, 0, 1},   {0, 0, 2, 5},    {9, 9, 2, 4},   {0, 0, 7, 0},
               {0, 0, 300, 1}, {-1, 0.1, -1, 2}, {1e6, 0, -1, 0}};  // beyond 1e5 degrees: none
  for (const auto& c : cases) {
    EXPECT_EQ(w.Store.FindLandMark(c.Lat, c.Long, c.Class), c.Found)
        << c.Lat << " " << c.Long << " " << c.Class;
  }
  EXPECT_EQ(w.Changes, 0);
  EXPECT_TRUE(w.Asked.empty());
  EXPECT_EQ(TLandMarkStore().FindLandMark(0, 0, -1), 0);
}

TEST(LandMarkStore, HighLightTakesOnlyIndicesOfTheList) {
  TWatchedStore w;
  w.Fill(3);
  const struct {
    int32_t Value, Stored, Changes;
  } steps[] = {{2, 2, 1}, {2, 2, 0}, {4, 0, 1}, {3, 3, 1}, {-1, 0, 1}, {0, 0, 0}};
  for (const auto& step : steps) {
    w.Changes = 0;
    w.Store.SetHighLightLandMark(step.Value);
    EXPECT_EQ(w.Store.HighLightLandMark(), step.Stored) << step.Value;
    EXPECT_EQ(w.Changes, step.Changes) << step.Value;
  }
  w.Store.SetHighLightProperties(0x0000FF, 0x00FF00, true);
  w.Store.SetHighLightProperties(0x0000FF, 0x00FF00, true);  // unchanged values notify too
  EXPECT_EQ(w.Changes, 2);
  EXPECT_EQ(w.Store.HighLightColorFG(), 0x0000FFu);
  EXPECT_EQ(w.Store.HighLightColorBG(), 0x00FF00u);
  EXPECT_TRUE(w.Store.HighLightTransparent());
}

TEST(LandMarkStore, LandMarkIndexOutsideTheListIsAnError) {
  TWatchedStore w;
  EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { w.Store.LandMark(1); },
                                      "Component \"GeoMap1\": landmark index 1 is outside 1 ... 0"));
  w.Fill(5);
  for (const int32_t index : {0, -1, 6, 7}) {
    EXPECT_TRUE(Raises<EKVLGeoMapError>(
        [&] { w.Store.LandMark(index); },
        "Component \"GeoMap1\": landmark index " + std::to_string(index) + " is outside 1 ... 5"));
  }
  EXPECT_EQ(w.Store.LandMark(5).Latitude, 5.0);
}

// The compact position arrays that drawing passes read follow every way the list changes.
TEST(LandMarkStore, PositionsFollowEveryChangeOfTheList) {
  TLandMarkStore store;
  const auto same = [&store] {
    const TLandMarkStore::TPositions& at = store.Positions();
    const auto entries = store.Entries();
    if (at.Latitude.size() != entries.size() || at.Longitude.size() != entries.size() ||
        at.ClassFlag.size() != entries.size()) {
      return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      if (at.Latitude[i] != entries[i].Latitude || at.Longitude[i] != entries[i].Longitude ||
          at.ClassFlag[i] != entries[i].ClassFlag) {
        return false;
      }
    }
    return true;
  };
  const auto fill = [&store] {
    for (int i = 0; i < 40; ++i) {
      store.AddLandMark(10.0 + i, 20.0 - i, 0.0, lmCircle, static_cast<uint8_t>(i % 3), "", 0.0, 0,
                        clBlack, clWhite, 5, false, 0, 0);
    }
  };
  const struct {
    const char* Change;
    std::function<void()> Apply;
  } changes[] = {
      {"additions one at a time", [&] { store.AddLandMark(-5.0, 7.0, 0.0); }},
      {"nearest removal", [&] { store.RemoveLandMark(12.0, 18.0, -1); }},
      {"radius removal", [&] { store.RemoveLandMark(20.0, 10.0, -1, 3.5); }},
      {"rectangle removal",
       [&] { store.RemoveLandMark(TRectDouble{-100.0, 100.0, 100.0, -100.0}, 0); }},
      {"last removal", [&] { store.RemoveLastLandMark(); }},
      {"class removal", [&] { store.RemoveAllLandMarks(uint8_t{1}); }},
      {"a read", [&] {
         store.ClearForReading();
         store.AppendReadLandMark(TLandMark(store.LandMarkDefault()));
         store.FinishReading();
       }},
      {"emptying", [&] { store.RemoveAllLandMarks(); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.Change);
    fill();
    ASSERT_TRUE(same());  // the arrays are made, then the change
    const uint64_t version = store.ListVersion();
    c.Apply();
    EXPECT_NE(store.ListVersion(), version);
    EXPECT_TRUE(same());
  }
}

}  // namespace
