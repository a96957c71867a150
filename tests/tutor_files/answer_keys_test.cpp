// The answer-key language: verdicts and faults for a table of keys texts.
#include <gtest/gtest.h>

#include "platform/base/cp866.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_file.h"

namespace {

struct KeysCase {
  const char* keys;    // UTF-8; converted to CP866
  const char* answer;  // UTF-8
  KeysVerdict verdict;
  KeysFault fault;
};

// ctest -N and a failure show the keys and the answer, not the record's bytes.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << "keys " << c.keys << " on answer \"" << c.answer << "\""; }

constexpr const char* ANSWER = "цифровая система коммутации";

const KeysCase KEYS_CASES[] = {
    // The worked examples for «цифровая система коммутации».
    {"\"система\" И \"цифровая\"", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    {"\"Система\"", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"\"аналог\" V \"коммут\"", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    {"-\"аналог\" И \"систем\"", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    {"(\"аналог\" V \"цифр\") И -(\"сеть\")", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    {"\"цифр\" И \"аналог\" V \"систем\"", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    {"\"систем\" V \"аналог\" И \"сеть\"", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"\"систем\" И", ANSWER, KEYS_FAULT, KEYS_ODD_LENGTH},
    {"((1))", ANSWER, KEYS_FAULT, KEYS_NESTED_PARENS},
    // Strictly left to right: (1 OR 0) AND 0, not 1 OR (0 AND 0).
    {"1V0И0", "", KEYS_WRONG, KEYS_FAULT_NONE},
    {"1и0v1", "", KEYS_RIGHT, KEYS_FAULT_NONE},
    // Each fault where its step puts it.
    {"\"систем\" И \"цифр", ANSWER, KEYS_FAULT, KEYS_NO_CLOSING_QUOTE},
    {"\"систем\" + \"цифр\"", ANSWER, KEYS_FAULT, KEYS_BAD_CHARACTER},
    {"1\tV0", "", KEYS_FAULT, KEYS_BAD_CHARACTER},
    {"(1V0", "", KEYS_FAULT, KEYS_NO_CLOSING_PAREN},
    {"(1V(0)", "", KEYS_FAULT, KEYS_NESTED_PARENS},
    {"1V()", "", KEYS_FAULT, KEYS_EMPTY_GROUP},
    {"(1V)", "", KEYS_FAULT, KEYS_BAD_GROUP},
    {"(V1V)", "", KEYS_FAULT, KEYS_BAD_GROUP},
    {"(--\"систем\"V0)", ANSWER, KEYS_FAULT, KEYS_BAD_GROUP},
    {"V1V", "", KEYS_FAULT, KEYS_BAD_GROUP},
    {"(1 1 0)", "", KEYS_FAULT, KEYS_BAD_OPERATOR},
    {"1 1 1", "", KEYS_FAULT, KEYS_BAD_OPERATOR},
    {"1V0)", "", KEYS_FAULT, KEYS_EXTRA_PAREN},
    {"(1)V0)", "", KEYS_FAULT, KEYS_EXTRA_PAREN},
    {"--(1)", "", KEYS_FAULT, KEYS_BAD_MINUS},
    {"---1", "", KEYS_FAULT, KEYS_BAD_MINUS},
    {"1V-", "", KEYS_FAULT, KEYS_BAD_MINUS},
    {"-V1", "", KEYS_FAULT, KEYS_BAD_MINUS},
    {"\"слово\" V", "слово", KEYS_FAULT, KEYS_ODD_LENGTH},
    // Edge cases.
    {"", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"  \r\n \r\n", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"И", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"V", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"\"цифровая\r\nсистема\"", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"\"система  коммутации\"", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"-(1V0)", "", KEYS_WRONG, KEYS_FAULT_NONE},
    {"--1", "", KEYS_RIGHT, KEYS_FAULT_NONE},
    {"--\"аналог\"", ANSWER, KEYS_WRONG, KEYS_FAULT_NONE},
    {"-(\"аналог\")", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    // A ")" between two groups escapes the extra-parenthesis check and is
    // caught later: by the parity check, or as an operator.
    {"(1)V)(0)", "", KEYS_FAULT, KEYS_ODD_LENGTH},
    {"(1))(0)V1", "", KEYS_FAULT, KEYS_BAD_OPERATOR},
    {"\"\"", ANSWER, KEYS_RIGHT, KEYS_FAULT_NONE},
    {"\"\"", "", KEYS_WRONG, KEYS_FAULT_NONE},
    {"-\"\"", "", KEYS_RIGHT, KEYS_FAULT_NONE},
    {"\"Система\"", "Система", KEYS_RIGHT, KEYS_FAULT_NONE},
    {"\"система\"", "Система", KEYS_WRONG, KEYS_FAULT_NONE},
    // Group then negation of the group value, then an operator chain.
    {"-(0И1)V0И1", "", KEYS_RIGHT, KEYS_FAULT_NONE},
    {"(1V0)И(0V0)", "", KEYS_WRONG, KEYS_FAULT_NONE},
};

std::string cp(const char* utf8) { return utf8_to_cp866(utf8); }

class KeysTable : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeysTable, VerdictOrFault) {
  const KeysCase& c = GetParam();
  KeysResult r = keys_evaluate(cp(c.keys), cp(c.answer));
  EXPECT_EQ(r.verdict, c.verdict) << c.keys;
  EXPECT_EQ(r.fault, c.fault) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeysTable, ::testing::ValuesIn(KEYS_CASES));

TEST(Keys, EndOfFileBytesAfterTheLastKeysAreIgnored) {
  std::string keys = cp("\"систем\" И \"цифр\"\r\n");
  keys += '\x1a';
  keys.append(5, '\0');
  KeysResult r = keys_evaluate(keys, cp(ANSWER));
  EXPECT_EQ(r.verdict, KEYS_RIGHT);
  EXPECT_EQ(r.fault, KEYS_FAULT_NONE);
}

TEST(Keys, ZeroAndControlBytesInsideATermAreMatchedExactly) {
  std::string term_with_zero("\"a\0b\"", 5);
  EXPECT_EQ(keys_evaluate(term_with_zero, std::string("xa\0by", 5)).verdict, KEYS_RIGHT);
  EXPECT_EQ(keys_evaluate(term_with_zero, "ab").verdict, KEYS_WRONG);
}

TEST(Keys, AmpersandEndsTheKeysAndForbidsSelfAssessment) {
  bool allowed = true;
  std::string keys = cp("\"систем\" & после знака \"что угодно\" (((");
  std::string_view cut = lesson_cut_keys(keys, &allowed);
  EXPECT_FALSE(allowed);
  EXPECT_EQ(keys_evaluate(cut, cp(ANSWER)).verdict, KEYS_RIGHT);

  std::string plain = cp("\"систем\"");
  EXPECT_EQ(lesson_cut_keys(plain, &allowed), plain);
  EXPECT_TRUE(allowed);
}

TEST(Keys, EveryFaultHasItsText) {
  EXPECT_EQ(keys_fault_text(KEYS_ODD_LENGTH), cp866("ошибка нечетности в файле ключей в ").view());
  EXPECT_EQ(keys_fault_text(KEYS_NO_CLOSING_QUOTE), cp866("нет парной кавычки в ").view());
  for (int f = KEYS_FAULT_NONE + 1; f < KEYS_FAULT_COUNT; ++f) {
    std::string_view text = keys_fault_text(KeysFault(f));
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text.substr(text.size() - 3), cp866(" в ").view()) << f;
  }
}

// Key terms matched without regard to case (a course's "keys-case = any")
// and with "ё" as "е" ("keys-yo = e"), over the whole language. Off, every
// case keeps the verdict of the exact match.
struct MatchCase {
  const char* keys;    // UTF-8
  const char* answer;  // UTF-8
  KeysVerdict exact, any_case, any_case_yo, yo_only;
};

const MatchCase MATCH_CASES[] = {
    // One term: Cyrillic and Latin capitals, both ways.
    {"\"погрешность округления\"", "ПОГРЕШНОСТЬ ОКРУГЛЕНИЯ", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"8 кГц\"", "8 КГЦ", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"8 KHZ\"", "8 khz", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"ПЛ\"", "пл", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    // Every pair of the two Cyrillic capital ranges (А-П, Р-Я) and Ё.
    {"\"абвгдежзийклмноп\"", "АБВГДЕЖЗИЙКЛМНОП", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"рстуфхцчшщъыьэюя\"", "РСТУФХЦЧШЩЪЫЬЭЮЯ", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"ёж\"", "ЁЖ", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    // A stem with a capital first letter left out still matches; with it written, too.
    {"\"ромежуточн\"", "ПРОМЕЖУТОЧНЫЙ", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"Промежуточн\"", "промежуточная", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    // ё and е: only the second setting; with case exact it keeps the case.
    {"\"объем\"", "объём", KEYS_WRONG, KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT},
    {"\"объём\"", "ОБЪЕМ", KEYS_WRONG, KEYS_WRONG, KEYS_RIGHT, KEYS_WRONG},
    {"\"Ёмкость\"", "Емкость", KEYS_WRONG, KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT},
    {"\"ёмкость\"", "Емкость", KEYS_WRONG, KEYS_WRONG, KEYS_RIGHT, KEYS_WRONG},
    // AND, OR, NOT and groups see the folded terms; left to right as ever.
    {"\"цифровая\" И \"система\"", "ЦИФРОВАЯ система", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"аналог\" V \"Коммут\"", "КОММУТАЦИЯ", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"-\"аналог\" И \"систем\"", "АНАЛОГОВАЯ СИСТЕМА", KEYS_WRONG, KEYS_WRONG, KEYS_WRONG, KEYS_WRONG},
    {"-\"аналог\" И \"систем\"", "аналоговая Система", KEYS_WRONG, KEYS_WRONG, KEYS_WRONG, KEYS_WRONG},
    {"-\"Аналог\" И \"систем\"", "аналоговая система", KEYS_RIGHT, KEYS_WRONG, KEYS_WRONG, KEYS_RIGHT},
    {"(\"аналог\" V \"цифр\") И -(\"сеть\")", "Цифровая СЕТЬ", KEYS_WRONG, KEYS_WRONG, KEYS_WRONG, KEYS_WRONG},
    {"(\"аналог\" V \"цифр\") И -(\"сеть\")", "ЦИФРОВАЯ система", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"цифр\" И \"аналог\" V \"систем\"", "СИСТЕМА", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"(\"счёт\" И \"ПЕРЕНОС\") V 0", "счет переноса", KEYS_WRONG, KEYS_WRONG, KEYS_RIGHT, KEYS_WRONG},
    // Letters only: digits, signs and the empty term are as before.
    {"\"\"", "", KEYS_WRONG, KEYS_WRONG, KEYS_WRONG, KEYS_WRONG},
    {"\"\"", "X", KEYS_RIGHT, KEYS_RIGHT, KEYS_RIGHT, KEYS_RIGHT},
    {"\"[a]\"", "[A]", KEYS_WRONG, KEYS_RIGHT, KEYS_RIGHT, KEYS_WRONG},
    {"\"@\"", "`", KEYS_WRONG, KEYS_WRONG, KEYS_WRONG, KEYS_WRONG},
    {"\"система  коммутации\"", "СИСТЕМА КОММУТАЦИИ", KEYS_WRONG, KEYS_WRONG, KEYS_WRONG, KEYS_WRONG},
};

TEST(KeysMatch, CaseAndYoSettingsOverTheLanguage) {
  const KeysMatch EXACT{}, ANY{true, false}, ANY_YO{true, true}, YO{false, true};
  for (const MatchCase& c : MATCH_CASES) {
    std::string keys = cp(c.keys), answer = cp(c.answer);
    EXPECT_EQ(keys_evaluate(keys, answer).verdict, c.exact) << c.keys << " / " << c.answer;
    EXPECT_EQ(keys_evaluate(keys, answer, EXACT).verdict, c.exact) << c.keys << " / " << c.answer;
    EXPECT_EQ(keys_evaluate(keys, answer, ANY).verdict, c.any_case) << c.keys << " / " << c.answer;
    EXPECT_EQ(keys_evaluate(keys, answer, ANY_YO).verdict, c.any_case_yo) << c.keys << " / " << c.answer;
    EXPECT_EQ(keys_evaluate(keys, answer, YO).verdict, c.yo_only) << c.keys << " / " << c.answer;
  }
}

// Off, every case of the language's own table judges exactly as before;
// on, faults stay where they were (a fault never depends on the answer).
TEST(KeysMatch, SettingsOffKeepEveryVerdictAndSettingsOnKeepEveryFault) {
  for (const KeysCase& c : KEYS_CASES) {
    KeysResult off = keys_evaluate(cp(c.keys), cp(c.answer), KeysMatch{});
    EXPECT_EQ(off.verdict, c.verdict) << c.keys;
    EXPECT_EQ(off.fault, c.fault) << c.keys;
    KeysResult on = keys_evaluate(cp(c.keys), cp(c.answer), KeysMatch{true, true});
    EXPECT_EQ(on.fault, c.fault) << c.keys;
  }
}

// The folding is a byte table over all 256 bytes: only letters change, and
// each capital goes to its own small letter.
TEST(KeysMatch, FoldChangesOnlyCapitals) {
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    std::string one(1, char(b));
    std::string folded = keys_match_fold(one, KeysMatch{true, false});
    ASSERT_EQ(folded.size(), 1u);
    if (folded != one) {
      ++changed;
      EXPECT_EQ(keys_match_fold(folded, KeysMatch{true, false}), folded) << b;  // small letters stay
    }
    EXPECT_EQ(keys_match_fold(one, KeysMatch{}), one);
  }
  EXPECT_EQ(changed, 26 + 32 + 4);  // Latin, Cyrillic А-Я, Ё Є Ї Ў
}

// Where each fault lies, for the teacher's checker: the character counted
// from 0 in the keys text, and what should stand there.
struct PlaceCase {
  const char* keys;  // UTF-8; one character is one CP866 byte
  KeysFault fault;
  size_t at;
  KeysPlaceRole role;
};

const PlaceCase PLACE_CASES[] = {
    {"\"систем\" И \"цифр", KEYS_NO_CLOSING_QUOTE, 11, KEYS_PLACE_ITSELF},  // where the quote opened
    // A closing quote left out before the last term: the term that runs on.
    {"\"огрешн V \"округлен\"", KEYS_NO_CLOSING_QUOTE, 0, KEYS_PLACE_RUNS_OVER_OPERATOR},
    {"\"а\" V \"огрешн \"округлен\"", KEYS_NO_CLOSING_QUOTE, 6, KEYS_PLACE_RUNS_INTO_TERM},
    {"\"а\"V\"б\"V\"в", KEYS_NO_CLOSING_QUOTE, 8, KEYS_PLACE_ITSELF},  // sound terms before it
    {"\"V\"", KEYS_FAULT_NONE, KEYS_NOWHERE, KEYS_PLACE_ITSELF},
    {"\"а\" В \"б\"", KEYS_BAD_CHARACTER, 4, KEYS_PLACE_ITSELF},           // Cyrillic В for V
    {"\"а\"\r\n \t1", KEYS_BAD_CHARACTER, 6, KEYS_PLACE_ITSELF},
    {"-x", KEYS_BAD_CHARACTER, 1, KEYS_PLACE_ITSELF},
    {"1 V (1V0", KEYS_NO_CLOSING_PAREN, 4, KEYS_PLACE_ITSELF},
    {"(1V(0)", KEYS_NESTED_PARENS, 3, KEYS_PLACE_ITSELF},
    {"1V ()", KEYS_EMPTY_GROUP, 3, KEYS_PLACE_ITSELF},
    {"1V (1V)", KEYS_BAD_GROUP, 3, KEYS_PLACE_ITSELF},
    {"(V1V)", KEYS_BAD_GROUP, 1, KEYS_PLACE_OPERAND},
    {"(1 1 0)", KEYS_BAD_OPERATOR, 3, KEYS_PLACE_OPERATOR},
    {"(1VV1V)", KEYS_BAD_OPERATOR, 3, KEYS_PLACE_OPERAND},
    {"\"а\" \"б\" \"в\"", KEYS_BAD_OPERATOR, 4, KEYS_PLACE_OPERATOR},  // the second term
    {"V1V", KEYS_BAD_GROUP, 0, KEYS_PLACE_OPERAND},
    {"-(1)V-(0)И1 V V", KEYS_BAD_OPERATOR, 14, KEYS_PLACE_OPERAND},
    {"(1)V0)", KEYS_EXTRA_PAREN, 5, KEYS_PLACE_ITSELF},
    {"1V0 )", KEYS_EXTRA_PAREN, 4, KEYS_PLACE_ITSELF},
    {"1 V --(1)", KEYS_BAD_MINUS, 4, KEYS_PLACE_ITSELF},
    {"1V -", KEYS_BAD_MINUS, 3, KEYS_PLACE_ITSELF},
    {"\"слово\" V", KEYS_ODD_LENGTH, KEYS_NOWHERE, KEYS_PLACE_ITSELF},
    {"\"a\" V -\"b\"", KEYS_FAULT_NONE, KEYS_NOWHERE, KEYS_PLACE_ITSELF},
};

TEST(KeysPlace, EachFaultIsPlacedWhereItLies) {
  for (const PlaceCase& c : PLACE_CASES) {
    KeysFaultPlace p = keys_fault_place(cp(c.keys));
    EXPECT_EQ(p.fault, c.fault) << c.keys;
    EXPECT_EQ(p.at, c.at) << c.keys;
    if (c.fault != KEYS_FAULT_NONE) {
      EXPECT_EQ(p.role, c.role) << c.keys;
    }
  }
}

// The place finder walks the checker's steps again: for every keys text of
// both tables it must find the fault the checker gives.
TEST(KeysPlace, FindsTheFaultTheCheckerGives) {
  for (const KeysCase& c : KEYS_CASES)
    EXPECT_EQ(keys_fault_place(cp(c.keys)).fault, keys_evaluate(cp(c.keys), cp(c.answer)).fault) << c.keys;
  for (const PlaceCase& c : PLACE_CASES)
    EXPECT_EQ(keys_fault_place(cp(c.keys)).fault, keys_evaluate(cp(c.keys), "").fault) << c.keys;
}

}  // namespace
