// Any keys text against any answer: the checker ends with a verdict or
// exactly one fault, whose message exists, and never reads out of bounds.
// Input: the answer's length (first byte, at most 79), the answer, the keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tutor/files/answer_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t answer_len = data[0] % 80;
  if (answer_len > size - 1) answer_len = size - 1;
  std::string_view answer(reinterpret_cast<const char*>(data) + 1, answer_len);
  std::string_view keys(reinterpret_cast<const char*>(data) + 1 + answer_len, size - 1 - answer_len);
  KeysResult r = keys_evaluate(keys, answer);
  FUZZ_CHECK((r.verdict == KEYS_FAULT) == (r.fault != KEYS_FAULT_NONE));
  FUZZ_CHECK(r.verdict != KEYS_FAULT || !keys_fault_text(r.fault).empty());
  // Keys without any term do not depend on the answer.
  if (keys.find('"') == std::string_view::npos) {
    KeysResult other = keys_evaluate(keys, "x");
    FUZZ_CHECK(other.verdict == r.verdict && other.fault == r.fault);
  }
  return 0;
}
