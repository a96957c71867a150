/*
 * Builds message text by appending the UTF-8 glyph of each CP866 byte, with byte 0 written as two
 * characters.
 */
#include "tutor-course/msg_text.h"

#include "platform/base/cp866.h"

std::string msg_text(std::string_view cp866_text) {
  std::string out;
  for (char c : cp866_text) {
    if (c == 0) {
      out += "\\0";
      continue;
    }
    char buf[4];
    // Without the cast, bytes from 0x80 up could be negative where char is signed.
    int n = cp866_glyph_utf8(static_cast<unsigned char>(c), buf);
    out.append(buf, size_t(n));
  }
  return out;
}
