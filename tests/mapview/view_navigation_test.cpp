// Moving the view as a user does: Back and Forward after clicks and zoom windows, the status bar
// after every change of view, zooms confined to the image, the marks shown while calibrating.
#include "mapview_fixture.h"

namespace {

using namespace mapview_test;

// The control stores the unchanged view again on every release in pan mode: a plain click must
// not leave Back stepping onto the view shown.
TEST_F(MapView, BackAfterAPlainClickReturnsToThePreviousView) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  const double fitted = Map().Magnification();
  Wheel(Map(), QPoint(200, 150), 2);
  const double zoomed = Map().Magnification();
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(310, 220));
  Trigger("&Back");
  EXPECT_NEAR(Map().Magnification(), fitted, 1e-9);
  EXPECT_EQ(Map().TopLeft(), (TPoint{0, 0}));
  Trigger("&Forward");
  EXPECT_NEAR(Map().Magnification(), zoomed, 1e-9);
}

TEST_F(MapView, BackAfterAZoomWindowReturnsToTheViewBeforeIt) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  Wheel(Map(), QPoint(200, 150), -1);  // a view before the fit, to step back past
  Trigger("Zoom to &Fit");
  const double fitted = Map().Magnification();
  Window.SetTool(MapViewWindow::toolZoomWindow);
  Drag(QPoint(100, 100), QPoint(180, 160));
  const double windowed = Map().Magnification();
  const TPoint windowedAt = Map().TopLeft();
  ASSERT_GT(windowed, 3 * fitted);
  Trigger("&Back");
  EXPECT_NEAR(Map().Magnification(), fitted, 1e-9);
  EXPECT_EQ(Map().TopLeft(), (TPoint{0, 0}));
  Trigger("&Forward");
  EXPECT_NEAR(Map().Magnification(), windowed, 1e-9);
  EXPECT_EQ(Map().TopLeft(), windowedAt);
}

// The status bar tells what is under the cursor after every change of view, not only after the
// mouse moved.
TEST_F(MapView, CursorReadoutFollowsEveryChangeOfView) {
  Calibrate();
  Trigger("Zoom to &Fit");
  const QPoint cursor(200, 150);
  MoveTo(cursor);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"wheel elsewhere", [&] { Wheel(Map(), QPoint(400, 300), 2); }},
      {"zoom in", [&] { Trigger("Zoom &In"); }},
      {"zoom to fit", [&] { Trigger("Zoom to &Fit"); }},
      {"back", [&] { Trigger("&Back"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const QString before = Window.CursorLabel().text();
    change();
    EXPECT_NE(Window.CursorLabel().text(), before);
    EXPECT_EQ(Window.CursorLabel().text(), CursorReadout(Map(), TPoint{cursor.x(), cursor.y()}));
  }
  // A zoom window ends with the cursor at the release, over the new view.
  Window.SetTool(MapViewWindow::toolZoomWindow);
  Drag(QPoint(100, 100), QPoint(180, 160));
  EXPECT_EQ(Window.CursorLabel().text(), CursorReadout(Map(), TPoint{180, 160}));
}

// Zooming out by wheel or menu confines the view to the image as a drag does; otherwise the next
// drag jumps to the confined view.
TEST_F(MapView, ZoomingOutKeepsTheViewOnTheImage) {
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  const QPoint corner(Map().width() - 5, Map().height() - 5);
  Wheel(Map(), corner, 6);
  Wheel(Map(), QPoint(5, 5), -3);
  Trigger("Zoom &Out");
  const TPoint shown = Map().TopLeft();
  Map().PanMapToFillWindow();
  ASSERT_EQ(Map().TopLeft(), shown);
  // A short drag moves the view by its own length, no more.
  const double mag = Map().Magnification();
  Drag(QPoint(300, 200), QPoint(296, 197));
  EXPECT_LE(std::abs(Map().TopLeft().X - shown.X), 4 / mag + 1);
  EXPECT_LE(std::abs(Map().TopLeft().Y - shown.Y), 3 / mag + 1);
}

// The clicked pixel is marked until its coordinates are given; the calibration marks show from
// the start.
TEST_F(MapView, PendingPixelIsMarkedAndCalibrationMarksShowByDefault) {
  EXPECT_EQ(Map().ShowGraticule(), sgPoints);
  ASSERT_TRUE(Window.OpenFile(MapPath()));
  EXPECT_EQ(Map().ShowGraticule(), sgPoints);
  ShowOneToOne();
  QComboBox* model = Find<QComboBox>("model");
  model->setCurrentIndex(cmEquiRect);
  emit model->activated(cmEquiRect);
  Window.SetTool(MapViewWindow::toolCalibrate);
  const QPoint arm(120, 80 - 6);  // on the mark's vertical arm
  const auto magenta = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) > 200; };
  EXPECT_FALSE(magenta(ShownPixel(arm)));
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(120, 80));
  EXPECT_TRUE(magenta(ShownPixel(arm)));
  Find<QLineEdit>("latitude")->setText("46.8");
  Find<QLineEdit>("longitude")->setText("9.3");
  QTest::mouseClick(Find<QPushButton>("addPoint"), Qt::LeftButton);
  EXPECT_FALSE(magenta(ShownPixel(arm)));
}

}  // namespace
