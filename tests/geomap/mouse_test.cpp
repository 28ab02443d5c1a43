// The map control's mouse: panning, zooming by window and by dragging, the zoom history pushes,
// the rubber band, the mouse box and its nested loop, the XOR feedback on the front buffer and the
// screen area it updates. Mouse sequences go through QTest on a shown control; moves without a
// button are sent as plain Qt events, since QTest makes those by moving the system cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "KVL_geomap.h"
#include "TBitmap.h"

namespace {

// A shown 500 x 400 control over a striped map image, counting OnZoomPan.
class TMouseMap : public TGeoMap {
 public:
  explicit TMouseMap(int32_t ImageWidth = 1000, int32_t ImageHeight = 800) {
    TBitmap image(ImageWidth, ImageHeight);
    for (int32_t y = 0; y < ImageHeight; y += 8) {
      image.Canvas().SetBrushColor(0x00204060 + 0x00030507 * uint32_t(y % 40));
      image.Canvas().FillRect(0, y, ImageWidth, y + 8);
    }
    SetMapBitmap(image);
    OnZoomPan = [this](void*) { ++ZoomPans; };
    show();
  }
  QImage Screen() const { return FrontBuffer().Image().copy(); }
  int ZoomPans = 0;
};

void Press(TGeoMap& Map, QPoint At, Qt::MouseButton Button = Qt::LeftButton,
           Qt::KeyboardModifiers Keys = Qt::NoModifier) {
  QTest::mousePress(&Map, Button, Keys, At);
}
void Release(TGeoMap& Map, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
  QTest::mouseRelease(&Map, Button, Qt::NoModifier, At);
}
// A move with the buttons QTest holds down.
void Drag(TGeoMap& Map, QPoint At) { QTest::mouseMove(&Map, At); }
// A move with no button down.
void Hover(TGeoMap& Map, QPoint At) {
  QMouseEvent move(QEvent::MouseMove, At, Map.mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&Map, &move);
}

// The view as the zoom history stores it.
struct TView {
  TPoint TopLeft;
  double Magnification = 0.0;
  friend bool operator==(const TView&, const TView&) = default;
};
TView ViewOf(const TGeoMap& Map) { return TView{Map.TopLeft(), Map.Magnification()}; }
// The view the last zoom-history entry holds (the control is moved to it).
TView LastPushed(TGeoMap& Map) {
  Map.SetTopLeft({-1234, -1234});
  Map.ZoomHistory(0);
  return ViewOf(Map);
}

TEST(GeoMapMouse, PanDragMovesTheViewFromTheFirstMoveWithTheButtonDown) {
  const struct {
    TMouseActMode Mode;
    TPoint Expected;
  } cases[] = {{maPan, {220, 210}}, {maPanHoriz, {220, 200}}, {maPanVert, {200, 210}}};
  for (const auto& c : cases) {
    TMouseMap map;
    map.SetMagnification(2.0);
    map.SetTopLeft({200, 200});
    map.SetMouseAction(c.Mode);
    Press(map, {130, 150});  // the drag starts at the first move, not here
    Drag(map, {100, 100});
    EXPECT_EQ(map.TopLeft(), (TPoint{200, 200})) << int(c.Mode);
    EXPECT_EQ(map.ZoomPans, 0);
    Drag(map, {60, 80});
    EXPECT_EQ(map.TopLeft(), c.Expected) << int(c.Mode);
    EXPECT_EQ(map.ZoomPans, 1);
    Release(map, {60, 80});
    EXPECT_EQ(LastPushed(map), (TView{c.Expected, 2.0})) << int(c.Mode);
  }
}

TEST(GeoMapMouse, DragOutsideTheControlHoldsTheViewUntilTheMouseReturns) {
  TMouseMap map;
  map.SetTopLeft({450, 350});
  Press(map, {100, 100});
  Drag(map, {100, 100});
  for (const QPoint outside : {QPoint(-1, 50), QPoint(501, 50), QPoint(50, -1), QPoint(50, 401)}) {
    Drag(map, outside);
    EXPECT_EQ(map.TopLeft(), (TPoint{450, 350})) << outside.x() << "," << outside.y();
  }
  EXPECT_EQ(map.ZoomPans, 0);
  Drag(map, {500, 400});  // the right and bottom edges count as inside
  EXPECT_EQ(map.TopLeft(), (TPoint{50, 50}));
  Release(map, {500, 400});
}

TEST(GeoMapMouse, PanIsConfinedToTheImageWhenAsked) {
  const struct {
    TImageSize Image;
    bool Confine;
    QPoint By;  // each of two drags moves the mouse this far
    TPoint Expected;
  } cases[] = {
      {{1000, 800}, true, {-498, -398}, {500, 400}},
      {{1000, 800}, true, {498, 398}, {0, 0}},
      {{1000, 800}, false, {-498, -398}, {996, 796}},
      {{1000, 800}, false, {498, 398}, {-996, -796}},
      {{300, 200}, true, {-498, -398}, {0, 0}},
  };
  for (const auto& c : cases) {
    TMouseMap map(c.Image.Width, c.Image.Height);
    map.SetConfinePanToMapImage(c.Confine);
    // Not from (0, 0): QTest takes that point for the control's centre.
    const QPoint from = c.By.x() < 0 ? QPoint(499, 399) : QPoint(1, 1);
    for (int drag = 0; drag < 2; ++drag) {
      Press(map, from);
      Drag(map, from);
      Drag(map, from + c.By);
      Release(map, from + c.By);
    }
    EXPECT_EQ(map.TopLeft(), c.Expected) << c.Image.Width << " " << c.Confine << " " << c.By.x();
  }
}

TEST(GeoMapMouse, ANewDragStartsFromTheViewAsItIsThen) {
  TMouseMap map;
  Press(map, {200, 200});
  Drag(map, {200, 200});
  Drag(map, {150, 150});
  Release(map, {150, 150});
  map.SetTopLeft({10, 10});
  Press(map, {150, 150});
  Drag(map, {150, 150});
  EXPECT_EQ(map.TopLeft(), (TPoint{10, 10}));
  Drag(map, {140, 130});
  EXPECT_EQ(map.TopLeft(), (TPoint{20, 30}));
  Release(map, {140, 130});
}

TEST(GeoMapMouse, ButtonReleasesPushTheViewInPanAndZoomDragModesOnly) {
  const struct {
    TMouseActMode Mode;
    Qt::MouseButton Button;
    bool Pushes;
  } cases[] = {{maPan, Qt::LeftButton, true},        {maPanHoriz, Qt::RightButton, true},
               {maPanVert, Qt::MiddleButton, true},  {maZoomDrag, Qt::LeftButton, true},
               {maZoomWind, Qt::RightButton, false}, {maRubberBand, Qt::LeftButton, false},
               {maNone, Qt::LeftButton, false},      {maZoom, Qt::LeftButton, false}};
  for (const auto& c : cases) {
    TMouseMap map;
    map.SetTopLeft({30, 40});  // a plain click pushes this unchanged view
    map.SetMouseAction(c.Mode);
    Press(map, {5, 5}, c.Button);
    Release(map, {5, 5}, c.Button);
    const TView pushed = c.Pushes ? TView{{30, 40}, 1.0} : TView{{0, 0}, 1.0};
    EXPECT_EQ(LastPushed(map), pushed) << int(c.Mode);
    EXPECT_EQ(map.ZoomPans, 0);
  }
}

TEST(GeoMapMouse, EveryPressRecordsTheClickedImagePixel) {
  const struct {
    TMouseActMode Mode;
    Qt::MouseButton Button;
  } cases[] = {
      {maNone, Qt::RightButton}, {maZoomWind, Qt::MiddleButton}, {maRotate, Qt::LeftButton}};
  for (const auto& c : cases) {
    TMouseMap map;
    map.SetMagnification(0.5);
    map.SetTopLeft({7, 9});
    map.SetMouseAction(c.Mode);
    Press(map, {250, 201}, c.Button);
    EXPECT_EQ(map.LastClickPosX(), 507) << int(c.Mode);
    EXPECT_EQ(map.LastClickPosY(), 411) << int(c.Mode);  // 201 / 0.5 = 402 + 9
    Release(map, {250, 201}, c.Button);
  }
}

TEST(GeoMapMouse, ZoomWindowFillsTheControl) {
  const struct {
    QPoint From, To;
    double Magnification;    // before the window
    Qt::MouseButton Button;  // the release that ends it
    TView Expected;
    TZoomState State;  // after the release
  } cases[] = {
      {{10, 10}, {110, 60}, 1.0, Qt::LeftButton, {{10, -5}, 5.0}, zsNormal},
      {{110, 60}, {10, 10}, 1.0, Qt::LeftButton, {{10, -5}, 5.0}, zsNormal},
      {{10, 10}, {110, 10}, 1.0, Qt::LeftButton, {{0, 0}, 1.0}, zsNormal},  // no height
      {{10, 10}, {11, 11}, 1.0, Qt::LeftButton, {{10, 10}, 400.0}, zsNormal},
      {{10, 10}, {11, 11}, 8.0, Qt::LeftButton, {{0, 0}, 8.0}, zsNormal},  // one image pixel
      {{10, 10}, {110, 60}, 1.0, Qt::RightButton, {{0, 0}, 1.0}, zsNormal},
      {{10, 10}, {110, 60}, 1.0, Qt::MiddleButton, {{0, 0}, 1.0}, zsDrawWin},
  };
  for (const auto& c : cases) {
    TMouseMap map;
    map.SetMagnification(c.Magnification);
    map.SetMouseAction(maZoomWind);
    Press(map, c.From);
    EXPECT_EQ(map.ZoomState(), zsDrawWin);
    Drag(map, c.To);
    if (c.Button != Qt::LeftButton) Press(map, c.To, c.Button);
    Release(map, c.To, c.Button);
    const bool zoomed = !(c.Expected == TView{{0, 0}, c.Magnification});
    EXPECT_EQ(ViewOf(map), c.Expected) << c.From.x() << " " << c.To.x() << " " << c.Button;
    EXPECT_EQ(map.ZoomState(), c.State) << c.Button;
    EXPECT_EQ(map.ZoomPans, zoomed ? 1 : 0);
    EXPECT_EQ(LastPushed(map), (TView{{0, 0}, 1.0})) << "a zoom window pushes nothing";
    if (c.Button != Qt::LeftButton) Release(map, c.To);
  }
}

TEST(GeoMapMouse, ZoomDragZoomsAboutTheCentreWithinTheMagnificationRange) {
  const struct {
    QPoint Anchor, To;
    int Moves;  // to To after the anchoring move
    TView Expected;
  } cases[] = {
      {{250, 200}, {250, 100}, 1, {{50, 40}, 1.25}},  // factor 1 + 100 / 400
      {{250, 200}, {250, 100}, 2, {{90, 72}, 1.5625}},
      {{250, 200}, {500, 200}, 1, {{6, 5}, 1.025}},  // sideways counts 0.05 as much
      // up to the largest magnification, where one image pixel covers the 500-pixel side
      {{250, 400}, {250, 0}, 20, {{250 - 0, 200 - 0}, 500.0}},
      {{500, 0}, {0, 400}, 1, {{250 - 2'500'000, 200 - 2'000'000}, TGeoMap::kMinMagnification}},
  };
  for (const auto& c : cases) {
    TMouseMap map;
    map.SetMouseAction(maZoomDrag);
    Press(map, c.Anchor);
    Drag(map, c.Anchor);
    for (int i = 0; i < c.Moves; ++i) Drag(map, c.To);
    EXPECT_EQ(ViewOf(map), c.Expected) << c.To.x() << "," << c.To.y() << " x" << c.Moves;
    EXPECT_EQ(map.ZoomPans, c.Moves);
    Release(map, c.To);
    EXPECT_EQ(LastPushed(map), c.Expected);
  }
}

TEST(GeoMapMouse, RubberBandReportsItsPointsAndLeavesItsPolyline) {
  TMouseMap map;
  map.SetMagnification(2.0);
  map.SetTopLeft({100, 50});
  map.SetMouseAction(maRubberBand);
  std::vector<std::string> log;
  const auto logged = [&log](const char* Name) {
    return [&log, Name](TGeoMap*, TPoint P) {
      log.push_back(std::string(Name) + " " + std::to_string(P.X) + "," + std::to_string(P.Y));
    };
  };
  map.OnBeginRubberBand = logged("begin");
  map.OnContinueRubberBand = logged("continue");
  map.OnEndRubberBand = logged("end");
  map.OnMouseDown = [&log](TGeoMap*, TMouseButton, TShiftState, int32_t, int32_t) {
    log.push_back("down");
  };
  const QImage before = map.Screen();
  const auto changed = [&](int x, int y) { return map.Screen().pixel(x, y) != before.pixel(x, y); };

  Press(map, {10, 10});
  Release(map, {10, 10});
  Hover(map, {50, 10});
  EXPECT_TRUE(changed(10, 10) && changed(49, 10));
  EXPECT_FALSE(changed(50, 10));  // a line leaves out its end point
  Press(map, {50, 10}, Qt::LeftButton, Qt::ControlModifier);
  Release(map, {50, 10});
  Hover(map, {50, 30});
  EXPECT_TRUE(changed(50, 10) && changed(50, 29));
  Hover(map, {90, 10});  // the band follows: the segment to (50, 30) is gone
  EXPECT_FALSE(changed(50, 29));
  EXPECT_TRUE(changed(89, 10));
  Press(map, {90, 10});
  Release(map, {90, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"begin 105,55", "down", "continue 125,55", "down",
                                           "end 145,55", "down"}));
  EXPECT_TRUE(changed(10, 10) && changed(49, 10)) << "the first segment stays";
  EXPECT_FALSE(changed(50, 10) || changed(89, 10)) << "the last segment is removed";
  Hover(map, {200, 200});
  EXPECT_FALSE(changed(199, 199)) << "no band in progress";
  map.Paint();
  EXPECT_EQ(map.Screen(), before);
}

