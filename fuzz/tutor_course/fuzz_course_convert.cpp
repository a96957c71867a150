// Any bytes as a UTF-8 text to import and as a CP866 file to export: import
// either converts or lists its problems, and export then import gives back
// every byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tutor-course/course_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string out;
  std::vector<ConvertProblem> problems;
  bool ok = import_text(bytes, &out, &problems);
  if (ok != problems.empty()) abort();
  for (const ConvertProblem& p : problems)
    if (p.line < 1 || p.column < 1) abort();
  std::string back;
  if (!import_text(export_text(bytes), &back, &problems) || back != bytes) abort();
  return 0;
}
