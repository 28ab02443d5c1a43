#include "offscreen_app.h"

namespace geomap {

namespace {

QtMessageHandler defaultHandler = nullptr;

// A command-line program on a server has no session runtime directory; Qt's notice about it is
// noise in the program's error output.
void QuietAboutRuntimeDirectory(QtMsgType Type, const QMessageLogContext& Context,
                                const QString& Message) {
  if (Message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  defaultHandler(Type, Context, Message);
}

}  // namespace

std::unique_ptr<QApplication> OffscreenApplication() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  defaultHandler = qInstallMessageHandler(QuietAboutRuntimeDirectory);
  static int argc = 1;
  static char name[] = "geomap";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace geomap
