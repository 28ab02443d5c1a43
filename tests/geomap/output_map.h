// A dressed map for the output tests: a map image whose every pixel differs from its neighbours,
// calibrated, with graticule and calibration marks, two landmarks and a drawing of the
// application's own; and a way to read pictures in the control's colours.
#pragma once

#include <QImage>

#include "KVL_geomap.h"
#include "TBitmap.h"

namespace output_test {

constexpr int32_t kImageWidth = 300;
constexpr int32_t kImageHeight = 200;
constexpr TColor kAppMark = 0x00FF00FF;  // what the application draws in OnDataRendered

inline void Dress(TGeoMap& Map) {
  Map.show();  // a hidden control keeps its last picture
  TBitmap image(kImageWidth, kImageHeight);
  for (int32_t y = 0; y < kImageHeight; ++y) {
    for (int32_t x = 0; x < kImageWidth; ++x) {
      image.Canvas().SetPixel(x, y, TColor(((x * 7) & 0xFF) | ((y * 5) & 0xFF) << 8 | 0x400000));
    }
  }
  Map.SetMapBitmap(image);
  Map.SetCalibModel(cmEquiRect);  // 3 degrees across, 2 down
  Map.AddCalibPoint(47.0, 8.0, 0, 0);
  Map.AddCalibPoint(47.0, 11.0, kImageWidth, 0);
  Map.AddCalibPoint(45.0, 8.0, 0, kImageHeight);
  Map.SetShowGraticule(sgPointsAndLines);
  Map.AddLandMark(46.5, 9.0, 0.0, "north", 10, 0x00000084);
  Map.AddLandMark(45.4, 10.3, 0.0, "south", 10, 0x00840000);
  Map.OnDataRendered = [](TGeoMap*, TCanvas& Canvas) { Canvas.SetPixel(5, 5, kAppMark); };
}

// A pixel of a picture in 0x00BBGGRR.
inline TColor PixelOf(const QImage& Picture, int32_t x, int32_t y) {
  const QRgb rgb = Picture.pixel(x, y);
  return TColor(qRed(rgb)) | TColor(qGreen(rgb)) << 8 | TColor(qBlue(rgb)) << 16;
}

}  // namespace output_test
