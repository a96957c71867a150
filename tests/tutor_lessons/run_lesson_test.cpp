// The lesson runner on the scripted screen: branches, repetitions,
// self-assessment, the score box, the reports, and the results file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/text/text_screen.h"
#include "tests/tutor_lessons/lesson_run_kit.h"
#include "tutor/files/lesson_file.h"

namespace {

// Question numbers of the "Вопрос N" lines of a results file, in order.
std::vector<int> asked(const std::string& results) {
  std::vector<int> out;
  std::string mark = cp866("Вопрос N").str();
  for (size_t at = results.find(mark); at != std::string::npos; at = results.find(mark, at + 1))
    out.push_back(std::atoi(results.c_str() + at + mark.size()));
  return out;
}

bool has_line(const std::string& results, std::string_view utf8_line) {
  return results.find("\r\n" + utf8_to_cp866(utf8_line) + "\r\n") != std::string::npos;
}

std::string question(int n, const char* params, const char* keys) {
  return "[" + std::to_string(n) + "]" + params + "\nВопрос " + std::to_string(n) + "$\nОтвет " +
         std::to_string(n) + "#\n" + keys + "\n";
}

// Answers "да" (right) or "нет" (wrong), each followed by the key that
// leaves the score box.
void right(Script* s) { type_answer(s, "да"); any_key(s); }
void wrong(Script* s) { type_answer(s, "нет"); any_key(s); }

class LessonRun : public ::testing::Test {
 protected:
  TempDir dir;
  void lesson(const char* name, const std::string& utf8) {
    ASSERT_TRUE(dir.write_file(std::string(name) + ".alb", cp866_crlf(utf8)));
  }
  LessonRunOutcome run(const char* name, const Script& s, void (*before)() = nullptr) {
    return run_lesson_script(dir, name, s, before);
  }
};

Script start_at(int h, int m, int sec) {
  Script s;
  script_clock(&s, h, m, sec);
  return s;
}

// ---------------------------------------------------------------------------
// Harder question (T) after a right answer

const std::string KURS = question(1, " 2V", "\"да\"") + question(2, " 3V", "\"да\"") +
                         question(3, " 4V", "\"да\" &") + question(4, " 5V", "\"да\"") +
                         question(5, " 6V 9T", "\"да\"") + question(6, "", "\"да\"") +
                         question(9, "", "\"да\"");

TEST_F(LessonRun, HarderQuestionNotTakenAtExactlyEightyPercent) {
  lesson("KURS", KURS);
  Script s = start_at(10, 0, 0);
  right(&s);
  right(&s);
  wrong(&s);  // counted: & forbids self-assessment
  right(&s);
  right(&s);  // question 5: 8 points of 5 answers
  right(&s);
  any_key(&s);  // end-of-lesson screen
  LessonRunOutcome r = run("KURS", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LessonRun, HarderQuestionTakenAtAHundredPercent) {
  lesson("KURS", KURS);
  Script s = start_at(10, 0, 0);
  for (int i = 0; i < 6; ++i) right(&s);
  any_key(&s);
  LessonRunOutcome r = run("KURS", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 2, 3, 4, 5, 9}));
  EXPECT_TRUE(has_line(r.results, "Ваша ориентировочная оценка: отлично"));
}

// The whole results file of a run, byte for byte.
TEST_F(LessonRun, ResultsFileOfAWholeRun) {
  lesson("KURS", KURS);
  // A clock step takes effect as soon as the key before it is read.
  Script s = start_at(9, 30, 15);
  right(&s);
  script_clock(&s, 9, 31, 2);
  type_answer(&s, "нет, не знаю");  // question 2 allows self-assessment
  script_text(&s, "д");
  script_clock(&s, 9, 31, 45);  // seconds above 30 at the end of the reply: not credited
  script_text(&s, "умаю, да\r");
  any_key(&s);
  script_clock(&s, 9, 32, 50);
  wrong(&s);  // an answer to question 3, which forbids self-assessment
  script_clock(&s, 9, 35, 0);
  right(&s);
  right(&s);
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("KURS", s);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.results_name, "OT093015.stu");
  const std::string rule(58, '_');
  std::string expected = cp866_crlf(
      "Фамилия: Иванов\n"
      "Тема занятия: KURS\n"
      "  \n"
      "Вопрос N 1   время: 09:30:15\nда\n" + rule + "\n"
      "Вопрос N 2   время: 09:31:02\nнет, не знаю\n" + rule + "\n"
      "Вопрос N 3   время: 09:32:50\nнет\n" + rule + "\n"
      "Вопрос N 4   время: 09:35:00\nда\n" + rule + "\n"
      "Вопрос N 5   время: 09:35:00\nда\n" + rule + "\n"
      "Вопрос N 6   время: 09:35:00\nда\n" + rule + "\n"
      "  \n"
      "Ваша ориентировочная оценка: отлично\n"
      "правильных ответов:  4 \n"
      "из них по самооценке:  0 \n"
      "неверных ответов:  1 \n"
      "затраченное время:  5 минут\n");
  EXPECT_EQ(r.results, expected);
}

