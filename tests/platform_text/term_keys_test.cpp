// The terminal backend's key decoding, fed bytes directly: UTF-8 to CP866,
// the escape sequences of the common terminals, broken and unknown input.
// (The end-to-end tests send the same through tmux to the real backend.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_term_keys.h"

namespace {

// Bytes as a terminal would send them; -1 once they run out, as if nothing
// more came in time. Records the waits asked for.
struct Bytes {
  std::string data;
  size_t at = 0;
  std::vector<int> waits;
};

int next_byte(void* ctx, int timeout_ms) {
  Bytes* b = static_cast<Bytes*>(ctx);
  b->waits.push_back(timeout_ms);
  if (b->at >= b->data.size()) return -1;
  return static_cast<unsigned char>(b->data[b->at++]);
}

// Every key the bytes give, as "c<code>" for a character and "s<code>" for
// an extended key, joined by blanks.
std::string keys_of(const std::string& bytes, Bytes* source = nullptr) {
  Bytes local;
  Bytes* b = source ? source : &local;
  b->data = bytes;
  TermKeys t{next_byte, b};
  std::string out;
  Key k{};
  for (int got; (got = term_keys_next(&t, 0, &k)) >= 0;) {
    if (got == 0) continue;
    if (!out.empty()) out += ' ';
    out += (k.ch ? "c" + std::to_string(k.ch) : "s" + std::to_string(k.scan));
  }
  return out;
}

struct KeyCase {
  const char* bytes;
  const char* keys;
};

TEST(TermKeys, CharactersBecomeCp866) {
  const KeyCase cases[] = {
      {"a", "c97"},
      {"\r", "c13"},
      {"\t", "c9"},
      {"\x7f", "c8"},            // DEL from the Backspace key
      {"\x08", "c8"},
      {"\xd0\x90", "c128"},      // А
      {"\xd1\x8f", "c239"},      // я
      {"\xd0\x81", "c240"},      // Ё
      {"\xe2\x96\x91", "c176"},  // ░, a glyph of the code page
      {"\xe2\x82\xac", ""},      // €: no CP866 code, dropped
      {"\xf0\x9f\x98\x80x", "c120"},  // an emoji dropped, the next key kept
  };
  for (const KeyCase& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(TermKeys, NulIsDropped) { EXPECT_EQ(keys_of(std::string("\0x", 2)), "c120"); }

// A character has one spelling: overlong forms (C0 8A for a line feed, C1 81
// or F0 80 81 81 for "A", E0 80 AF for "/"), stray continuation bytes and a lead byte cut short give no key,
// and never swallow the plain key after them.
TEST(TermKeys, MalformedUtf8GivesNoKey) {
  const KeyCase cases[] = {
      {"\xc0\x8a", ""},  {"\xc1\x81", ""},   {"\xc0\x8ax", "c120"}, {"\xc1\x81\r", "c13"},
      {"\x80\xbf", ""},  {"\xff\xfe", ""},   {"\xd0x", "c120"},     {"\xe2\x82x", "c120"},
      {"\xd0", ""},      {"\xf5\x80\x80\x80", ""},
      // Overlong in three and four bytes ("/" and "A"), a surrogate, past U+10FFFF.
      {"\xe0\x80\xaf", ""}, {"\xf0\x80\x81\x81x", "c120"}, {"\xed\xbf\xbf", ""}, {"\xf4\x90\x80\x80", ""},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(TermKeys, SequencesOfTheCommonTerminals) {
  const KeyCase cases[] = {
      {"\x1b[A", "s72"},     {"\x1b[B", "s80"},     {"\x1b[C", "s77"},    {"\x1b[D", "s75"},
      {"\x1bOA", "s72"},     {"\x1b[1;5A", "s72"},  {"\x1bO5A", "s72"},   // modifiers ignored
      {"\xc2\x9b" "A", "s72"},                                          // one-byte CSI
      {"\x1b[H", "s71"},     {"\x1b[F", "s79"},     {"\x1b[1~", "s71"},   {"\x1b[4~", "s79"},
      {"\x1b[7~", "s71"},    {"\x1b[8~", "s79"},    // rxvt
      {"\x1b[2~", "s82"},    {"\x1b[3~", "s83"},    {"\x1b[5~", "s73"},   {"\x1b[6~", "s81"},
      {"\x1b[3$", "s83"},    {"\x1b[3^", "s83"},    // rxvt with Shift, with Ctrl
      {"\x1b[Z", "s15"},                            // Shift+Tab
      {"\x1bOP", "s59"},     {"\x1bOQ", "s60"},     {"\x1b[11~", "s59"},  {"\x1b[12~", "s60"},
      {"\x1b[[A", "s59"},    {"\x1b[[B", "s60"},    // the Linux console
      {"\x1b[1;2P", "s59"},  {"\x1b[23~", "s133"},  {"\x1b[24~", "s134"},
      {"\x1bOM", "c13"},     {"\x1bOj", "c42"},     {"\x1bOp", "c48"},    // keypad
  };
  for (const KeyCase& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(TermKeys, EscUnknownAndBrokenSequences) {
  const KeyCase cases[] = {
      {"\x1b", "c27"},              // nothing followed: Esc itself
      {"\x1b\x1b[A", "c27 s72"},    // Esc, then a sequence close behind it
      {"\x1b\r", "c27 c13"},        // Esc, then Enter
      {"\x1bx", ""},                // Alt+x: no DOS key
      {"\x1b[99~a", "c97"},         // unknown: read to its end and dropped
      {"\x1b[?1;2c", ""},           // a terminal's answer, not a key
      {"\x1b[12\ra", "c13 c97"},    // broken by a control character, which is kept
      {"\x1b[", ""},                // cut off
      {"\x1b[1;5", ""},
      {"\x1b[123456789012345678901234567890~b", "c98"},  // overlong parameters are read, not kept
  };
  for (const KeyCase& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

// A lone Esc is waited for as long as ESCDELAY says; the rest of a started
// sequence at least TERM_SEQUENCE_WAIT_MS.
TEST(TermKeys, WaitsForTheRestOfAKey) {
  Bytes b;
  EXPECT_EQ(keys_of("\x1b", &b), "c27");
  ASSERT_GE(b.waits.size(), 2u);
  EXPECT_EQ(b.waits[1], TERM_ESC_DELAY_MS);
  Bytes seq;
  EXPECT_EQ(keys_of("\x1b[", &seq), "");
  ASSERT_GE(seq.waits.size(), 3u);
  EXPECT_EQ(seq.waits[2], TERM_SEQUENCE_WAIT_MS);
}

}  // namespace