TEST(GeoMapMouse, PublishedEventsSeeTheWorkOfDownAndMoveButNotOfUp) {
  TMouseMap map;
  map.SetMouseAction(maZoomWind);
  std::vector<std::string> seen;
  map.OnMouseDown = [&seen](TGeoMap* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t) {
    seen.push_back("down " + std::to_string(Sender->ZoomState()) + " " + std::to_string(Button) +
                   " " + std::to_string(Shift) + " " + std::to_string(X));
  };
  map.OnMouseMove = [&seen](TGeoMap* Sender, TShiftState, int32_t, int32_t) {
    seen.push_back("move " + std::to_string(Sender->ZoomState()));
  };
  map.OnMouseUp = [&seen](TGeoMap* Sender, TMouseButton, TShiftState Shift, int32_t, int32_t) {
    seen.push_back("up " + std::to_string(Sender->ZoomState()) + " " + std::to_string(Shift) +
                   " mag " + std::to_string(int(Sender->Magnification())));
  };
  Press(map, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
  Drag(map, {110, 60});
  Release(map, {110, 60});
  EXPECT_EQ(map.Magnification(), 5.0);
  const std::string down =
      "down 1 " + std::to_string(mbLeft) + " " + std::to_string(ssCtrl | ssLeft);
  EXPECT_EQ(seen, (std::vector<std::string>{down + " 10", "move 1", "up 1 0 mag 1"}));
}

TEST(GeoMapMouse, BringingAPlaceToTheCentreKeepsTheViewOnTheImage) {
  TMouseMap map(1000, 1000);
  map.SetConfinePanToMapImage(false);  // centring on a pixel confines anyway
  map.BringMapPixelToCenter({990, 990});
  EXPECT_EQ(map.TopLeft(), (TPoint{500, 600}));
  map.SetTopLeft({7, 7});
  map.BringLocationToCenter(-4.0, 5.0);  // not calibrated: no pixel, nothing happens
  EXPECT_EQ(map.TopLeft(), (TPoint{7, 7}));
  // Equirectangular: (0, 0) degrees at pixel (0, 0), 100 pixels a degree east and south.
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(0.0, 0.0, 0, 0);
  map.AddCalibPoint(0.0, 10.0, 1000, 0);
  map.AddCalibPoint(-10.0, 0.0, 0, 1000);
  const struct {
    double Latitude, Longitude;
    TPoint Expected;
  } cases[] = {{-4.0, 5.0, {250, 200}}, {-9.9, 9.9, {500, 600}}, {-0.5, 0.5, {0, 0}}};
  for (const auto& c : cases) {
    map.BringLocationToCenter(c.Latitude, c.Longitude);
    EXPECT_EQ(map.TopLeft(), c.Expected) << c.Latitude;
  }
}

// ---- XOR feedback ----

TEST(GeoMapMouse, FeedbackDrawnTwiceOrRepaintedLeavesEveryPixelAsItWas) {
  TMouseMap map;
  map.SetMouseAction(maZoomWind);
  const QImage before = map.Screen();
  const auto cancel = [&map] {
    Press(map, {300, 200}, Qt::RightButton);
    Release(map, {300, 200}, Qt::RightButton);
    Release(map, {300, 200});
  };
  Press(map, {10, 10});
  Drag(map, {200, 150});
  Drag(map, {600, -30});  // drawn clamped to the control
  EXPECT_NE(map.Screen().pixel(499, 0), before.pixel(499, 0));
  EXPECT_NE(map.Screen().pixel(10, 9), before.pixel(10, 9));
  cancel();
  EXPECT_EQ(map.Screen(), before);

  Press(map, {10, 10});
  Drag(map, {200, 150});
  map.Paint();  // a new picture takes the window off the screen, so the next move only draws
  EXPECT_EQ(map.Screen(), before);
  Drag(map, {250, 180});
  EXPECT_NE(map.Screen(), before);
  cancel();
  EXPECT_EQ(map.Screen(), before);
}

// Collects the areas of the paint events a widget receives.
class TPaintAreas : public QObject {
 public:
  std::vector<QRect> Rects;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) Rects.push_back(static_cast<QPaintEvent*>(Event)->rect());
    return false;
  }
};