// ---------------------------------------------------------------------------
// The course's KURS.INI: key terms without regard to case

// Question 1 goes to the harder question 9 after a right answer at full
// marks, and on to 2 otherwise: the path shows each verdict.
const std::string CASES = question(1, " 2V 9T", "\"погрешн\" И \"кгц\" &") + question(2, "", "\"да\"") +
                          question(9, "", "\"да\"");

TEST_F(LessonRun, CapitalsMatchOnlyWhenTheCourseSaysSo) {
  struct {
    const char* settings;  // KURS.INI, or none
    int after_first;       // the question asked after "ПОГРЕШНОСТЬ 8 КГЦ"
  } cases[] = {
      {nullptr, 2},
      {"keys-case = exact\r\n", 2},
      {"keys-cse = any\r\n", 2},  // an unknown line sets nothing and stops nothing
      {"; the course\r\nkeys-case = any\r\n", 9},
  };
  for (const auto& c : cases) {
    for (const std::string& f : dir.list()) unlink(dir.file(f).c_str());
    if (c.settings) {
      ASSERT_TRUE(dir.write_file("KURS.INI", c.settings));
    }
    lesson("CASE", CASES);
    Script s = start_at(10, 0, 0);
    type_answer(&s, "ПОГРЕШНОСТЬ 8 КГЦ");
    any_key(&s);
    right(&s);
    any_key(&s);
    LessonRunOutcome r = run("CASE", s);
    EXPECT_EQ(r.status, 0) << (c.settings ? c.settings : "no KURS.INI");
    EXPECT_EQ(asked(r.results), (std::vector<int>{1, c.after_first})) << (c.settings ? c.settings : "no KURS.INI");
  }
}

// ---------------------------------------------------------------------------
// Easier question (L) after a wrong answer

const std::string LEGK = question(1, " 2V", "\"да\" &") + question(2, " 3V 7L", "\"да\" &") +
                         question(3, " 4V 7L", "\"да\" &") + question(4, "", "\"да\"") +
                         question(7, "", "\"да\"");

TEST_F(LessonRun, EasierQuestionTakenAtExactlyFiftyPercent) {
  lesson("LEGK", LEGK);
  Script s = start_at(11, 0, 0);
  right(&s);
  wrong(&s);  // 2 points of 2 answers
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("LEGK", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 2, 7}));
}

TEST_F(LessonRun, EasierQuestionNotTakenAboveFiftyPercent) {
  lesson("LEGK", LEGK);
  Script s = start_at(11, 0, 0);
  right(&s);
  right(&s);
  wrong(&s);  // 4 points of 3 answers
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("LEGK", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 2, 3, 4}));
}

// ---------------------------------------------------------------------------
// Wrong-answer branch (N) and repetitions (P)

TEST_F(LessonRun, WrongAnswerBranchIsTakenOncePerTarget) {
  lesson("NPER", question(1, " 2V 4N", "\"да\" &") + question(2, " 3V 4N", "\"да\" &") +
                     question(3, " 4N", "\"да\" &") + question(4, " 2V", "\"да\""));
  Script s = start_at(12, 0, 0);
  wrong(&s);  // 1 -> 4, marked
  right(&s);  // 4 -> 2
  wrong(&s);  // 2: 4 is marked, so finally wrong, then V
  wrong(&s);  // 3: the same, and V = 0 ends the lesson
  any_key(&s);
  LessonRunOutcome r = run("NPER", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 4, 2, 3}));
  EXPECT_TRUE(has_line(r.results, "правильных ответов:  1 "));
  EXPECT_TRUE(has_line(r.results, "неверных ответов:  2 "));  // the branch into 4 counted nothing
}

