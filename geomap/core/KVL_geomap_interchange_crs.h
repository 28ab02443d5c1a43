// The coordinate reference systems that interchange files name for our calibration points:
// WGS 84 latitude and longitude (EPSG:4326) and the WGS 84 UTM zones (EPSG:32601 ... 32660
// north, EPSG:32701 ... 32760 south). Nothing else is recognised, so nothing is guessed. Also
// what the readers of calibration points share: storing the points they read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_interchange.h"

struct TInterchangeCrs {
  int32_t UTMZone = 0;  // 0: geographic
  bool South = false;

  int32_t Epsg() const { return UTMZone == 0 ? 4326 : (South ? 32700 : 32600) + UTMZone; }
  // "EPSG:4326", "EPSG:32633"
  std::string Name() const { return "EPSG:" + std::to_string(Epsg()); }
  friend bool operator==(const TInterchangeCrs&, const TInterchangeCrs&) = default;
};

// The CRS of Calib's point coordinates where one names them exactly: a point model on the WGS 84
// ellipsoid (cmUTM in its zone and hemisphere); nullopt for any other ellipsoid or model.
std::optional<TInterchangeCrs> CrsOfCalibration(const TGeoCalibration& Calib);

// The CRS a definition names: "EPSG:n" (any case), or a WKT (1 or 2) whose outermost authority is
// EPSG n or, without one, whose name is "WGS 84" or "WGS 84 / UTM zone NNN|S". nullopt for every
// other CRS.
std::optional<TInterchangeCrs> ParseInterchangeCrs(std::string_view Definition);

// Stores Crs in Data for points read in it: the WGS 84 ellipsoid and, for a UTM zone, the zone
// and hemisphere. Model is the model the points are read for; a geographic CRS with cmUTM or a
// UTM zone with another model is refused with a message naming the CRS at Line (Data unchanged).
TInterchangeResult ApplyInterchangeCrs(const TInterchangeCrs& Crs, TCalibModel Model,
                                       int64_t Line, TCalibData& Data);

// Stores Data and Model on Calib and recalculates. A fit error of the model (EKVLError, as from
// RecalcCalibration; the conic fit can fail) propagates after Calib is restored and refitted as
// it was.
void StoreReadCalibration(const TCalibData& Data, TCalibModel Model, TGeoCalibration& Calib);
