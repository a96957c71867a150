// The yes-or-no rule, the Russian number endings and the result lines.
#include <gtest/gtest.h>

#include "pathlab/entry_row.h"
#include "pathlab/questions.h"
#include "platform/base/cp866.h"

namespace {

// The yes words are a fixed list, compared after blanks are taken out, inner ones too: "Д А"
// passes as "ДА". Letter case counts: "Да" and "Yes" are in, "дА" and "YES" are out, so neither
// folding the case nor looking at the first letter would pass this table.
TEST(YesNo, OnlyTheYesWordsCountAsYes) {
  struct Case {
    std::string text;
    bool yes;
  };
  const Case cases[] = {
      {cp866("ДА").str(), true},      {cp866("  ДА ").str(), true}, {cp866("Д А").str(), true},
      {cp866("д").str(), true},       {cp866("Да").str(), true},    {cp866("да").str(), true},
      {"Yes", true},                  {" y ", true},                {"Y", true},
      {cp866("нет").str(), false},    {cp866("н").str(), false},    {"no", false},
      {"", false},                    {"   ", false},               {cp866("дА").str(), false},
      {"YES", false},                 {cp866("даа").str(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_is_yes(c.text), c.yes) << cp866_to_utf8(c.text);
}

// The last digit decides, except that 11, 12 and 14 go by the last two: 21 ends like 1 and 22 like
// 2, but 12 ends like 5.
TEST(NumberEndings, AgreeWithTheCount) {
  struct Case {
    int n;
    const char* questions;  // "Был<e1> задан<e1> N вопрос<e2>"
    const char* errors;     // "зарегистрирован<f1> N ошиб<f2>"
  };
  const Case cases[] = {
      {0, "о|ов", "о|ок"},  {1, "|", "а|ка"},    {2, "о|а", "о|ки"},  {5, "о|ов", "о|ок"},
      {11, "о|ов", "о|ок"}, {12, "о|ов", "о|ок"}, {21, "|", "а|ка"},  {22, "о|а", "о|ки"},
      {25, "о|ов", "о|ок"}, {90, "о|ов", "о|ок"}, {14, "о|ов", "о|ок"}, {64, "о|а", "о|ки"},
  };
  for (const Case& c : cases) {
    NumberEndings e = number_endings(c.n);
    EXPECT_EQ(cp866_to_utf8(std::string(e.e1) + "|" + std::string(e.e2)), c.questions) << c.n;
    EXPECT_EQ(cp866_to_utf8(std::string(e.f1) + "|" + std::string(e.f2)), c.errors) << c.n;
  }
}

TEST(ResultLines, CountsAndBuffers) {
  // kpz stays as constructed and has to count as an empty list, which prints its label and nothing
  // more.
  RequestList ppk, kpz;
  // Entry 1 is 0, a real request number, so printing has to stop at count and not at a zero.
  ppk.count = 3, ppk.entries[0] = 12, ppk.entries[1] = 0, ppk.entries[2] = 7;
  ResultLines r = result_lines(25, 2, ppk, kpz);
  EXPECT_EQ(cp866_to_utf8(r.line[0]), "Было задано 25 вопросов,");
  EXPECT_EQ(cp866_to_utf8(r.line[1]), "зарегистрировано 2 ошибки.");
  EXPECT_EQ(cp866_to_utf8(r.line[2]), "Буфер ППК: 12,0,7");
  EXPECT_EQ(cp866_to_utf8(r.line[3]), "Буфер КПЗ: ");
  r = result_lines(21, 1, kpz, ppk);
  EXPECT_EQ(cp866_to_utf8(r.line[0]), "Был задан 21 вопрос,");
  EXPECT_EQ(cp866_to_utf8(r.line[1]), "зарегистрирована 1 ошибка.");
  EXPECT_EQ(cp866_to_utf8(r.line[2]), "Буфер ППК: ");
}

TEST(EntryRowHeader, NumbersEveryFieldFiveCharactersApart) {
  EXPECT_EQ(cp866_to_utf8(entry_row_header(cp866("Д"), 3)), "Д1   Д2   Д3   ");
  // Eight fields of five characters come before the ninth, hence 40. Cutting before the conversion
  // works because CP866 has one byte per letter.
  EXPECT_EQ(cp866_to_utf8(entry_row_header(cp866("Т"), 11).substr(40)), "Т9   Т10  Т11  ");
  EXPECT_EQ(entry_row_header("", 2), "1   2   ");
}

TEST(Blanks, AllBlanksGo) { EXPECT_EQ(without_blanks(" 1 0  1 "), "101"); }

}  // namespace
