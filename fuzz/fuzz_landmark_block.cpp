// The landmark reader on arbitrary bytes. Besides not crashing: it counts what it stores, and
// whatever it read writes out and reads back to the same landmarks and the same bytes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "KVL_geomap_files_landmarks.h"
#include "support/check.h"

namespace {

std::vector<uint8_t> Written(const TLandMarkStore& Store) {
  TMemoryStream out;
  TTextFile file(out, tmRewrite);
  WriteLandMarksToOpenXMLFile(Store, file, true, "f");
  file.Close();
  return out.Bytes();
}

TLandMarkReadResult Read(TLandMarkStore& Store, std::vector<uint8_t> Bytes, const char* Id) {
  TMemoryStream in(std::move(Bytes));
  TTextFile file(in, tmRead);
  return ReadLandMarksFromOpenXMLFile(Store, file, Id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLandMarkStore store;
  const TLandMarkReadResult result = Read(store, {data, data + size}, "");
  Check(result.Line >= 0 && (result.Found() || store.NumLandMarks() == 0));
  if (!result.Found()) return 0;
  Check(result.LandMarksRead == store.NumLandMarks());
  const std::vector<uint8_t> bytes = Written(store);
  TLandMarkStore again;
  Check(Read(again, bytes, "F").Status == lrOk);
  Check(std::equal(store.Entries().begin(), store.Entries().end(), again.Entries().begin(),
                   again.Entries().end()));
  Check(Written(again) == bytes);
  return 0;
}
