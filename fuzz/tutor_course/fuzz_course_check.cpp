// Any bytes as a lesson and as a catalogue, in CP866 and as a UTF-8
// source: the checker ends, every finding names a line of the file, and a
// keys fault found with the empty answer is the fault for any answer (the
// checker relies on that).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tutor-course/course_check.h"
#include "tutor/files/answer_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : bytes) lines += c == '\n';
  Findings f;
  check_lesson("L.alb", bytes, &f);
  check_catalogue("Katalog.alb", bytes, nullptr, nullptr, &f);
  for (const Finding& x : f.list) FUZZ_CHECK(x.line >= 0 && x.line <= lines && !x.text.empty());
  FUZZ_CHECK(f.errors + f.warnings == int(f.list.size()));
  // The same bytes as a UTF-8 source: findings at its lines and columns.
  Findings source;
  check_source("L.txt", bytes, false, &source);
  check_source("Katalog.txt", bytes, true, &source);
  for (const Finding& x : source.list)
    FUZZ_CHECK(x.line >= 0 && x.line <= lines && x.column >= 0 && (x.line > 0 || x.column == 0) && !x.text.empty());

  // The first bytes (up to 79) as an answer, the rest as a keys text.
  size_t answer_len = size == 0 ? 0 : data[0] % 80;
  if (answer_len > size) answer_len = size;
  std::string_view answer(bytes.data(), answer_len);
  std::string_view keys(bytes.data() + answer_len, size - answer_len);
  KeysResult any = keys_evaluate(keys, answer), empty = keys_evaluate(keys, "");
  FUZZ_CHECK((any.verdict == KEYS_FAULT) == (empty.verdict == KEYS_FAULT) && any.fault == empty.fault);
  return 0;
}
