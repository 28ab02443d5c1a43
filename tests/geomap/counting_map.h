// A map control that counts the pictures it draws, for the tests of which operations repaint.
#pragma once

#include "KVL_geomap.h"

class TCountingMap : public TGeoMap {
 public:
  int Draws = 0;
  void Paint() override {
    if (!SuppressPaint()) ++Draws;
    TGeoMap::Paint();
  }
};
