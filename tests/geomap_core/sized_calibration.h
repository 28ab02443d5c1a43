// A calibration with a map image of its own, of a size the test sets.
#pragma once

#include "KVL_geomap_calibration.h"

struct TImageOfTest {
  TFixedImageExtent Image;
};

class TSizedCalibration : private TImageOfTest, public TGeoCalibration {
 public:
  explicit TSizedCalibration(TImageSize Size = {})
      : TImageOfTest{TFixedImageExtent(Size)}, TGeoCalibration(Image) {}
  // Map image pixels; the image and its bitmap have this one size.
  void SetImageSize(TImageSize Size) { Image.Size = Size; }
};
