// Converting course files between UTF-8 and CP866.
#include "tutor-course/course_convert.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/cp866.h"
#include "platform/base/messages.h"

namespace {

// The CP866 byte of a code point, as cp866_from_unicode gives it, looked up
// in a sorted table of the 255 glyphs instead of a walk through them.
int cp866_code(long c) {
  struct Entry {
    char32_t cp;
    int byte;
  };
  // Filled on the first call and only read afterwards. Each byte comes from cp866_from_unicode
  // rather than from b, so the table cannot disagree with that function.
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t;
    for (int b = 1; b < 256; ++b)
      if (CP866_GLYPH[b] >= 0x80) t.push_back(Entry{CP866_GLYPH[b], cp866_from_unicode(CP866_GLYPH[b])});
    std::sort(t.begin(), t.end(), [](const Entry& x, const Entry& y) { return x.cp < y.cp; });
    return t;
  }();
  // Code points below 0x80 are left out of the table and go straight to the function. The caller
  // has already dealt with negative values.
  if (c < 0x80) return cp866_from_unicode(char32_t(c));
  auto it = std::lower_bound(table.begin(), table.end(), char32_t(c),
                             [](const Entry& e, char32_t v) { return e.cp < v; });
  return it != table.end() && it->cp == char32_t(c) ? it->byte : -1;
}

}  // namespace

bool import_text(std::string_view utf8, std::string* out, std::vector<ConvertProblem>* problems) {
  out->clear();
  problems->clear();
  out->reserve(utf8.size());
  size_t i = 0;
  // Skipped before counting starts, so the first visible character is still column 1.
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark
  int line = 1, column = 0;
  while (i < utf8.size()) {
    size_t at = i;
    long c = utf8_next(utf8, &i);
    ++column;
    if (c == '\n') {
      out->append("\r\n");
      ++line;
      column = 0;
      continue;
    }
    if (c == '\r' && i < utf8.size() && utf8[i] == '\n') continue;  // CR LF: the LF writes both
    if (c < 0) {
      problems->push_back(ConvertProblem{
          line, column, message_format(_("byte %02Xh is not UTF-8"), static_cast<unsigned char>(utf8[at])), true});
      // A blank stands in for what cannot be converted, so the output keeps its lines and later
      // problems are still found.
      out->push_back(' ');
      continue;
    }
    int b = cp866_code(c);
    if (b < 0) {
      problems->push_back(ConvertProblem{
          line, column, message_format(_("U+%04lX \"%.*s\" has no CP866 code"), c, int(i - at), utf8.data() + at),
          false});
      out->push_back(' ');
      continue;
    }
    out->push_back(char(b));
  }
  return problems->empty();
}

bool is_utf8_text(std::string_view bytes) {
  bool beyond_ascii = false;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    if (utf8_next(bytes, &i) < 0) return false;
    // Plain ASCII and empty input end with false, since they read the same in both encodings.
    beyond_ascii = true;
  }
  return beyond_ascii;
}

std::string export_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Only a CR directly before an LF is a line end; a CR or LF on its own goes through the glyph
    // branch.
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.push_back('\n');
      ++i;
    } else if (b == '\t' || b == 0) {
      out.push_back(char(b));
    } else {
      char buf[4];
      int n = cp866_glyph_utf8(b, buf);
      out.append(buf, size_t(n));
    }
  }
  return out;
}

size_t utf8_length(std::string_view utf8) {
  size_t n = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx): a two-byte Cyrillic letter adds
  // 1.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}