TEST(GeoMapMouse, FeedbackRepaintsOnlyTheAreaItChanged) {
  TMouseMap map;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
  map.SetMouseAction(maZoomWind);
  TPaintAreas areas;
  map.installEventFilter(&areas);
  Press(map, {10, 10});
  Drag(map, {100, 80});
  QApplication::processEvents();
  areas.Rects.clear();
  Drag(map, {120, 90});  // removes the window to (100, 80), draws the one to (120, 90)
  QApplication::processEvents();
  EXPECT_EQ(areas.Rects, (std::vector<QRect>{QRect(10, 10, 110, 80)}));
  Press(map, {120, 90}, Qt::RightButton);
  Release(map, {120, 90}, Qt::RightButton);
  Release(map, {120, 90});
  map.removeEventFilter(&areas);
}

// ---- MouseBox ----

struct TBoxRun {
  bool Answered = false;  // the answer ran, inside the wait
  bool Result = false;
  std::vector<int32_t> Box{-7, -7, -7, -7};  // xLo, yLo, xHi, yHi
  bool TimedOut = false;
};

// Calls MouseBox on Map while Answer runs from the event loop it dispatches; a watchdog abandons
// a box that nothing ends.
TBoxRun RunMouseBox(TGeoMap& Map, const std::function<void()>& Answer) {
  TBoxRun run;
  QTimer answer, watchdog;
  answer.setSingleShot(true);
  watchdog.setSingleShot(true);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    run.Answered = true;
    Answer();
  });
  QPointer<TGeoMap> alive(&Map);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    run.TimedOut = true;
    if (alive) alive->MouseBoxAbort();
  });
  answer.start(0);
  watchdog.start(5000);
  run.Result = Map.MouseBox(run.Box[0], run.Box[1], run.Box[2], run.Box[3]);
  return run;
}

