// Landmarks as GPX 1.1 waypoints. Each landmark is one wpt:
//
//   <wpt lat="47.25" lon="8.5">
//     <ele>400</ele>                       altitude, metres
//     <time>2026-12-12T21:38:45Z</time>    time, UTC to the second (none when the time is 0)
//     <name>Summit</name>                  identifier
//     <desc>Caption &amp; "more"</desc>    caption text
//     <sym>triangle</sym>                  symbol
//     <type>3</type>                       class
//     <extensions><velmo:landmark tag="0" size="5" fgcolor="#ff0000" ... /></extensions>
//   </wpt>
//
// The extension carries every other field (the names of KVL_geomap_interchange_fields), so our
// own files read back to the same landmarks. Reading takes the wpt elements of the root gpx in
// order and ignores routes, tracks and unknown elements (checking only the nesting of their
// tags). What a waypoint does not give comes from the store's LandMarkDefault, except the time,
// which is then 0; a cmt is the caption when there is no desc; a sym or type that is not one of
// ours keeps the default symbol or class.
#pragma once

#include "KVL_geomap_interchange.h"
#include "KVL_geomap_landmarks.h"

// Writes the GPX document of Store's landmarks (UTF-8) to Out. Refused, before anything is
// written, when a landmark's position is not finite or outside latitude -90 ... 90 and longitude
// -180 ... 180, or its altitude not finite.
TInterchangeResult WriteGpx(const TLandMarkStore& Store, TInterchangeOutput& Out);
// WriteGpx into Text, which is unchanged on a refusal.
TInterchangeResult FormatGpx(const TLandMarkStore& Store, std::string& Text);
// Replaces Store's landmarks by the waypoints of the GPX document in Input, parsing one waypoint
// at a time; on failure (a malformed document, a waypoint without a valid position, a bad value)
// Store is unchanged and the message names the waypoint and its line. The document must be UTF-8
// or an 8-bit encoding that its declaration names.
TInterchangeResult ReadGpx(TInterchangeInput& Input, TLandMarkStore& Store);
TInterchangeResult ReadGpx(std::string_view Text, TLandMarkStore& Store);
