/*
 * Drives the input fields one key at a time and checks the action each key returns, the text shown
 * and the value read from it. A field is set up with its width by field_text_init, then
 * text_field_key or bit_field_key changes it key by key. The finished text goes through
 * field_text_view to a converter for a number, a binary word or a comma-separated list. Shown text
 * and kept text are checked apart, because the display can run one character past the width or be
 * blanked while the text stays.
 */
#include <gtest/gtest.h>

#include <string>

#include "scanlab/field_text.h"
#include "scanlab/scan_model.h"
#include "tests/scanlab/pc_keys.h"

// Feeds keys to a field and returns the last action.
static FieldAction feed(FieldText* f, std::string_view typed, FieldAction (*fn)(FieldText*, Key)) {
  // This is what comes back when typed is empty, as the loop then never calls fn.
  FieldAction a = FIELD_IGNORE;
  for (char c : typed) a = fn(f, pc_key(c));
  return a;
}

static FieldText text_field(int width, std::string_view typed) {
  FieldText f;
  field_text_init(&f, width);
  feed(&f, typed, text_field_key);
  return f;
}

TEST(NumberField, WidthTwoKeepsTwoAndShowsTheThird) {
  FieldText f = text_field(2, "10");
  EXPECT_EQ(field_text_shown(f), "10");
  EXPECT_EQ(field_int_value(field_number_value(field_text_view(f))), 10);

  // With width 2, "12" is kept and "3" only echoes in the extra position; Enter drops the echo, so
  // the value is 12.
  f = text_field(2, "123");
  EXPECT_EQ(field_text_shown(f), "123");  // the extra position echoes
  EXPECT_EQ(text_field_key(&f, PC_ENTER), FIELD_ENTER);
  EXPECT_EQ(field_text_shown(f), "12");
  EXPECT_EQ(field_int_value(field_number_value(field_text_view(f))), 12);

  f = text_field(2, "1234");  // each extra key replaces the one before
  EXPECT_EQ(field_text_shown(f), "124");
}

TEST(NumberField, ValueReadsAsFarAsItGoes) {
  struct Case { const char* text; double value; } cases[] = {
      {"0,5", 0.0}, {"0.5", 0.5}, {".5", 0.5}, {" 0.25", 0.25}, {"-0.5", -0.5}, {"1e-1", 0.1},
      {"abc", 0.0}, {"", 0.0}, {"0.5x", 0.5}, {"1", 1.0},
  };
  // Reading stops at the first character that cannot continue the number: "0,5" gives 0 because of
  // the comma, "0.5x" gives 0.5.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(field_number_value(c.text), c.value) << c.text;
}

TEST(NumberField, IntegerValueTruncatesAndRefusesNonsense) {
  EXPECT_EQ(field_int_value(3.9), 3);
  EXPECT_EQ(field_int_value(-3.9), -3);
  EXPECT_EQ(field_int_value(field_number_value("nan")), 0);
  EXPECT_EQ(field_int_value(field_number_value("inf")), 0);
  // Far outside the range of int, so the result is 0, as for nan and inf, not a clamped limit.
  EXPECT_EQ(field_int_value(1e300), 0);
}

TEST(NumberField, BackspaceAndEsc) {
  FieldText f;
  field_text_init(&f, 7);
  EXPECT_EQ(text_field_key(&f, PC_BACKSPACE), FIELD_SHOW);  // empty: nothing happens
  EXPECT_EQ(f.len, 0);
  feed(&f, "12", text_field_key);
  text_field_key(&f, PC_BACKSPACE);
  EXPECT_EQ(field_text_shown(f), "1");

  EXPECT_EQ(text_field_key(&f, PC_ESC), FIELD_BLANK);  // the display blanks...
  EXPECT_EQ(field_text_view(f), "1");                 // ...the text stays
  // The key after Esc appends to the kept "1", giving "15"; it does not start a new text.
  EXPECT_EQ(text_field_key(&f, pc_key('5')), FIELD_SHOW);
  EXPECT_EQ(field_text_shown(f), "15");

  FieldText full = text_field(2, "123");
  text_field_key(&full, PC_BACKSPACE);  // the echo goes with the last kept character
  EXPECT_EQ(field_text_shown(full), "1");
}

TEST(NumberField, KeysWithoutCharacterStoreNothing) {
  FieldText f = text_field(7, "0.");
  // Each shows the text as it is: after Esc blanked it, it comes back.
  EXPECT_EQ(text_field_key(&f, PC_ESC), FIELD_BLANK);
  EXPECT_EQ(text_field_key(&f, PC_F1), FIELD_SHOW);
  EXPECT_EQ(text_field_key(&f, PC_LEFT), FIELD_SHOW);
  EXPECT_EQ(text_field_key(&f, Key{0, 0x1E}), FIELD_SHOW);  // Alt+A
  EXPECT_EQ(field_text_shown(f), "0.");
  feed(&f, "5", text_field_key);
  EXPECT_EQ(field_text_view(f), "0.5");
  EXPECT_DOUBLE_EQ(field_number_value(field_text_view(f)), 0.5);
}