TEST(GeoMapMouse, MouseBoxReturnsTheBoxDrawnOrLeavesTheOutputsOnAbandonment) {
  const std::vector<int32_t> untouched{-7, -7, -7, -7};
  const struct {
    const char* Name;
    std::function<void(TGeoMap&)> Answer;
    bool Result;
    std::vector<int32_t> Box;
  } cases[] = {
      {"drawn",
       [](TGeoMap& m) {
         Press(m, {200, 150});
         Drag(m, {120, 90});
         Drag(m, {50, 30});
         Release(m, {50, 30});
       },
       true,
       {50, 30, 200, 150}},
      {"released outside, unclamped",
       [](TGeoMap& m) {
         Press(m, {100, 100});
         Drag(m, {600, -20});
         Release(m, {600, -20});
       },
       true,
       {100, -20, 600, 100}},
      {"right press first",
       [](TGeoMap& m) {
         Press(m, {100, 100}, Qt::RightButton);
         Release(m, {100, 100}, Qt::RightButton);
       },
       false, untouched},
      {"right release",
       [](TGeoMap& m) {
         Press(m, {100, 100});
         Drag(m, {150, 150});
         Press(m, {150, 150}, Qt::RightButton);
         Release(m, {150, 150}, Qt::RightButton);
         Release(m, {150, 150});
       },
       false, untouched},
      {"MouseBoxAbort",
       [](TGeoMap& m) {
         Press(m, {100, 100});
         Drag(m, {150, 150});
         m.MouseBoxAbort();
         Release(m, {150, 150});
       },
       false, untouched},
      {"hidden", [](TGeoMap& m) { m.hide(); }, false, untouched},
  };
  for (const auto& c : cases) {
    TMouseMap map;
    map.SetMouseAction(maZoomDrag);
    const QImage before = map.Screen();
    TMouseActMode during = maZoomDrag;
    const TBoxRun run = RunMouseBox(map, [&] {
      during = map.MouseAction();
      c.Answer(map);
    });
    EXPECT_TRUE(run.Answered && !run.TimedOut) << c.Name;
    EXPECT_EQ(run.Result, c.Result) << c.Name;
    EXPECT_EQ(run.Box, c.Box) << c.Name;
    EXPECT_EQ(during, maNone) << c.Name;
    EXPECT_EQ(map.MouseAction(), maZoomDrag) << c.Name;
    EXPECT_EQ(map.Mouse().MouseBoxState(), msNormal) << c.Name;
    EXPECT_EQ(map.Screen(), before) << c.Name;
    EXPECT_EQ(map.TopLeft(), (TPoint{0, 0})) << c.Name;
  }
}

