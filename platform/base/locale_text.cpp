// UTF-8 to the locale's character set through iconv.
#include "platform/base/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>

#include "platform/base/cp866.h"

std::string locale_charset() {
  // A locale object of its own reads the environment without changing the program's global locale.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (!loc) return "";
  // Copied before freelocale, which may invalidate the returned string.
  std::string name = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  if (name == "UTF-8" || name == "ANSI_X3.4-1968") return "";
  return name;
}

std::string utf8_to_locale(std::string_view text) { return utf8_to_charset(text, locale_charset()); }

std::string utf8_to_charset(std::string_view text, const std::string& charset) {
  if (charset.empty()) return std::string(text);
  iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == iconv_t(-1)) return std::string(text);
  std::string utf8(text);
  std::string out;
  char* in = utf8.data();
  size_t in_left = utf8.size();
  while (in_left > 0) {
    char buf[256];
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, size_t(o - buf));
    // A full buffer (E2BIG) only ends this round: iconv has moved in and in_left past what it
    // converted, so the next round resumes there.
    if (r != size_t(-1) || errno == E2BIG) continue;
    if (errno != EILSEQ && errno != EINVAL) break;
    // No such character in the set, or a broken sequence: one '?' for the
    // character and on after its bytes.
    out.push_back('?');
    unsigned char lead = static_cast<unsigned char>(*in);
    int sequence = utf8_sequence_length(lead);
    size_t len = sequence > 0 ? size_t(sequence) : 1;
    // A character cut off at the end claims more bytes than remain; unclamped, in_left would wrap
    // around and the loop would run past the text.
    if (len > in_left) len = in_left;
    in += len;
    in_left -= len;
  }
  iconv_close(cd);
  return out;
}
