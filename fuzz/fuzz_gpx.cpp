// The GPX reader on arbitrary bytes. Besides not crashing: a failed read leaves the store as it
// was, and the landmarks of a read come back from writing and reading unchanged, after the
// first writing at the latest.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KVL_geomap_interchange_gpx.h"
#include "support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TLandMarkStore store;
  store.AddLandMark(1, 2, 3);
  const TLandMark before = store.LandMark(1);
  const TInterchangeResult result = ReadGpx(text, store);
  if (!result) {
    Check(store.NumLandMarks() == 1 && store.LandMark(1) == before && !result.Message.empty());
    return 0;
  }
  // The first writing may replace what the format cannot hold (control characters in GPX);
  // from then on writing and reading change nothing.
  std::string written;
  Check(static_cast<bool>(FormatGpx(store, written)));
  TLandMarkStore once;
  Check(static_cast<bool>(ReadGpx(written, once)));
  Check(once.NumLandMarks() == store.NumLandMarks());
  std::string rewritten;
  Check(static_cast<bool>(FormatGpx(once, rewritten)));
  TLandMarkStore twice;
  Check(static_cast<bool>(ReadGpx(rewritten, twice)));
  Check(std::equal(once.Entries().begin(), once.Entries().end(), twice.Entries().begin(),
                   twice.Entries().end()));
  std::string third;
  Check(FormatGpx(twice, third) && third == rewritten);
  return 0;
}
