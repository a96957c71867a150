// Arbitrary bytes as typed UTF-8 turned into CP866: the result is never
// longer than the input; its printable ASCII bytes and its NUL bytes are
// exactly those of the input, in order (a malformed or overlong sequence
// never turns into one of them; the PC glyphs of 01h-1Fh and 7Fh, such as
// U+263A for byte 1, do give those bytes); and every CP866 text comes back
// whole from its own glyphs (byte 0 shows as a blank).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/cp866.h"

// The bytes that only ASCII itself can give: NUL and 20h-7Eh.
static std::string plain_ascii_of(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c == '\0' || (c >= 0x20 && c < 0x7F)) out.push_back(c);
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string cp = utf8_to_cp866(bytes);
  FUZZ_CHECK(cp.size() <= size);
  FUZZ_CHECK(plain_ascii_of(cp) == plain_ascii_of(bytes));

  // The same bytes taken as CP866 text: shown as glyphs and typed back.
  std::string shown = cp866_to_utf8(bytes);
  std::string back = utf8_to_cp866(shown);
  std::string expect(bytes);
  for (char& c : expect)
    if (c == '\0') c = ' ';
  FUZZ_CHECK(back == expect);
  return 0;
}
