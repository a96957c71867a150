// CP866 at the edges: PC glyphs for the terminal, typed Unicode back to bytes.
#include "platform/base/cp866.h"

#include <cassert>

namespace {

// Picture glyphs of bytes 0x01-0x1F as the PC's character generator drew them.
constexpr char32_t LOW_GLYPHS[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

struct GlyphTable {
  char32_t cp[256];
};

constexpr GlyphTable make_glyphs() {
  GlyphTable t{};
  for (int b = 0; b < 32; ++b) t.cp[b] = LOW_GLYPHS[b];
  for (int b = 32; b < 127; ++b) t.cp[b] = char32_t(b);
  t.cp[127] = 0x2302;  // house
  for (int b = 128; b < 256; ++b) t.cp[b] = cp866_detail::UPPER[b - 128];
  return t;
}

constexpr GlyphTable GLYPHS = make_glyphs();

int utf8_encode(char32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = char(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = char(0xE0 | (c >> 12));
  out[1] = char(0x80 | ((c >> 6) & 0x3F));
  out[2] = char(0x80 | (c & 0x3F));
  return 3;
}

}  // namespace

// Byte 0 shows as a blank, so its entry is the blank's code point.
const char32_t CP866_GLYPH[256] = {
#define G8(b) GLYPHS.cp[b], GLYPHS.cp[b + 1], GLYPHS.cp[b + 2], GLYPHS.cp[b + 3], \
              GLYPHS.cp[b + 4], GLYPHS.cp[b + 5], GLYPHS.cp[b + 6], GLYPHS.cp[b + 7]
#define G64(b) G8(b), G8(b + 8), G8(b + 16), G8(b + 24), G8(b + 32), G8(b + 40), G8(b + 48), G8(b + 56)
    G64(0), G64(64), G64(128), G64(192)
#undef G64
#undef G8
};

int cp866_glyph_utf8(unsigned char b, char out[4]) {
  return utf8_encode(CP866_GLYPH[b], out);
}

std::string cp866_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  char buf[4];
  for (char c : text) {
    int n = cp866_glyph_utf8(static_cast<unsigned char>(c), buf);
    out.append(buf, size_t(n));
  }
  return out;
}

int cp866_from_unicode(char32_t c) {
  if (c < 0x80) return int(c);  // ASCII and its control codes as they are
  for (int b = 1; b < 256; ++b)
    if (CP866_GLYPH[b] == c) return b;
  return -1;
}

std::string utf8_to_cp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    // Bytes that are no UTF-8 have no CP866 code either: dropped.
    long c = utf8_next(utf8, &i);
    int b = c < 0 ? -1 : cp866_from_unicode(char32_t(c));
    if (b >= 0) out.push_back(char(b));
  }
  return out;
}
