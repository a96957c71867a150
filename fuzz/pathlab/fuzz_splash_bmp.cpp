// Any bytes as zaklep.bmp: the reader refuses or decodes them without
// reading outside the buffer, and a decoded picture is as large as it says.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pathlab/splash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // exactly sized, so overreads are caught
  SplashPicture pic;
  SplashStatus st = splash_decode(copy.data(), copy.size(), &pic);
  if (st == SPLASH_OK) {
    FUZZ_CHECK(pic.width >= 1 && pic.width <= SPLASH_MAX_W && pic.height >= 1 && pic.height <= SPLASH_MAX_H);
    FUZZ_CHECK(pic.pixels.size() == size_t(pic.width) * size_t(pic.height));
    for (uint8_t p : pic.pixels) FUZZ_CHECK(p <= 15);
  } else {
    FUZZ_CHECK(pic.pixels.empty());
  }
  return 0;
}