TEST_F(LessonRun, WrongAnswerBranchToAMissingQuestionReportsTheJump) {
  lesson("NMISS", question(1, " 2V 7N", "\"да\" &") + question(2, "", "\"да\""));
  Script s = start_at(12, 0, 0);
  wrong(&s);
  any_key(&s);  // the report waits for a key
  LessonRunOutcome r = run("NMISS", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Переход на несуществующий вопрос 7");
  EXPECT_EQ(text_cell(0, 25, 1).fg, 0);
  EXPECT_EQ(text_cell(0, 25, 1).bg, 7);
  EXPECT_EQ(screen_row(24), "несоответствие файла терминов и ключей в  7");
  EXPECT_EQ(text_cell(0, 24, 1).bg, 4);
  EXPECT_EQ(screen_row(23).rfind("ошибка определения переходов", 0), 0u);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1}));
  EXPECT_EQ(r.results.find(cp866("Ваша ориентировочная оценка").str()), std::string::npos);
}

// A question to go to beyond what a header can hold is refused as a broken
// branch definition; no made-up number appears. One up to 32767 still
// counts modulo 10000, as it always did.
TEST_F(LessonRun, BranchValueBeyondSixteenBitsIsABrokenHeader) {
  lesson("HUGEV", question(1, " 99999V", "\"да\"") + question(2767, "", "\"да\""));
  Script s = start_at(12, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("HUGEV", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(23).rfind("ошибка определения переходов", 0), 0u) << screen_row(23);
  EXPECT_EQ(screen_row(25), "Переход на несуществующий вопрос 1");
  EXPECT_FALSE(screen_has("2767"));
  EXPECT_EQ(asked(r.results).size(), 0u);

  lesson("MODV", question(1, " 10002V", "\"да\"") + question(2, "", "\"да\""));
  Script s2 = start_at(12, 0, 0);
  right(&s2);
  right(&s2);
  LessonRunOutcome r2 = run("MODV", s2);
  EXPECT_EQ(asked(r2.results), (std::vector<int>{1, 2}));
}

TEST_F(LessonRun, QuestionBeyondTheFourHundredIndexedIsMissing) {
  std::string text = question(1, " 401V", "\"да\"");
  for (int q = 2; q <= 401; ++q) text += question(q, "", "\"да\"");
  lesson("BIG", text);
  Script s = start_at(12, 0, 0);
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("BIG", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Переход на несуществующий вопрос 401");
}

const std::string PREP = question(1, " 2V 2P", "\"да\" &") + question(2, "", "\"да\"");

TEST_F(LessonRun, TwoRepetitionsChangeNoCounter) {
  lesson("PREP", PREP);
  Script s = start_at(13, 0, 0);
  type_answer(&s, "нет");
  type_answer(&s, "нет");
  wrong(&s);  // the third answer is finally wrong
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("PREP", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_TRUE(has_line(r.results, "правильных ответов:  1 "));
  EXPECT_TRUE(has_line(r.results, "неверных ответов:  1 "));
}

TEST_F(LessonRun, RepeatNoticeShownTwiceThenTheModelAnswer) {
  lesson("PREP", PREP);
  Script s = start_at(13, 0, 0);
  type_answer(&s, "нет");
  type_answer(&s, "нет");
  type_answer(&s, "нет");  // the run ends in the score box
  LessonRunOutcome r = run("PREP", s);
  EXPECT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  int notices = 0, texts = 0;
  for (int row = 1; row <= 24; ++row) {
    if (screen_row(row) == "Вы ответили неверно или неточно, повторяю вопрос:") ++notices;
    if (screen_row(row) == "Вопрос 1") ++texts;
  }
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(texts, 3);
  EXPECT_TRUE(screen_has("П Р А В И Л Ь Н Ы Й   О Т В Е Т:"));
  EXPECT_TRUE(screen_has("Ответ 1"));
}

TEST_F(LessonRun, RepeatedQuestionIsAnsweredOnACleanRow) {
  lesson("PREP", PREP);
  Script s = start_at(13, 0, 0);
  type_answer(&s, "не знаю совсем");
  script_text(&s, "да");  // the run ends while the second answer is typed
  LessonRunOutcome r = run("PREP", s);
  EXPECT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(screen_has("Вы ответили неверно или неточно, повторяю вопрос:"));
  EXPECT_EQ(screen_row(25), "да");
  EXPECT_EQ(text_cell(0, 25, 3).fg, 14);
}

// ---------------------------------------------------------------------------
// Self-assessment and the clock

LessonRunOutcome self_assessed_at(LessonRun* t, TempDir& dir, int second) {
  (void)t;
  dir.write_file("SAMO.alb", cp866_crlf(question(1, "", "\"да\"")));
  Script s = start_at(14, 0, 0);
  type_answer(&s, "нет");
  script_text(&s, "да\r");
  script_clock(&s, 14, 0, second);
  any_key(&s);
  any_key(&s);
  return run_lesson_script(dir, "SAMO", s);
}

TEST_F(LessonRun, SelfAssessmentCreditsAtSecondThirty) {
  LessonRunOutcome r = self_assessed_at(this, dir, 30);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.results, "правильных ответов:  1 "));
  EXPECT_TRUE(has_line(r.results, "из них по самооценке:  1 "));
  EXPECT_TRUE(has_line(r.results, "Ваша ориентировочная оценка: удовлетворительно"));
}

TEST_F(LessonRun, SelfAssessmentDoesNotCreditAtSecondThirtyOne) {
  LessonRunOutcome r = self_assessed_at(this, dir, 31);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.results, "правильных ответов:  0 "));
  EXPECT_TRUE(has_line(r.results, "из них по самооценке:  0 "));
  EXPECT_TRUE(has_line(r.results, "неверных ответов:  0 "));
  EXPECT_TRUE(has_line(r.results, "Ваша ориентировочная оценка: плохо"));
}

