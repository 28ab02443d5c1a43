// JPEG files as the map control reads them: the size from the headers, then the decoder.
#include "support/map_image_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ReadAsMapImage(data, size, "jpg");
}