TEST(Fields, ExitKeyInEveryShiftState) {
  const Key exits[] = {pc_key('x'), pc_key('X'), PC_ALT_X, Key{0xE7, SC_X} /* Cyrillic ч */};
  for (Key k : exits) {
    FieldText f;
    field_text_init(&f, 7);
    EXPECT_EQ(text_field_key(&f, k), FIELD_EXIT);
    // Setting the field up again lets the second handler start from an empty field with its own
    // width.
    field_text_init(&f, 4);
    EXPECT_EQ(bit_field_key(&f, k), FIELD_EXIT);
  }
}

TEST(Fields, ActByScanCodeNotCharacter) {
  FieldText f;
  field_text_init(&f, 7);
  EXPECT_EQ(text_field_key(&f, Key{0, SC_ENTER}), FIELD_ENTER);
  EXPECT_EQ(text_field_key(&f, Key{'\n', SC_ENTER}), FIELD_ENTER);
  // Ctrl+M types CR on the M key: a character, not the end of input.
  EXPECT_EQ(text_field_key(&f, Key{KEY_ENTER, 0x32}), FIELD_SHOW);
  EXPECT_EQ(field_text_view(f), "\r");
}

TEST(BitWordField, OnlyTheZeroAndOneKeysType) {
  FieldText f;
  field_text_init(&f, 4);
  // The letters and the 5 are ignored, which leaves 1, 0, 1, 1: exactly the four characters the
  // word needs.
  const char* typed = "1a05b1z1";
  for (const char* c = typed; *c; ++c) {
    FieldAction a = bit_field_key(&f, pc_key(*c));
    bool digit = *c == '0' || *c == '1';
    EXPECT_EQ(a, digit ? FIELD_SHOW : FIELD_IGNORE) << *c;
  }
  EXPECT_EQ(bit_field_key(&f, PC_ESC), FIELD_IGNORE);
  EXPECT_EQ(bit_field_key(&f, PC_ENTER), FIELD_ENTER);
  EXPECT_EQ(field_text_view(f), "1011");
  LineWord w;
  ASSERT_TRUE(field_bit_word(field_text_view(f), 4, &w));
  EXPECT_EQ(lineword_text(w, 4), "1011");
}

TEST(BitWordField, ShortOrNonBinaryWordsAreRefused) {
  LineWord w;
  // A nonzero start value, so that a refused word which still wrote to w would show up below.
  w.bits = 0b0110;
  EXPECT_FALSE(field_bit_word("10", 4, &w));
  EXPECT_FALSE(field_bit_word("1!01", 4, &w));  // Shift+1 on the 1 key
  EXPECT_FALSE(field_bit_word("", 4, &w));
  EXPECT_EQ(w.bits, 0b0110);  // untouched
  EXPECT_TRUE(field_bit_word("0000", 4, &w));
  EXPECT_EQ(w.bits, 0);

  FieldText f;
  field_text_init(&f, 3);
  bit_field_key(&f, Key{'!', SC_1});  // the character typed is kept as is
  EXPECT_EQ(field_text_view(f), "!");
}

TEST(ListField, ItemsAtCommas) {
  struct Case { const char* text; std::vector<int> values; } cases[] = {
      {"3,7,12", {3, 7, 12}},
      {"3;5", {3}},
      {"3, 5", {3, 5}},
      {"", {0}},
      {",4,", {0, 4, 0}},
      {"1,,2", {1, 0, 2}},
      {"-2,+3", {-2, 3}},
      {"123456", {12345}},  // an item is read from its first five characters
      {"   12345", {12}},
      {"1,2,3,4,5,6,7,8,9,10,11,12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  // Five characters are counted with leading blanks: "   12345" is cut to three blanks and "12",
  // hence 12. A semicolon does not separate, so "3;5" is one item that reads as 3. An empty item
  // counts as 0, and of twelve items the first ten are returned.
  for (const Case& c : cases) {
    int out[LIST_MAX_ITEMS] = {};
    int n = field_list_values(c.text, out);
    // The count must match before the loop, which uses n to index c.values.
    ASSERT_EQ(n, int(c.values.size())) << c.text;
    for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.values[i]) << c.text << " item " << i;
  }
}

TEST(ListField, TypedThroughTheFieldKeys) {
  FieldText f = text_field(33, "3,7,12");
  int out[LIST_MAX_ITEMS] = {};
  ASSERT_EQ(field_list_values(field_text_view(f), out), 3);
  EXPECT_EQ(out[2], 12);
}