// The reply field runs from column 39 to 79: 41 characters. The 14 keys
// after them beep and are refused, so none of them ends the reply, leaves
// the score box or becomes part of question 2's answer.
TEST_F(LessonRun, LongSelfAssessmentReplyStaysInItsField) {
  lesson("SAMO", question(1, " 2V", "\"да\"") + question(2, "", "\"да\""));
  const std::string reply(55, 'x');
  Script s = start_at(14, 0, 0);
  type_answer(&s, "нет");
  script_text(&s, reply + "\r");
  LessonRunOutcome box = run("SAMO", s);  // ends in question 1's score box
  EXPECT_EQ(box.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(box.dump.beeps, 14);
  EXPECT_TRUE(screen_has("как вы считаете, ваш ответ правилен?: " + reply.substr(0, 41)));
  EXPECT_FALSE(screen_has(reply.substr(0, 42)));

  any_key(&s);
  type_answer(&s, "да");
  any_key(&s);
  any_key(&s);
  LessonRunOutcome r = run("SAMO", s);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 2}));
  EXPECT_NE(r.results.find(cp866("время: 14:00:00").str() + "\r\n" + cp866("да").str() + "\r\n_"),
            std::string::npos)
      << r.results;
  EXPECT_EQ(r.results.find('x'), std::string::npos);
  EXPECT_TRUE(has_line(r.results, "правильных ответов:  2 "));
}

TEST_F(LessonRun, ScoreBoxShowsPointsAndMinutes) {
  lesson("ONE", question(1, "", "\"да\""));
  Script s = start_at(10, 0, 0);
  type_answer(&s, "да");
  script_clock(&s, 10, 3, 59);  // the run ends in the score box
  LessonRunOutcome r = run("ONE", s);
  EXPECT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(screen_cells(2, 63, 17), "│ваш счет:  2   │");
  EXPECT_NE(screen_row(3).find("время: 3 минуты"), std::string::npos);
  EXPECT_EQ(text_cell(0, 1, 63).ch, 218);
  EXPECT_EQ(text_cell(0, 4, 79).ch, 217);
  EXPECT_EQ(text_cell(0, 2, 64).fg, 14);
}

TEST_F(LessonRun, OverMidnightTheScoreBoxHasNoTimeLine) {
  lesson("ONE", question(1, "", "\"да\""));
  Script s = start_at(23, 59, 50);
  type_answer(&s, "да");
  script_clock(&s, 0, 1, 10);
  LessonRunOutcome r = run("ONE", s);
  EXPECT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_NE(screen_row(2).find("ваш счет:  2"), std::string::npos);
  EXPECT_EQ(screen_row(3).find("время"), std::string::npos);
}

