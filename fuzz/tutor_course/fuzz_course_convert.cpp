// Any bytes as a UTF-8 text to import and as a CP866 file to export: import
// either converts or lists its problems, and export then import gives back
// every byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tutor-course/course_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string out;
  std::vector<ConvertProblem> problems;
  bool ok = import_text(bytes, &out, &problems);
  FUZZ_CHECK(ok == problems.empty());
  for (const ConvertProblem& p : problems) FUZZ_CHECK(p.line >= 1 && p.column >= 1);
  std::string back;
  FUZZ_CHECK(import_text(export_text(bytes), &back, &problems) && back == bytes);
  return 0;
}
