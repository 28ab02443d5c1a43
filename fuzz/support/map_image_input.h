// Arbitrary bytes as a map image file read by the map control: either the image is taken (within
// the pixel limit, the control's size equal to the bitmap's) or the read raises one of the
// readers' errors and the control keeps its previous image, name and size.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>
#include <string>

#include "KVL_geomap.h"
#include "TBitmap.h"
#include "check.h"

inline int ReadAsMapImage(const uint8_t* Data, size_t Size, const char* Extension) {
  static int argc = 1;
  static char name[] = "fuzz_map_image";
  static char* argv[] = {name, nullptr};
  static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  static const std::string file =
      QDir::temp().filePath(QStringLiteral("fuzz_map_image_%1.%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(Extension))
          .toStdString();
  (void)offscreen;
  {
    QFile out(QString::fromStdString(file));
    Check(out.open(QIODevice::WriteOnly) &&
          out.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size)) ==
              static_cast<qint64>(Size));
  }
  TGeoMap map;
  TBitmap previous(3, 2);
  map.SetMapBitmap(previous);
  bool taken = false;
  try {
    map.SetMapImgFile(file);
    taken = true;
  } catch (const std::runtime_error&) {  // the map's, the JPEG decoder's and the BMP reader's
  }
  const int64_t pixels = int64_t{map.MapImgWidth()} * map.MapImgHeight();
  if (taken) {
    Check(map.MapImgFile() == file && pixels <= 3'000'000 &&
          map.MapImgWidth() == map.MapBitmap().Width() &&
          map.MapImgHeight() == map.MapBitmap().Height());
  } else {
    Check(map.MapImgFile() == "$unknown$" && map.MapImgWidth() == 3 &&
          map.MapBitmap().Width() == 3);
  }
  QFile::remove(QString::fromStdString(file));
  return 0;
}