TEST_F(LessonRun, OverMidnightTheResultsFileHasNoTimeLine) {
  lesson("ONE", question(1, "", "\"да\""));
  Script s = start_at(23, 59, 50);
  type_answer(&s, "да");
  script_clock(&s, 0, 1, 10);
  any_key(&s);
  any_key(&s);
  LessonRunOutcome r = run("ONE", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.results, "неверных ответов:  0 "));
  EXPECT_EQ(r.results.find(cp866("затраченное время").str()), std::string::npos);
  EXPECT_NE(r.results.find(cp866("время: 00:01:10").str()), std::string::npos);
}

// ---------------------------------------------------------------------------
// Faulty keys judge nothing

// Question 2's keys end in a message; its N, L, T and P would all lead
// elsewhere, and it would allow self-assessment. Question 1 is answered
// right or wrong (no self-assessment), question 3 right.
struct FaultyCase {
  const char* name;
  const char* first_answer;
  const char* score_after_fault;  // the score box after question 2
  const char* right_line;
  const char* wrong_line;
};

void PrintTo(const FaultyCase& c, std::ostream* os) { *os << c.name; }

class FaultyKeys : public LessonRun, public ::testing::WithParamInterface<FaultyCase> {};

const std::string FAULTY = question(1, " 2V", "\"да\" &") + question(2, " 3V 9N 9L 9T 2P", "\"да\" И") +
                           question(3, "", "\"да\"") + question(9, "", "\"да\"");

TEST_P(FaultyKeys, ShowTheModelAnswerChangeNoCounterAndGoOnAlongV) {
  lesson("FALT", FAULTY);
  Script s = start_at(15, 0, 0);  // second 0: a self-assessment would be credited
  type_answer(&s, GetParam().first_answer);
  any_key(&s);
  type_answer(&s, "нет");  // a right answer, too, would judge nothing here
  LessonRunOutcome r = run("FALT", s);  // ends in question 2's score box
  EXPECT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  // The message, printed on row 24 over the question's line, went up with
  // the two lines of the model answer below it.
  EXPECT_EQ(screen_row(22), "ошибка нечетности в файле ключей в  2");
  EXPECT_EQ(text_cell(0, 22, 1).fg, 0);
  EXPECT_EQ(text_cell(0, 22, 1).bg, 7);
  EXPECT_EQ(screen_row(24), "Ответ 2");
  EXPECT_FALSE(screen_has("как вы считаете"));
  EXPECT_FALSE(screen_has("повторяю вопрос"));
  EXPECT_TRUE(screen_has(GetParam().score_after_fault));

  Script whole = start_at(15, 0, 0);
  type_answer(&whole, GetParam().first_answer);
  any_key(&whole);
  type_answer(&whole, "нет");
  any_key(&whole);
  right(&whole);
  any_key(&whole);  // the end-of-lesson screen
  r = run("FALT", whole);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(has_line(r.results, GetParam().right_line)) << r.results;
  EXPECT_TRUE(has_line(r.results, GetParam().wrong_line));
  EXPECT_TRUE(has_line(r.results, "из них по самооценке:  0 "));
}

INSTANTIATE_TEST_SUITE_P(
    AfterARightOrAWrongAnswer, FaultyKeys,
    ::testing::Values(FaultyCase{"Right", "да", "ваш счет:  2", "правильных ответов:  2 ", "неверных ответов:  0 "},
                      FaultyCase{"Wrong", "нет", "ваш счет:  0", "правильных ответов:  1 ", "неверных ответов:  1 "}),
    [](const ::testing::TestParamInfo<FaultyCase>& info) { return std::string(info.param.name); });

TEST_F(LessonRun, FaultyKeysOnTheOnlyQuestionEndTheLessonWithNothingCounted) {
  lesson("FALT", question(1, "", "(\"да\" &"));
  Script s = start_at(15, 0, 0);
  type_answer(&s, "да");
  any_key(&s);
  any_key(&s);
  LessonRunOutcome r = run("FALT", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.results, "правильных ответов:  0 "));
  EXPECT_TRUE(has_line(r.results, "неверных ответов:  0 "));
}

