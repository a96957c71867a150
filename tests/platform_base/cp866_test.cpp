#include "platform/base/cp866.h"

#include <gtest/gtest.h>

namespace {

struct GlyphCase {
  unsigned char byte;
  char32_t code_point;
  const char* utf8;
};

TEST(Cp866, GlyphsOfControlBytesAndBothHalves) {
  const GlyphCase cases[] = {
      {0x00, 0x0020, " "},   {0x01, 0x263A, "☺"},   {0x02, 0x263B, "☻"},
      {0x07, 0x2022, "•"},   {0x0A, 0x25D9, "◙"},   {0x0D, 0x266A, "♪"},
      {0x18, 0x2191, "↑"},   {0x19, 0x2193, "↓"},   {0x1A, 0x2192, "→"},
      {0x1B, 0x2190, "←"},   {0x1F, 0x25BC, "▼"},   {0x20, 0x0020, " "},
      {0x41, 0x0041, "A"},   {0x7E, 0x007E, "~"},   {0x7F, 0x2302, "⌂"},
      {0x80, 0x0410, "А"},   {0x9F, 0x042F, "Я"},   {0xA0, 0x0430, "а"},
      {0xAF, 0x043F, "п"},   {0xB0, 0x2591, "░"},   {0xC4, 0x2500, "─"},
      {0xDB, 0x2588, "█"},   {0xE0, 0x0440, "р"},   {0xEF, 0x044F, "я"},
      {0xF0, 0x0401, "Ё"},   {0xF1, 0x0451, "ё"},   {0xFC, 0x2116, "№"},
      {0xFF, 0x00A0, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(CP866_GLYPH[c.byte], c.code_point);
    char out[4];
    int n = cp866_glyph_utf8(c.byte, out);
    EXPECT_EQ(std::string(out, size_t(n)), c.utf8);
  }
}

TEST(Cp866, NoByteShowsAsAControlCode) {
  for (int b = 0; b < 256; ++b) {
    char out[4];
    int n = cp866_glyph_utf8((unsigned char)b, out);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    for (int k = 0; k < n; ++k) {
      unsigned char u = (unsigned char)out[k];
      EXPECT_FALSE(u < 0x20 || u == 0x7F) << "byte " << b;
    }
  }
}

TEST(Cp866, EveryByteComesBackFromItsGlyph) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(char(b));
  std::string utf8 = cp866_to_utf8(all);
  EXPECT_EQ(utf8_to_cp866(utf8), all);
}

TEST(Cp866, TypedCodePoints) {
  EXPECT_EQ(cp866_from_unicode(U'\t'), 9);       // the usual control meaning
  EXPECT_EQ(cp866_from_unicode(U'\r'), 13);
  EXPECT_EQ(cp866_from_unicode(0x263A), 1);      // the glyph of byte 1
  EXPECT_EQ(cp866_from_unicode(0x2302), 0x7F);
  EXPECT_EQ(cp866_from_unicode(U'Ж'), 0x86);
  EXPECT_EQ(cp866_from_unicode(U'ё'), 0xF1);
  EXPECT_EQ(cp866_from_unicode(0x20AC), -1);     // euro sign: no code
  EXPECT_EQ(cp866_from_unicode(0x1F600), -1);
}

TEST(Cp866, Utf8TextDropsWhatHasNoCodeAndMalformedBytes) {
  EXPECT_EQ(utf8_to_cp866("Ж€z"), std::string("\x86z"));
  EXPECT_EQ(utf8_to_cp866("a\xFF" "b"), "ab");
  EXPECT_EQ(utf8_to_cp866("a\xD0"), "a");             // cut-off sequence
  EXPECT_EQ(utf8_to_cp866("\xE2\x82" "c"), "c");      // continuation missing
  EXPECT_EQ(utf8_to_cp866("😀ok"), "ok");
}

// A character has one spelling: longer forms, surrogates and code points
// past U+10FFFF are dropped, so no line feed or NUL arrives in disguise.
TEST(Cp866, Utf8OverlongAndOutOfRangeFormsAreDropped) {
  const struct {
    const char* utf8;
    const char* cp866;
  } cases[] = {
      {"a\xC0\x8A" "b", "ab"},          // line feed in two bytes
      {"a\xC0\x80" "b", "ab"},          // NUL in two bytes
      {"\xE0\x80\xAF", ""},            // '/' in three bytes
      {"\xE0\x90\x96", ""},            // Ж in three bytes
      {"\xF0\x80\x81\x81", ""},       // 'A' in four bytes
      {"\xED\xA0\x80z", "z"},          // a UTF-16 surrogate
      {"\xF4\x90\x80\x80z", "z"},     // past U+10FFFF
      {"\xC2\xA0\xD0\x96", "\xFF\x86"}, // the shortest forms still count
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp866(c.utf8), std::string(c.cp866)) << c.utf8;
}

TEST(Cp866, LiteralsAreConvertedAtCompileTime) {
  static constexpr auto lit = cp866("Привет, мир\r\n");
  static_assert(lit.size == 13);
  static_assert(lit.view()[0] == '\x8F');
  EXPECT_EQ(lit.str(), std::string("\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0\r\n"));
  std::string_view v = cp866("ВВОД");
  EXPECT_EQ(v, std::string_view("\x82\x82\x8E\x84"));
  EXPECT_EQ(cp866_to_utf8(v), "ВВОД");
}

}  // namespace
