// The bundled lessons of course/: each reads without a message, every
// branch leads to a question of the lesson, every keys text is sound and
// accepts its own model answer, and together they use the whole format.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tutor/lessons/answer_keys.h"
#include "tutor/lessons/lesson_file.h"
#include "tutor/lessons/lesson_screen.h"

namespace {

const char* const BUNDLED[] = {"POLE", "SKAN", "PRIEM"};

struct Usage {
  std::set<int> params;  // LessonParam values written somewhere
  bool pause = false, and_op = false, or_op = false, negation = false, group = false;
  bool with_self_assessment = false, without_self_assessment = false;
};

std::string one_line(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    out += text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

// The keys text with its terms taken out: what the operators stand in.
std::string outside_terms(std::string_view keys) {
  std::string out;
  bool in_term = false;
  for (char c : keys) {
    if (c == '"') in_term = !in_term;
    else if (!in_term) out += c;
  }
  return out;
}

bool has_pause_line(std::string_view piece) {
  size_t pos = 0;
  while (pos <= piece.size()) {
    size_t end = piece.find("\r\n", pos);
    std::string_view line = piece.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    std::string_view shown;
    if (lesson_pause_line(line, &shown)) return true;
    if (end == std::string_view::npos) break;
    pos = end + 2;
  }
  return false;
}

class BundledLesson : public ::testing::TestWithParam<const char*> {
 protected:
  TempDir dir;
  LessonFile lf;
  void SetUp() override {
    ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
    ASSERT_TRUE(dir.read_file(std::string(GetParam()) + ".alb", &lf.bytes)) << GetParam();
  }
};

TEST_P(BundledLesson, IsCp866TextWithCrLfLines) {
  ASSERT_FALSE(lf.bytes.empty());
  for (size_t i = 0; i < lf.bytes.size(); ++i) {
    if (lf.bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && lf.bytes[i - 1] == '\r') << "bare LF at " << i;
    }
    if (lf.bytes[i] == '\r') {
      ASSERT_TRUE(i + 1 < lf.bytes.size() && lf.bytes[i + 1] == '\n') << i;
    }
    ASSERT_NE(lf.bytes[i], '\t');
  }
  EXPECT_EQ(lf.bytes.substr(lf.bytes.size() - 2), "\r\n");
  // Russian text: CP866 letters, which UTF-8 would not give.
  EXPECT_NE(lf.bytes.find(cp866("вопрос").str().substr(0, 2)), std::string::npos);
}

TEST_P(BundledLesson, EveryQuestionReadsAndEveryBranchLeadsToAQuestion) {
  LessonIndex index;
  int last;
  ASSERT_EQ(lesson_build_index(lf, &index, &last), LESSON_INDEX_OK);
  EXPECT_GE(index.count, 6);
  EXPECT_LE(index.count, 12);
  std::set<int> numbers;
  for (int i = 0; i < index.count; ++i) {
    int n = index.entries[i].number;
    EXPECT_GE(n, 1);
    EXPECT_LE(n, LESSON_NUMBER_MAX);
    EXPECT_TRUE(numbers.insert(n).second) << "question " << n << " twice";
  }
  bool ends = false;
  for (int i = 0; i < index.count; ++i) {
    int n = index.entries[i].number;
    size_t pos = lesson_entry_pos(index.entries[i]);
    BranchParams p;
    ASSERT_TRUE(lesson_read_header(lf, pos, &p)) << n;
    for (int k : {PARAM_L, PARAM_T, PARAM_V, PARAM_N})
      if (p.value[k] != 0) {
        EXPECT_EQ(numbers.count(p.value[k]), 1u) << "question " << n << " param " << k;
      }
    if (p.value[PARAM_V] == 0) ends = true;
    TextRange text, answer, keys;
    size_t answer_start;
    ASSERT_TRUE(lesson_question_text(lf, pos, &text, &answer_start)) << n;
    ASSERT_TRUE(lesson_model_answer(lf, answer_start, &answer, &keys)) << n;
    EXPECT_GT(text.end, text.begin) << n;
    EXPECT_GT(answer.end, answer.begin) << n;
  }
  EXPECT_TRUE(ends) << "no question ends the lesson";
  EXPECT_EQ(lesson_find(index, index.entries[0].number), 0);
}

TEST_P(BundledLesson, KeysAcceptTheModelAnswerAndRefuseAnEmptyOne) {
  LessonIndex index;
  int last;
  ASSERT_EQ(lesson_build_index(lf, &index, &last), LESSON_INDEX_OK);
  for (int i = 0; i < index.count; ++i) {
    int n = index.entries[i].number;
    TextRange text, answer, keys;
    size_t answer_start;
    ASSERT_TRUE(lesson_question_text(lf, lesson_entry_pos(index.entries[i]), &text, &answer_start));
    ASSERT_TRUE(lesson_model_answer(lf, answer_start, &answer, &keys));
    bool allowed;
    std::string_view k = lesson_cut_keys(lesson_piece(lf, keys), &allowed);
    std::string model = one_line(lesson_piece(lf, answer));
    KeysResult right = keys_evaluate(k, model);
    EXPECT_EQ(right.verdict, KEYS_RIGHT) << "question " << n << " fault " << right.fault;
    EXPECT_EQ(keys_evaluate(k, "").verdict, KEYS_WRONG) << n;
    EXPECT_EQ(keys_evaluate(k, cp866("не знаю")).verdict, KEYS_WRONG) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Course, BundledLesson, ::testing::ValuesIn(BUNDLED));

// Answers a student would type, each within the 79 characters of the input
// row, and how the bundled keys judge them.
struct StudentAnswer {
  const char* lesson;
  int question;
  const char* answer;
  KeysVerdict verdict;
};

const StudentAnswer STUDENT_ANSWERS[] = {
    {"POLE", 1, "звено А и звено В, соединённые промежуточными линиями", KEYS_RIGHT},
    {"POLE", 1, "звенья A и B", KEYS_WRONG},
    {"POLE", 2, "12", KEYS_RIGHT},
    {"POLE", 2, "7", KEYS_WRONG},
    {"POLE", 4, "свободна ПЛ j и свободен выход с КПН на коммутаторе j звена B", KEYS_RIGHT},
    {"POLE", 4, "свободна ПЛ", KEYS_WRONG},
    {"POLE", 5, "логическое умножение", KEYS_RIGHT},
    {"POLE", 5, "сложение", KEYS_WRONG},
    {"POLE", 6, "0, 2, 3", KEYS_RIGHT},
    {"POLE", 6, "0, 1, 2, 3", KEYS_WRONG},
    {"POLE", 8, "сбросить в 0 разряды ПЛ и выхода", KEYS_RIGHT},
    {"SKAN", 3, "СИ = не МСКТ и СОС", KEYS_RIGHT},
    {"SKAN", 3, "СИ = МСКТ и СОС", KEYS_WRONG},
    {"SKAN", 4, "1000", KEYS_RIGHT},
    {"SKAN", 4, "0001", KEYS_WRONG},
    {"SKAN", 5, "чтобы отсеять ложные вызовы, ССИ = СИ1 и СИ2", KEYS_RIGHT},
    {"SKAN", 8, "6", KEYS_RIGHT},
    {"SKAN", 8, "5", KEYS_WRONG},
    {"PRIEM", 1, "ДКПН и ТКПН", KEYS_RIGHT},
    {"PRIEM", 1, "ДКПН", KEYS_WRONG},
    {"PRIEM", 3, "две из восьми", KEYS_RIGHT},
    {"PRIEM", 3, "две", KEYS_WRONG},
    {"PRIEM", 5, "697 и 1209 Гц", KEYS_RIGHT},
    {"PRIEM", 5, "697 и 1336 Гц", KEYS_WRONG},
    {"PRIEM", 8, "941 - нижняя, 1336 - верхняя", KEYS_RIGHT},
};

TEST(BundledCourse, StudentAnswers) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  for (const StudentAnswer& a : STUDENT_ANSWERS) {
    LessonFile lf;
    ASSERT_TRUE(dir.read_file(std::string(a.lesson) + ".alb", &lf.bytes));
    LessonIndex index;
    int last;
    ASSERT_EQ(lesson_build_index(lf, &index, &last), LESSON_INDEX_OK);
    int i = lesson_find(index, a.question);
    ASSERT_GE(i, 0) << a.lesson << " " << a.question;
    TextRange text, answer, keys;
    size_t answer_start;
    ASSERT_TRUE(lesson_question_text(lf, lesson_entry_pos(index.entries[i]), &text, &answer_start));
    ASSERT_TRUE(lesson_model_answer(lf, answer_start, &answer, &keys));
    bool allowed;
    std::string typed = utf8_to_cp866(a.answer);
    ASSERT_LE(typed.size(), 79u);
    EXPECT_EQ(keys_evaluate(lesson_cut_keys(lesson_piece(lf, keys), &allowed), typed).verdict, a.verdict)
        << a.lesson << " " << a.question << ": " << a.answer;
  }
}

TEST(BundledCourse, TogetherTheLessonsUseTheWholeFormat) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  Usage u;
  for (const char* name : BUNDLED) {
    LessonFile lf;
    ASSERT_TRUE(dir.read_file(std::string(name) + ".alb", &lf.bytes));
    LessonIndex index;
    int last;
    ASSERT_EQ(lesson_build_index(lf, &index, &last), LESSON_INDEX_OK);
    for (int i = 0; i < index.count; ++i) {
      size_t pos = lesson_entry_pos(index.entries[i]);
      BranchParams p;
      ASSERT_TRUE(lesson_read_header(lf, pos, &p));
      for (int k = 0; k < PARAM_COUNT; ++k)
        if (p.value[k] != 0) u.params.insert(k);
      TextRange text, answer, keys;
      size_t answer_start;
      ASSERT_TRUE(lesson_question_text(lf, pos, &text, &answer_start));
      ASSERT_TRUE(lesson_model_answer(lf, answer_start, &answer, &keys));
      u.pause = u.pause || has_pause_line(lesson_piece(lf, text)) || has_pause_line(lesson_piece(lf, answer));
      bool allowed;
      std::string ops = outside_terms(lesson_cut_keys(lesson_piece(lf, keys), &allowed));
      if (allowed) {
        u.with_self_assessment = true;
      } else {
        u.without_self_assessment = true;
      }
      u.and_op = u.and_op || ops.find(cp866("И").view()) != std::string::npos;
      u.or_op = u.or_op || ops.find('V') != std::string::npos;
      u.negation = u.negation || ops.find('-') != std::string::npos;
      u.group = u.group || ops.find('(') != std::string::npos;
    }
  }
  for (int k : {PARAM_L, PARAM_T, PARAM_V, PARAM_N, PARAM_P}) EXPECT_EQ(u.params.count(k), 1u) << k;
  EXPECT_TRUE(u.pause);
  EXPECT_TRUE(u.and_op);
  EXPECT_TRUE(u.or_op);
  EXPECT_TRUE(u.negation);
  EXPECT_TRUE(u.group);
  EXPECT_TRUE(u.with_self_assessment);
  EXPECT_TRUE(u.without_self_assessment);
}

TEST(BundledCourse, CatalogueListsEveryBundledLesson) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  std::string catalogue;
  ASSERT_TRUE(dir.read_file("Katalog.alb", &catalogue));
  for (const char* name : BUNDLED)
    EXPECT_NE(catalogue.find("\r\n" + std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