// ---------------------------------------------------------------------------
// Reports that break the lesson off

TEST_F(LessonRun, MissingLessonFileIsAnEmptyLesson) {
  Script s = start_at(16, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("NETU", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Номер 1-ого вопроса занятия=0");
  EXPECT_EQ(text_cell(0, 25, 1).fg, 11);
  EXPECT_EQ(text_cell(0, 25, 1).bg, 4);
  EXPECT_TRUE(dir.exists("NETU.alb"));  // created empty, as opening by record does
  EXPECT_EQ(asked(r.results).size(), 0u);
}

TEST_F(LessonRun, LessonWrittenByTheEditorWithACapitalExtension) {
  ASSERT_TRUE(dir.write_file("GROSS.ALB", cp866_crlf(question(1, "", "\"да\""))));
  Script s = start_at(16, 0, 0);
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("GROSS", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1}));
  EXPECT_FALSE(dir.exists("GROSS.alb"));  // the same file: nothing new was created
}

TEST_F(LessonRun, LessonNameReachingAnotherFolderOpensNothing) {
  Script s = start_at(16, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("../ZZ", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Номер 1-ого вопроса занятия=0");
  EXPECT_FALSE(dos_exists(dir.path + "/../ZZ.alb"));
}

TEST_F(LessonRun, FirstHeaderNumberedZero) {
  lesson("NOL", question(0, "", "\"да\"") + question(1, "", "\"да\""));
  Script s = start_at(16, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("NOL", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Номер 1-ого вопроса занятия=0");
}

// A lesson larger than 32767 records of 128 bytes is read whole: the end
// mark past that point is found and the lesson runs to its grade.
TEST_F(LessonRun, LessonOverFourMegabytesIsReadWhole) {
  std::string filler;  // before the first header: ignored
  const std::string line = std::string(98, 'z') + "\r\n";
  while (filler.size() < 4194176 - 50) filler += line;
  std::string tail = cp866_crlf("[1]\nВопрос один\n" + std::string(200, 'q') + " $\nОтвет#\n\"да\"\n");
  ASSERT_TRUE(dir.write_file("HUGE.alb", filler + tail));
  ASSERT_LT(filler.size() + tail.find('$'), filler.size() + tail.size());
  ASSERT_GT(filler.size() + tail.find('$'), 4194176u);
  Script s = start_at(12, 0, 0);
  right(&s);
  any_key(&s);
  LessonRunOutcome r = run("HUGE", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1}));
  EXPECT_TRUE(has_line(r.results, "Ваша ориентировочная оценка: отлично")) << r.results;
}

// A file beyond what any lesson could be is refused whole, with the error
// display, never cut.
TEST_F(LessonRun, LessonFileBeyondTheLimitIsRefused) {
  ASSERT_TRUE(dir.write_file("VAST.alb", cp866_crlf(question(1, "", "\"да\""))));
  ASSERT_EQ(truncate(dir.file("VAST.alb").c_str(), off_t(LESSON_BYTES_MAX) + 1), 0);  // sparse
  Script s = start_at(12, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("VAST", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(screen_row(25).find("**** ФАЙЛ VAST.alb СЛИШКОМ БОЛЬШОЙ ****"), std::string::npos) << screen_row(25);
  EXPECT_EQ(asked(r.results).size(), 0u);
}

TEST_F(LessonRun, MissingEndOfQuestionText) {
  lesson("BEZ", "[1] 2V\nтекст без знака конца\n[2]\nq$\na#\n\"да\"\n");
  Script s = start_at(16, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("BEZ", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Нет знака конца текста вопроса ($) в вопросе 1");
  EXPECT_EQ(text_cell(0, 25, 1).bg, 4);
  EXPECT_EQ(asked(r.results).size(), 0u);
}

TEST_F(LessonRun, MissingEndOfModelAnswerAfterTheAnswerIsLogged) {
  lesson("BEZ", "[1] 2V\nвопрос$\nответ без знака\n[2]\nq$\na#\n\"да\"\n");
  Script s = start_at(16, 0, 0);
  type_answer(&s, "да");
  any_key(&s);
  LessonRunOutcome r = run("BEZ", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(screen_row(25), "Нет знака конца правильного ответа (#) в вопросе 1");
  EXPECT_EQ(asked(r.results), (std::vector<int>{1}));
}

TEST_F(LessonRun, HeaderBrokenOverTwoRecordsEndsTheProgram) {
  std::string bytes = cp866_crlf(question(3, " 4V", "\"да\""));
  bytes += std::string(120 - bytes.size(), ' ') + "\r\n[4" + std::string(300, '1') + "]\r\n";
  ASSERT_TRUE(dir.write_file("SLOM.alb", bytes));
  Script s = start_at(16, 0, 0);
  any_key(&s);
  LessonRunOutcome r = run("SLOM", s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(screen_row(24), "ошибка в файле терминов, после термина:  3");
  EXPECT_EQ(text_cell(0, 24, 1).bg, 4);
}

// ---------------------------------------------------------------------------
// Pauses and the answers already given

const std::string PAUSA = question(1, " 2V", "\"да\"") +
                          "[2]\nСначала рассмотрим схему %\nВопрос 2$\nОтвет 2#\n\"да\"\n";

TEST_F(LessonRun, PauseMarkWaitsForAKey) {
  lesson("PAUSA", PAUSA);
  Script s = start_at(17, 0, 0);
  right(&s);  // the run ends at the pause of question 2
  LessonRunOutcome r = run("PAUSA", s);
  EXPECT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(screen_has("Сначала рассмотрим схему"));
  EXPECT_FALSE(screen_has("схему %"));
  EXPECT_FALSE(screen_has("Вопрос 2"));
}

TEST_F(LessonRun, EscAtAPauseEndsTheProgramKeepingTheAnswers) {
  lesson("PAUSA", PAUSA);
  Script s = start_at(17, 0, 0);
  right(&s);
  script_key(&s, key_char(KEY_ESC));
  LessonRunOutcome r = run("PAUSA", s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asked(r.results), (std::vector<int>{1}));
  EXPECT_NE(r.results.find(cp866_crlf("да\n" + std::string(58, '_') + "\n")), std::string::npos);
}

// A crash at the first write of the second answer: the first answer is on
// the disk already. Operations: the lesson's open, read and close (3), the
// first answer's three lines and their sync (4), then the crash.
void crash_at_second_answer() { dos_fault_at(dos_op_count() + 8, 0, true); }

TEST_F(LessonRun, CrashLosesNoAnswerAlreadyGiven) {
  lesson("KURS", KURS);
  Script s = start_at(17, 0, 0);
  type_answer(&s, "да, первый ответ");
  any_key(&s);
  type_answer(&s, "да, второй");
  any_key(&s);
  LessonRunOutcome r = run("KURS", s, crash_at_second_answer);
  EXPECT_EQ(r.status, DOS_CRASH_EXIT) << r.output;
  EXPECT_EQ(asked(r.results), (std::vector<int>{1}));
  EXPECT_NE(r.results.find(cp866_crlf("\nда, первый ответ\n")), std::string::npos);
}

// The answer's lines or their sync failing: the notice names the results
// file, and the lesson stops before judging the answer. Operations after
// the lesson's open, read and close: three lines (4-6), the sync (7).
TEST_F(LessonRun, FailedAnswerLogShowsTheErrorAndStops) {
  static const struct {
    int op, err;
    const char* notice;
  } cases[] = {
      {4, ENOSPC, " **** ДИСК ЗАПОЛНЕН: ФАЙЛ OT170000.stu НЕ ЗАПИСАН **** "},
      {7, ENOSPC, " **** ДИСК ЗАПОЛНЕН: ФАЙЛ OT170000.stu НЕ ЗАПИСАН **** "},
      {7, EIO, " **** ОШИБКА ДИСКА: ФАЙЛ OT170000.stu **** "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    lesson("KURS", KURS);
    Script s = start_at(17, 0, 0);
    type_answer(&s, "да");
    any_key(&s);  // error_display's key
    static int g_op, g_err;
    g_op = c.op;
    g_err = c.err;
    LessonRunOutcome r = run("KURS", s, [] { dos_fault_at(dos_op_count() + g_op, g_err); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_cells(25, 25, int(utf8_to_cp866(c.notice).size())), c.notice);
    EXPECT_FALSE(screen_has("П Р А В И Л Ь Н Ы Й"));
    unlink(dir.file("OT170000.stu").c_str());  // the next case signs in at the same second
  }
}

}  // namespace
