// CP866, the code page of every text and data file of the package.
//
// Texts inside the programs are CP866 bytes. Source files are UTF-8, so the
// system's own texts are written as ordinary literals and turned into CP866
// at compile time with cp866("..."); nothing converts at run time except the
// edges (terminal output, typed input, window text).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The glyph the PC showed for each byte, as a Unicode code point. Bytes
// 0x00-0x1F and 0x7F are the PC's picture glyphs, never control codes.
extern const char32_t CP866_GLYPH[256];

// The length of the UTF-8 sequence that byte b starts: 1 for ASCII, 2 to 4
// for a lead byte, 0 for a byte that starts none (a continuation byte 80h-BFh
// or F8h-FFh).
constexpr int utf8_sequence_length(unsigned char b) {
  return b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
}

// The one UTF-8 decoder of the package. One character at s[*i]: its code
// point, with *i moved past it; or -1, with *i moved by one byte, where the
// bytes are no UTF-8: a byte that starts no sequence, a sequence cut short,
// an overlong form (C0 AF or E0 80 AF for "/"), a UTF-16 surrogate
// (D800-DFFF) or a code point past U+10FFFF. Every character has one
// spelling only, so no control byte or separator slips past a check in
// disguise, and what passes is text any XML or JSON reader takes.
constexpr long utf8_next(std::string_view s, size_t* i) {
  unsigned char b = static_cast<unsigned char>(s[*i]);
  int len = utf8_sequence_length(b);
  if (len == 1) {
    *i += 1;
    return b;
  }
  if (len == 0 || *i + size_t(len) > s.size()) {
    *i += 1;
    return -1;
  }
  long c = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cb = static_cast<unsigned char>(s[*i + size_t(k)]);
    if ((cb & 0xC0) != 0x80) {
      *i += 1;
      return -1;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  constexpr long SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < SMALLEST[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    *i += 1;
    return -1;
  }
  *i += size_t(len);
  return c;
}

namespace cp866_detail {
// Code points of bytes 0x80-0xFF, the half that differs from ASCII.
inline constexpr char32_t UPPER[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Byte for a code point, or -1. ASCII maps to itself (controls included, so
// "\t" and "\r\n" in a literal stay what they are).
constexpr int from_code_point(char32_t c) {
  if (c < 0x80) return int(c);
  for (int i = 0; i < 128; ++i)
    if (UPPER[i] == c) return 0x80 + i;
  return -1;
}

void no_cp866_code_for_this_character();  // never defined: a compile error in cp866()
}  // namespace cp866_detail

// A compile-time CP866 text; N is the UTF-8 size, never less than the result.
template <size_t N>
struct Cp866Literal {
  char bytes[N] = {};
  size_t size = 0;
  constexpr std::string_view view() const { return std::string_view(bytes, size); }
  constexpr operator std::string_view() const { return view(); }
  std::string str() const { return std::string(bytes, size); }
};

namespace cp866_detail {
template <size_t N>
consteval Cp866Literal<N> convert(const char (&utf8)[N]) {
  Cp866Literal<N> out;
  const std::string_view text(utf8, N - 1);  // N counts the terminating NUL
  for (size_t i = 0; i < text.size();) {
    long c = utf8_next(text, &i);
    if (c < 0) no_cp866_code_for_this_character();
    int code = from_code_point(char32_t(c));
    if (code < 0) no_cp866_code_for_this_character();
    out.bytes[out.size++] = static_cast<char>(code);
  }
  return out;
}

// A UTF-8 literal as a template argument, so that each text is converted once
// into an object of static storage duration.
template <size_t N>
struct Utf8Literal {
  char s[N];
  consteval Utf8Literal(const char (&utf8)[N]) {
    for (size_t i = 0; i < N; ++i) s[i] = utf8[i];
  }
};

template <Utf8Literal S>
inline constexpr auto stored = convert(S.s);
}  // namespace cp866_detail

// cp866("Обучение") is the CP866 text of a UTF-8 literal, made at compile
// time. It names an object of static storage duration, so a string_view
// taken from it never dangles: `std::string_view v = cp866("...");` is safe.
#define cp866(utf8_literal) (::cp866_detail::stored<::cp866_detail::Utf8Literal(utf8_literal)>)

// Run-time edges.
// The PC glyph of byte b as UTF-8 (1 to 3 bytes, written to out, returns the
// count). Byte 0 shows as a blank.
int cp866_glyph_utf8(unsigned char b, char out[4]);
// A whole CP866 text as UTF-8 glyphs.
std::string cp866_to_utf8(std::string_view cp866_text);
// The CP866 byte of a typed code point, or -1 when it has none. Both the PC
// glyph and the usual meaning of 0x00-0x1F count (a typed Tab is byte 9).
int cp866_from_unicode(char32_t c);
// UTF-8 text to CP866; characters with no CP866 code are dropped.
std::string utf8_to_cp866(std::string_view utf8);
