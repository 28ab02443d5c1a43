// The map control is a widget: the rendering subcommands run it in a Qt application on the
// offscreen platform, so that they need no display.
#pragma once

#include <QApplication>
#include <memory>

namespace geomap {

std::unique_ptr<QApplication> OffscreenApplication();

}  // namespace geomap
