// The control's name in its rooms' messages: every room quotes the object name the control has
// when the message is made, also after the control was renamed (as a Designer form names it after
// constructing it).
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

#include "KVL_bytestream.h"
#include "KVL_geomap.h"
#include "ui_geomap_form.h"

namespace {

// The message of the EKVLGeoMapError that Action raises; empty when it raises none.
std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EKVLGeoMapError& e) {
    return e.what();
  }
  return "";
}

// One message from each room that makes messages, through the control's public interface. (The
// renderer's one message, insufficient memory, needs an image allocation to fail, which a test
// cannot bring about; it reads the same source as the output.)
const struct {
  const char* Room;
  std::function<std::string(TGeoMap&)> Message;
  const char* Reason;
} kRoomMessages[] = {
    {"calibration",
     [](TGeoMap& m) {
       return MessageOf([&] { m.AddCalibPoint(gtlParallel, 1.0, 2, 3); });
     },
     "current calibration model does not support this version of AddCalibPoint"},
    {"calibration file",
     [](TGeoMap& m) {
       TMemoryStream empty;
       return m.LoadCalDataFromXML(empty, "town").Message;
     },
     "no calibration data \"town\""},
    {"images", [](TGeoMap& m) { return MessageOf([&] { m.ResizeMap(2.0); }); },
     "Cannot resize the map: there is no map image"},
    {"landmarks", [](TGeoMap& m) { return MessageOf([&] { m.LandMark(1); }); },
     "landmark index 1 is outside 1 ... 0"},
    {"output", [](TGeoMap& m) { return MessageOf([&] { m.PrintIt(1.0); }); }, "no printer"},
};

TEST(GeoMapName, EveryRoomQuotesTheNameTheControlHasNow) {
  for (const auto& c : kRoomMessages) {
    SCOPED_TRACE(c.Room);
    TGeoMap map;
    map.setObjectName("GeoMap1");
    map.setObjectName("Renamed");
    EXPECT_EQ(c.Message(map), std::string("Component \"Renamed\": ") + c.Reason);
  }
}

// uic names the control after constructing it.
TEST(GeoMapName, AFormNamesTheControlAfterConstructingIt) {
  QWidget form;
  Ui::MapForm ui;
  ui.setupUi(&form);
  EXPECT_EQ(MessageOf([&] { ui.geoMap->ResizeMap(2.0); }),
            "Component \"geoMap\": Cannot resize the map: there is no map image");
  EXPECT_EQ(MessageOf([&] { ui.geoMap->LandMark(1); }),
            "Component \"geoMap\": landmark index 1 is outside 1 ... 0");
}

// A copy of the control's landmark list is the application's: it keeps the name it had and does
// not read it from a control that may be gone (ASan sees a read of the destroyed control).
TEST(GeoMapName, ACopiedLandmarkListKeepsTheNameAfterTheControlIsGone) {
  std::unique_ptr<TLandMarkStore> copy;
  {
    TGeoMap map;
    map.setObjectName("GeoMap1");
    copy = std::make_unique<TLandMarkStore>(map.LandMarks());
    map.setObjectName("Renamed");
  }
  EXPECT_EQ(copy->Name(), "GeoMap1");
  EXPECT_EQ(MessageOf([&] { copy->LandMark(1); }),
            "Component \"GeoMap1\": landmark index 1 is outside 1 ... 0");
}

}  // namespace
