// BMP headers and pixels as the map control reads them.
#include "support/map_image_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ReadAsMapImage(data, size, "bmp");
}
