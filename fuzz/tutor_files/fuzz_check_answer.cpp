// Any keys text against any answer: the checker ends with a verdict or
// exactly one fault, whose message exists, and never reads out of bounds;
// the place finder agrees with it.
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
  // The place finder finds the same fault, at a byte of the keys that is
  // what the fault says stands there.
  // Matching without regard to case judges other answers right, never
  // finds another fault.
  KeysResult folded = keys_evaluate(keys, answer, KeysMatch{true, true});
  FUZZ_CHECK(folded.fault == r.fault);
  KeysFaultPlace p = keys_fault_place(keys);
  FUZZ_CHECK(p.fault == r.fault);
  FUZZ_CHECK(p.at == KEYS_NOWHERE || p.at < keys.size());
  FUZZ_CHECK((p.at == KEYS_NOWHERE) == (r.fault == KEYS_FAULT_NONE || r.fault == KEYS_ODD_LENGTH));
  if (p.fault == KEYS_NO_CLOSING_QUOTE) FUZZ_CHECK(keys[p.at] == '"');
  if (p.fault == KEYS_NO_CLOSING_PAREN || p.fault == KEYS_EMPTY_GROUP) FUZZ_CHECK(keys[p.at] == '(');
  if (p.fault == KEYS_EXTRA_PAREN) FUZZ_CHECK(keys[p.at] == ')');
  if (p.fault == KEYS_BAD_MINUS) FUZZ_CHECK(keys[p.at] == '-');
  // Keys without any term do not depend on the answer.
  if (keys.find('"') == std::string_view::npos) {
    KeysResult other = keys_evaluate(keys, "x");
    FUZZ_CHECK(other.verdict == r.verdict && other.fault == r.fault);
  }
  return 0;
}
