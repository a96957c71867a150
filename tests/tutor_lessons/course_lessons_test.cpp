// The bundled lessons of course/: each reads without a message, every
// branch leads to a question of the lesson, every keys text is sound and
// accepts its own model answer, and together they use the whole format.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_file.h"
#include "tutor/lessons/lesson_screen.h"

namespace {

// Each name serves as the stem of its .alb file, as a test parameter and as the first word of a
// catalogue line. A lesson left out of this list gets none of those checks.
const char* const BUNDLED[] = {"POLE", "SKAN", "PRIEM"};

// The flags start false and are only ever turned on, so one use in one lesson is enough for the
// whole course.
struct Usage {
  std::set<int> params;  // LessonParam values written somewhere
  bool pause = false, and_op = false, or_op = false, negation = false, group = false;
  bool with_self_assessment = false, without_self_assessment = false;
};

// A model answer can span several lines while a student types one row, so CR is dropped and LF
// becomes a space: "ab\r\ncd\r\n" gives "ab cd ", with the last space kept.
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
    // A quote flips the state and is itself dropped, so "A"V-"B" leaves V-. After an unpaired
    // quote the rest of the text counts as a term.
    if (c == '"') in_term = !in_term;
    else if (!in_term) out += c;
  }
  return out;
}

bool has_pause_line(std::string_view piece) {
  size_t pos = 0;
  // The position may equal the size: an empty piece, or one that ends in CR LF, still has one last
  // empty line to test. The search then finds nothing and the break ends the loop.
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

// One question block of a lesson as the runner reads it.
struct Block {
  int number;
  bool header_ok, text_ok, answer_ok;
  BranchParams params;
  TextRange text, answer;
  // The view owns no bytes, so the LessonFile has to outlive the blocks and keep its bytes
  // unchanged; the callers hold both in the same scope.
  std::string_view keys;      // cut before its "&"
  bool self_assessment_allowed;
};

// Every block of a lesson; false when the index itself fails.
bool read_blocks(const LessonFile& lf, std::vector<Block>* blocks) {
  LessonIndex index;
  int last;
  // Only an index failure makes the whole read fail. A block that cannot be read is still added,
  // with its flags telling which step failed, so callers must test those before using the ranges
  // or keys.
  if (lesson_build_index(lf, &index, &last) != LESSON_INDEX_OK) return false;
  blocks->clear();
  for (int i = 0; i < index.count; ++i) {
    // Zeroing the block matters because later steps may be skipped: after a failure the keys stay
    // empty and self-assessment stays false.
    Block b{};
    b.number = index.entries[i].number;
    size_t pos = lesson_entry_pos(index.entries[i]);
    b.header_ok = lesson_read_header(lf, pos, &b.params);
    size_t answer_start = 0;
    TextRange keys{};
    // The reads form a chain: the question text yields the start of the answer, and the answer
    // yields the range of the keys. The header stands apart, so its failure does not stop the text
    // from being read.
    b.text_ok = lesson_question_text(lf, pos, &b.text, &answer_start);
    b.answer_ok = b.text_ok && lesson_model_answer(lf, answer_start, &b.answer, &keys);
    if (b.answer_ok) b.keys = lesson_cut_keys(lesson_piece(lf, keys), &b.self_assessment_allowed);
    blocks->push_back(b);
  }
  return true;
}

// A bundled lesson, read from a copy of course/.
bool load_bundled(const char* name, LessonFile* lf) {
  // The temporary folder lives only until the return; the lesson goes on in lf->bytes, so callers
  // need no folder.
  TempDir dir;
  return dir.copy_files_from(source_path("course").c_str()) &&
         dir.read_file(std::string(name) + ".alb", &lf->bytes);
}

// A fresh fixture is built for each test and each lesson. The fatal assertions in SetUp keep a
// test body from running on a lesson that did not load.
class BundledLesson : public ::testing::TestWithParam<const char*> {
 protected:
  LessonFile lf;
  std::vector<Block> blocks;
  void SetUp() override {
    ASSERT_TRUE(load_bundled(GetParam(), &lf)) << GetParam();
    ASSERT_TRUE(read_blocks(lf, &blocks)) << GetParam();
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
  // The pair checks above accept a file whose last line has no ending at all, so the final CR LF
  // is required separately.
  EXPECT_EQ(lf.bytes.substr(lf.bytes.size() - 2), "\r\n");
}

TEST_P(BundledLesson, EveryQuestionReadsAndEveryBranchLeadsToAQuestion) {
  EXPECT_GE(blocks.size(), 6u);
  EXPECT_LE(blocks.size(), 12u);
  // All numbers are gathered before any branch is looked at, since a branch may lead forward to a
  // question that comes later in the file.
  std::set<int> numbers;
  for (const Block& b : blocks) {
    EXPECT_GE(b.number, 1);
    EXPECT_LE(b.number, LESSON_NUMBER_MAX);
    EXPECT_TRUE(numbers.insert(b.number).second) << "question " << b.number << " twice";
  }
  bool ends = false;
  for (const Block& b : blocks) {
    ASSERT_TRUE(b.header_ok && b.text_ok && b.answer_ok) << b.number;
    // These four parameters hold question numbers, with 0 meaning no target to look up. PARAM_P is
    // left out because its value is not checked as a question number.
    for (int k : {PARAM_L, PARAM_T, PARAM_V, PARAM_N}) {
      if (b.params.value[k] != 0) {
        EXPECT_EQ(numbers.count(b.params.value[k]), 1u) << "question " << b.number << " param " << k;
      }
    }
    // One question with 0 here is enough. The test does not follow the branches, so it does not
    // show that this question can be reached.
    if (b.params.value[PARAM_V] == 0) ends = true;
    EXPECT_GT(b.text.end, b.text.begin) << b.number;
    EXPECT_GT(b.answer.end, b.answer.begin) << b.number;
  }
  EXPECT_TRUE(ends) << "no question ends the lesson";
}

TEST_P(BundledLesson, KeysAcceptTheModelAnswerAndRefuseNoAnswer) {
  for (const Block& b : blocks) {
    ASSERT_TRUE(b.answer_ok) << b.number;
    KeysResult right = keys_evaluate(b.keys, one_line(lesson_piece(lf, b.answer)));
    EXPECT_EQ(right.verdict, KEYS_RIGHT) << "question " << b.number << " fault " << right.fault;
    // Keys that accept too much, for instance ones satisfied by a lone negation, would pass the
    // check above; the empty answer and "не знаю" catch them.
    EXPECT_EQ(keys_evaluate(b.keys, "").verdict, KEYS_WRONG) << b.number;
    EXPECT_EQ(keys_evaluate(b.keys, cp866("не знаю")).verdict, KEYS_WRONG) << b.number;
  }
}

// Three lesson names and three parameterized tests make nine runs, each reported with its own
// result.
INSTANTIATE_TEST_SUITE_P(Course, BundledLesson, ::testing::ValuesIn(BUNDLED));

// Answers a student would type, each within the 79 characters of the input
// row, and how the bundled keys judge them.
struct StudentAnswer {
  const char* lesson;
  int question;
  const char* answer;
  KeysVerdict verdict;
};

// The rows do not depend on each other: each one loads its lesson afresh, so they can be added or
// reordered freely.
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
    {"PRIEM", 8, "к нижней группе", KEYS_RIGHT},
    {"PRIEM", 8, "к верхней", KEYS_WRONG},
    // Answers that share a term with the right one but are wrong, and right
    // answers in other words.
    {"POLE", 3, "5", KEYS_RIGHT},
    {"POLE", 3, "пять выходов", KEYS_RIGHT},
    {"POLE", 3, "15", KEYS_WRONG},
    {"POLE", 3, "20", KEYS_WRONG},
    {"POLE", 5, "логическое И", KEYS_RIGHT},
    {"POLE", 5, "И", KEYS_RIGHT},
    {"POLE", 5, "умножение или конъюнкция", KEYS_RIGHT},
    {"POLE", 5, "ИЛИ", KEYS_WRONG},
    {"POLE", 5, "Инверсия", KEYS_WRONG},
    {"POLE", 5, "логическое сложение", KEYS_WRONG},
    {"POLE", 7, "свободна", KEYS_RIGHT},
    {"POLE", 7, "1 - свободна, 0 - занята", KEYS_RIGHT},
    {"POLE", 7, "занята", KEYS_WRONG},
    {"POLE", 7, "не свободна", KEYS_WRONG},
    {"POLE", 8, "сбросить разряды ПЛ и выхода", KEYS_RIGHT},
    {"POLE", 8, "установить в 1 разряды ПЛ и выхода", KEYS_WRONG},
    {"POLE", 9, "1", KEYS_RIGHT},
    {"POLE", 9, "один путь", KEYS_RIGHT},
    {"POLE", 9, "1 путь от A2 к B1", KEYS_RIGHT},
    {"POLE", 9, "3 пути от A2 к B1", KEYS_WRONG},
    {"POLE", 9, "12", KEYS_WRONG},
    {"SKAN", 3, "СИ = NOT МСКТ AND СОС", KEYS_RIGHT},
    {"SKAN", 3, "Не МСКТ и СОС", KEYS_RIGHT},
    {"SKAN", 4, "1 0 0 0", KEYS_RIGHT},
    {"SKAN", 5, "отсеять дребезг, ССИ = СИ1 И СИ2", KEYS_RIGHT},
    {"SKAN", 5, "чтобы получить устойчивые изменения", KEYS_WRONG},
    {"SKAN", 5, "отсеять помехи, ССИ = СИ1 ИЛИ СИ2", KEYS_WRONG},
    {"SKAN", 6, "СИ и номер линейки", KEYS_RIGHT},
    {"SKAN", 6, "ССИ и номер линейки", KEYS_WRONG},
    {"SKAN", 7, "новый вызов на линии 2", KEYS_RIGHT},
    {"SKAN", 7, "абонент снял трубку", KEYS_RIGHT},
    {"SKAN", 7, "абонент положил трубку", KEYS_WRONG},
    {"SKAN", 7, "линия не занята", KEYS_WRONG},
};

TEST(BundledCourse, StudentAnswers) {
  for (const StudentAnswer& a : STUDENT_ANSWERS) {
    LessonFile lf;
    std::vector<Block> blocks;
    ASSERT_TRUE(load_bundled(a.lesson, &lf) && read_blocks(lf, &blocks)) << a.lesson;
    // The pointer leads into blocks, which must not grow while it is in use. It stays null for a
    // question number the lesson lacks, and the assertion below then names the row.
    const Block* found = nullptr;
    for (const Block& b : blocks)
      if (b.number == a.question) found = &b;
    ASSERT_TRUE(found && found->answer_ok) << a.lesson << " " << a.question;
    std::string typed = utf8_to_cp866(a.answer);
    // The length is taken after conversion, when a character is one byte; in UTF-8 a Cyrillic
    // letter takes two, so 50 such letters would measure 100 and fail wrongly.
    ASSERT_LE(typed.size(), 79u);
    EXPECT_EQ(keys_evaluate(found->keys, typed).verdict, a.verdict)
        << a.lesson << " " << a.question << ": " << a.answer;
  }
}

TEST(BundledCourse, TogetherTheLessonsUseTheWholeFormat) {
  Usage u;
  for (const char* name : BUNDLED) {
    LessonFile lf;
    std::vector<Block> blocks;
    ASSERT_TRUE(load_bundled(name, &lf) && read_blocks(lf, &blocks)) << name;
    for (const Block& b : blocks) {
      ASSERT_TRUE(b.answer_ok) << name << " " << b.number;
      // A parameter counts as used only with a nonzero value, so a header that writes 0 everywhere
      // adds nothing to the set.
      for (int k = 0; k < PARAM_COUNT; ++k)
        if (b.params.value[k] != 0) u.params.insert(k);
      u.pause = u.pause || has_pause_line(lesson_piece(lf, b.text)) || has_pause_line(lesson_piece(lf, b.answer));
      if (b.self_assessment_allowed) {
        u.with_self_assessment = true;
      } else {
        u.without_self_assessment = true;
      }
      // Operators are searched for outside the quotes only, as a term may itself contain И, V, a
      // hyphen or a bracket and would otherwise pass for an operator.
      std::string ops = outside_terms(b.keys);
      u.and_op = u.and_op || ops.find(cp866("И").view()) != std::string::npos;
      u.or_op = u.or_op || ops.find('V') != std::string::npos;
      u.negation = u.negation || ops.find('-') != std::string::npos;
      u.group = u.group || ops.find('(') != std::string::npos;
    }
  }
  // PARAM_P is required here along with the four branch parameters, and the failure message prints
  // the number of the one no lesson uses.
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
  // The CR LF before the name and the blank after it pin it to a whole word at the start of a
  // line, so a longer name such as POLE2 does not match POLE. A name on the very first line would
  // not be found.
  for (const char* name : BUNDLED)
    EXPECT_NE(catalogue.find("\r\n" + std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
