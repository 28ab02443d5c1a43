// Saving as a user does: a calibration that reopens its map from anywhere, and save dialogs that
// add the file's extension.
#include "mapview_fixture.h"

namespace {

using namespace mapview_test;

// A saved calibration names its map so that it reopens: relative to the calibration's folder
// when the map lies there, absolute otherwise, whatever the working directory was or is.
TEST_F(MapView, SavedCalibrationReopensItsMapFromAnyWorkingDirectory) {
  QDir root(Dir.path());
  ASSERT_TRUE(root.mkpath("town") && root.mkpath("elsewhere"));
  ASSERT_TRUE(QFile::copy(MapPath(), root.filePath("town/town.bmp")));
  WorkingDirectory keep;
  const struct {
    const char* Name;
    const char* OpenFrom;     // working directory while opening and saving, below the root
    const char* Map;          // as opened
    const char* Calibration;  // as saved
    const char* Stored;       // the map's name in the file; empty: the absolute path
    const char* MoveTo;       // the town folder's new name after saving; empty: stays
    const char* ReopenedAs;   // the calibration, below the root, after the move
  } cases[] = {
      {"relative from a parent folder", "", "town/town.bmp", "town/town.xml", "town.bmp", "",
       "town/town.xml"},
      {"by bare name", "town", "town.bmp", "town.xml", "town.bmp", "", "town/town.xml"},
      {"absolute, then moved", "elsewhere", "", "", "town.bmp", "moved", "moved/town.xml"},
      {"beside another folder", "town", "town.bmp", "../elsewhere/town.xml", "", "",
       "elsewhere/town.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString town = root.filePath("town");
    WorkingDirectory::Set(root.filePath(c.OpenFrom));
    const QString map = *c.Map ? QString(c.Map) : town + "/town.bmp";
    const QString calibration = *c.Calibration ? QString(c.Calibration) : town + "/town.xml";
    ASSERT_TRUE(Window.OpenFile(map));
    ASSERT_TRUE(Window.SaveCalibration(calibration));
    QFile saved(calibration);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString stored = *c.Stored ? QString(c.Stored) : town + "/town.bmp";
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains("map=\"" + stored + "\""));
    saved.close();
    if (*c.MoveTo) {
      ASSERT_TRUE(root.rename("town", c.MoveTo));
    }
    // Reopened by a relative and by an absolute name, from two other working directories.
    const QString reopened = root.filePath(c.ReopenedAs);
    const QFileInfo where(reopened);
    for (const auto& [from, name] : {std::pair{where.absolutePath(), where.fileName()},
                                     std::pair{QDir::tempPath(), reopened}}) {
      WorkingDirectory::Set(from);
      Map().Clear();
      MessageBoxAnswer failure(QMessageBox::Ok);
      EXPECT_TRUE(Window.OpenFile(name)) << name.toStdString();
      EXPECT_EQ(failure.Text().toStdString(), "");
      EXPECT_EQ(Map().MapImgWidth(), 600) << from.toStdString();
    }
    if (*c.MoveTo) {
      ASSERT_TRUE(root.rename(c.MoveTo, "town"));
    }
  }
}

// A name typed without an extension gets the one of the file's kind.
TEST_F(MapView, SaveDialogsAddTheExtension) {
  Calibrate();
  const struct {
    const char* Command;
    const char* Typed;
    const char* Written;
  } cases[] = {
      {"Save Landmar&ks As...", "huts", "huts.xml"},
      {"Save Calibration &As...", "valley-cal", "valley-cal.xml"},
      {"Export &Whole Map as PNG...", "whole", "whole.png"},
      {"&Export View as PNG...", "view", "view.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    SaveDialogAnswer answer(Dir.path(), c.Typed);
    Trigger(c.Command);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(QFileInfo(Dir.filePath(c.Written)).isFile());
    EXPECT_FALSE(QFileInfo(Dir.filePath(c.Typed)).exists());
  }
}

}  // namespace