TEST(GeoMapMouse, ASecondMouseBoxReturnsAtOnceAndLeavesTheFirstWaiting) {
  TMouseMap map;
  bool second = true;
  std::vector<int32_t> secondBox{-7, -7, -7, -7};
  const TBoxRun run = RunMouseBox(map, [&] {
    second = map.MouseBox(secondBox[0], secondBox[1], secondBox[2], secondBox[3]);
    EXPECT_EQ(map.Mouse().MouseBoxState(), msFirstCorner);
    Press(map, {200, 150});
    Drag(map, {50, 30});
    Release(map, {50, 30});
  });
  EXPECT_FALSE(second);
  EXPECT_EQ(secondBox, (std::vector<int32_t>{-7, -7, -7, -7}));
  EXPECT_FALSE(run.TimedOut);
  EXPECT_TRUE(run.Result);
  EXPECT_EQ(run.Box, (std::vector<int32_t>{50, 30, 200, 150}));
  EXPECT_EQ(map.MouseAction(), maPan);
}

TEST(GeoMapMouse, MouseBoxEndsWhenTheControlIsHiddenOrDestroyed) {
  TMouseMap hidden;
  hidden.hide();
  const TBoxRun never = RunMouseBox(hidden, [] {});
  EXPECT_FALSE(never.Answered) << "a hidden control returns at once";
  EXPECT_FALSE(never.Result);

  auto* map = new TMouseMap;
  const TBoxRun destroyed = RunMouseBox(*map, [&] {
    Press(*map, {100, 100});
    Drag(*map, {150, 150});
    delete map;
  });
  EXPECT_TRUE(destroyed.Answered);
  EXPECT_FALSE(destroyed.TimedOut);
  EXPECT_FALSE(destroyed.Result);
  QWidget elsewhere;  // QTest still holds the button down
  QTest::mouseRelease(&elsewhere, Qt::LeftButton);
}

}  // namespace
