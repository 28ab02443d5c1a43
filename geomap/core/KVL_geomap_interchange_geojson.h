// Landmarks as a GeoJSON FeatureCollection of Point features (RFC 7946):
//
//   {"type": "Feature",
//    "geometry": {"type": "Point", "coordinates": [8.5, 47.25, 400]},     longitude, latitude,
//    "properties": {"name": "Summit", "time": "2026-12-12T21:38:45Z",      altitude
//                   "caption": "Caption", "symbol": "triangle", "class": 3,
//                   "fgcolor": "#ff0000", "transparent": false, ...}}
//
// The properties carry every field of the landmark under the names of
// KVL_geomap_interchange_fields: numbers as JSON numbers, true/false as JSON Booleans, texts,
// colours and the symbol as strings; "time" is absent when the time is 0. Reading takes a
// FeatureCollection or a single Feature; features whose geometry is not a Point are passed over
// (counted in Skipped); properties of other names are ignored; a field without a property comes
// from the store's LandMarkDefault, except the time (then 0) and the altitude (then 0).
#pragma once

#include "KVL_geomap_interchange.h"
#include "KVL_geomap_landmarks.h"

// Writes the GeoJSON document of Store's landmarks to Out. Refused, before anything is written,
// when a landmark's position is not finite or outside latitude -90 ... 90 and longitude
// -180 ... 180, or its altitude not finite.
TInterchangeResult WriteGeoJson(const TLandMarkStore& Store, TInterchangeOutput& Out);
// WriteGeoJson into Text, which is unchanged on a refusal.
TInterchangeResult FormatGeoJson(const TLandMarkStore& Store, std::string& Text);
// Replaces Store's landmarks by the Point features of Input, taking one feature at a time; on
// failure (malformed JSON, a feature or property of the wrong form) Store is unchanged and the
// message names the line or the member at fault, for example features[2].properties.size.
TInterchangeResult ReadGeoJson(TInterchangeInput& Input, TLandMarkStore& Store);
TInterchangeResult ReadGeoJson(std::string_view Text, TLandMarkStore& Store);
