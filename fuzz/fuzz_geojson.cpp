// The GeoJSON reader on arbitrary bytes. Besides not crashing: a failed read leaves the store as it
// was, and the landmarks of a read come back from writing and reading unchanged.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KVL_geomap_interchange_geojson.h"
#include "support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TLandMarkStore store;
  store.AddLandMark(1, 2, 3);
  const TLandMark before = store.LandMark(1);
  const TInterchangeResult result = ReadGeoJson(text, store);
  if (!result) {
    Check(store.NumLandMarks() == 1 && store.LandMark(1) == before && !result.Message.empty());
    return 0;
  }
  // JSON holds every text: the first writing already changes nothing.
  std::string written;
  Check(static_cast<bool>(FormatGeoJson(store, written)));
  TLandMarkStore once;
  Check(static_cast<bool>(ReadGeoJson(written, once)));
  Check(std::equal(store.Entries().begin(), store.Entries().end(), once.Entries().begin(),
                   once.Entries().end()));
  std::string rewritten;
  Check(static_cast<bool>(FormatGeoJson(once, rewritten)));
  TLandMarkStore twice;
  Check(static_cast<bool>(ReadGeoJson(rewritten, twice)));
  Check(std::equal(once.Entries().begin(), once.Entries().end(), twice.Entries().begin(),
                   twice.Entries().end()));
  std::string third;
  Check(FormatGeoJson(twice, third) && third == rewritten);
  return 0;
}
