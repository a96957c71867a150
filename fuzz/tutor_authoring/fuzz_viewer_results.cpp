// A results file as the answer viewer describes it: the description fits
// the 35 columns of row 1 from column 35.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tutor/authoring/viewer_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ViewerDescription d;
  fuzz_each_line(text, [&d](std::string_view line) { viewer_take_line(&d, line); });
  FUZZ_CHECK(viewer_description_text(d).size() <= 35);
  return 0;
}
