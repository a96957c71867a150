// The password file's text: any bytes give a password of at most six
// characters or a refusal, and a password read back from its own file text
// is the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tutor/files/password_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string pw;
  PasswordStatus st = password_parse(text, &pw);
  if (st == PASSWORD_OK) {
    FUZZ_CHECK(pw.size() <= size_t(PASSWORD_MAX));
    std::string again;
    FUZZ_CHECK(password_parse(password_file_text(pw), &again) == PASSWORD_OK);
    FUZZ_CHECK(again == pw);
  }
  return 0;
}
