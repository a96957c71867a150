// The lesson checker on a table of small faulty lessons: each must give
// exactly its findings (line, kind and a piece of the text), and the
// bundled lessons none.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tutor-course/course_check.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_file.h"

namespace {

// One expected finding. The piece is matched as a substring, so a row pins the words that matter
// and leaves the rest of the message free to change.
struct Expect {
  int line;
  FindingKind kind;
  const char* piece;  // UTF-8, somewhere in the text
};

constexpr FindingKind E = FINDING_ERROR;
constexpr FindingKind W = FINDING_WARNING;

// An empty expect list claims that the lesson is sound. The name is free text here; the
// instantiation below turns it into a valid test name.
struct LessonCase {
  const char* name;
  std::string utf8;  // the lesson, converted to CP866 for the check
  std::vector<Expect> expect;
};

// ctest -N and a failure name the case, not the record's bytes.
void PrintTo(const LessonCase& c, std::ostream* os) { *os << c.name; }

// A sound block: [n] params, a question, a model answer, keys.
std::string block(const std::string& header, const std::string& keys = "\"a\"") {
  return header + "\r\nQ $\r\nA #\r\n" + keys + "\r\n";
}

std::string many_blocks(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += block("[" + std::to_string(i) + "] " + std::to_string(i < n ? i + 1 : 0) + "V");
  return s;
}

// Lines of every length from 0 to 40 before a question: the line numbers
// of findings after them must still be right, whichever way the line pass
// steps over them.
std::string varied_lines() {
  std::string s;
  for (int len = 0; len <= 40; ++len) s += std::string(size_t(len), 'x') + "\r\n";
  return s;
}

std::vector<LessonCase> cases() {
  std::string filler(126, 'x');  // with its CR LF, the "[" of the next line is the record's last byte
  // Some numbers that need working out: a branch to 10002 is taken modulo 10000 and leads to 2, a
  // header [10005] is found as 5, and [2.6] is rounded to 3. Line lengths include CR and LF: 253
  // letters and " $" make 255 bytes and pass, while 254 letters make 256 and bring a warning. Rows
  // where the odd number has a matching branch or question show that nothing else is reported.
  return {
      {"sound", block("[1] 2V") + block("[2]"), {}},
      {"no header line", "just text\r\n", {{1, E, "Номер 1-ого вопроса занятия=0"}}},
      {"first question numbered 0", block("[0] 2V") + block("[2]"),
       {{1, E, "Номер 1-ого вопроса занятия=0"}}},
      {"no digits in a later header", block("[1] 2V") + block("[x]"),
       {{1, E, "no question 2"}, {5, E, "no question number"}}},
      {"number above 9999", block("[1] 5V") + block("[10005]"), {{5, E, "finds it as question 5"}}},
      {"question 9999 and a branch to it are in range", block("[1] 9999V") + block("[9999]"), {}},
      {"number written as a fraction", block("[1] 3V") + block("[2.6]"), {{5, W, "reads as 3"}}},
      {"the same number twice", block("[1] 2V") + block("[2]") + block("[2]"), {{9, W, "the one on line 5"}}},
      {"broken header across two records",
       filler + "\r\n[" + std::string(200, '7') + "\r\nQ $\r\nA #\r\n\"a\"\r\n",
       {{2, E, "or the next one; the runner ends the program with \"ошибка в файле терминов, после термина:  0\""}}},
      {"header line without its CR", "[1] 0V" + std::string(260, ' ') + "\r\nQ $\r\nA #\r\n\"a\"\r\n",
       {{1, W, "line of 266 bytes"}, {1, E, "no CR within the 128-byte record"}}},
      {"header cut off by the end of the file", block("[1]") + "[2", {{5, E, "before the end of the file"}}},
      {"more than 400 questions", many_blocks(401),
       {{1597, E, "V 401: there is no question 401"}, {1601, E, "the first 400 only, so it is never asked"}}},
      {"no dollar end mark", "[1]\r\nQ\r\nA #\r\n\"a\"\r\n", {{1, E, "Нет знака конца текста вопроса ($) в вопросе 1"}}},
      {"dollar with text after it is no end mark", "[1]\r\nPrice $5\r\nA #\r\n\"a\"\r\n",
       {{1, E, "no \"$\" end mark"}}},
      {"header without CR", "[1]", {{1, E, "no CR within"}}},
      {"no line break after the header", "[1] \r", {{1, W, "CR without LF"}, {1, E, "no line break after the header line"}}},
      {"no hash end mark", "[1]\r\nQ $\r\nA\r\n\"a\"\r\n" + block("[2]"),
       {{3, E, "Нет знака конца правильного ответа (#) в вопросе 1"}, {5, W, "reached by no branch"}}},
      {"V to a missing question", block("[1] 7V"), {{1, E, "V 7: there is no question 7"}}},
      {"N to a missing question", block("[1] 8N"), {{1, E, "Переход на несуществующий вопрос 8"}}},
      {"L to a missing question", block("[1] 9L"), {{1, E, "L 9"}}},
      {"T to a missing question", block("[1] 6T"), {{1, E, "T 6"}}},
      {"branch above 9999 leads modulo 10000", block("[1] 10002V") + block("[2]"), {{1, W, "leads to question 2"}}},
      {"unreachable question", block("[1]") + block("[2]"), {{5, W, "question 2 is reached by no branch"}}},
      {"reached by N, L and T", block("[1] 2N 3L 4T") + block("[2]") + block("[3]") + block("[4]"), {}},
      {"V chain that never ends", block("[1] 2V") + block("[2] 3V") + block("[3] 2V"),
       {{5, E, "the V chain 2 -> 3 -> 2 never ends"}}},
      {"V chain back to the first", block("[1] 1V 2N") + block("[2]"), {{1, E, "1 -> 1 never ends"}}},
      {"parameter shadowed by a word", block("[1] next 2N") + block("[2]"),
       {{1, W, "\"next\" is not a branch parameter"}, {1, E, "N reads as 0, not 2"}, {5, W, "reached by no branch"}}},
      // Cyrillic letters for branch letters: errors with the letter meant,
      // and where the lesson then goes.
      {"Cyrillic В and Т for V and T", block("[1] 2V") + block("[2] 3В 4Т") + block("[3]") + block("[4]"),
       {{5, E, "\"3В\" is not a branch parameter: \"В\" (U+0412): if the branch V was meant, write the Latin "
               "\"V\"; after question 2 the lesson ends: no V"},
        {5, E, "\"4Т\" is not a branch parameter: \"Т\" (U+0422): if the branch T was meant, write the Latin "
               "\"T\"; question 2 has no T for the runner"},
        {9, W, "question 3 is reached by no branch"},
        {13, W, "question 4 is reached by no branch"}}},
      {"Cyrillic в beside a Latin V", block("[1] 2V 3в") + block("[2]"),
       {{1, E, "\"3в\" is not a branch parameter: \"в\" (U+0432): if the branch V was meant, write the Latin "
               "\"V\""}}},
      {"Cyrillic Р, Н and Л for P, N and L", block("[1] 2V 1Р 2Н 2Л") + block("[2]"),
       {{1, E, "\"1Р\" is not a branch parameter: \"Р\" (U+0420): if the branch P was meant, write the Latin "
               "\"P\"; question 1 has no P"},
        {1, E, "if the branch N was meant, write the Latin \"N\"; question 1 has no N"},
        {1, E, "if the branch L was meant, write the Latin \"L\"; question 1 has no L"}}},
      {"a Cyrillic word is no lookalike", block("[1] 2V 2Вт") + block("[2]"), {{1, W, "\"2Вт\" is not a branch parameter (a number"}}},
      {"lower-case letter looked up first", block("[1] 5V 3v") + block("[3]") + block("[5]"),
       {{1, W, "V is written more than once: the runner reads 3"}, {9, W, "question 5 is reached by no branch"}}},
      {"question to go to beyond 32767", block("[1] 99999V"),
       {{1, E, "written beyond 32767: the runner reads no branches"}}},
      {"value beyond what the runner keeps", block("[1] 99999P"), {{1, E, "P 99999 is beyond what the runner keeps: it reads 32767"}}},
      {"key: no closing quote", block("[1]", "\"a"), {{4, E, "нет парной кавычки в  1"}}},
      {"key: bad character", block("[1]", "\"a\" + \"b\""), {{4, E, "недопустимый символ в файле ключей в  1"}}},
      {"key: tab outside terms", block("[1]", "\"a\"\tV \"b\""),
       {{4, W, "control byte 09h (Tab)"}, {4, E, "недопустимый символ в файле ключей в  1"}}},
      {"key: no closing paren", block("[1]", "(\"a\" V \"b\""), {{4, E, "не хватает скобки ) в  1"}}},
      {"key: nested parens", block("[1]", "((\"a\"))"), {{4, E, "вложенные скобки в  1"}}},
      {"key: empty group", block("[1]", "\"a\" V ()"), {{4, E, "между скобок нет ключевого слова в  1"}}},
      {"key: bad group", block("[1]", "(\"a\" V)"), {{4, E, "ошибка внутри круглых скобок в  1"}}},
      {"key: bad operator", block("[1]", "\"a\" \"b\" \"c\""), {{4, E, "неверный знак логического действия в  1"}}},
      {"key: extra paren", block("[1]", "\"a\")"), {{4, E, "лишняя скобка ) в  1"}}},
      {"key: bad minus", block("[1]", "\"a\" V -"), {{4, E, "ошибка применения знака - в  1"}}},
      {"key: odd length", block("[1]", "\"a\" V"), {{4, E, "ошибка нечетности в файле ключей в  1"}}},
      {"key: message names the question", block("[1] 12V") + block("[12]", "\"a\" И"),
       {{8, E, "ошибка нечетности в файле ключей в  12"}}},
      {"key: fault after the ampersand is ignored", block("[1]", "\"a\" & \"b"), {}},
      {"key: empty term", block("[1]", "\"\" V \"a\""), {{4, W, "empty term"}}},
      {"long line", "[1]\r\n" + std::string(300, 'z') + " $\r\nA #\r\n\"a\"\r\n", {{2, W, "line of 302 bytes"}}},
      {"bare LF line ends", "[1]\nQ $\nA #\n\"a\"\n",
       {{1, W, "LF without CR (4 lines)"}, {1, E, "Переход на несуществующий вопрос 1"}}},
      {"bare CR", "[1]\r\nQ\rQ $\r\nA #\r\n\"a\"\r\n", {{2, W, "CR without LF"}}},
      {"byte 1Ah before the end", "[1]\r\nQ\x1a $\r\nA #\r\n\"a\"\r\n", {{2, W, "byte 1Ah before the end"}}},
      {"byte 1Ah and zeros at the very end are padding", block("[1]") + "\x1a\x1a", {}},
      {"line numbers after lines of every length", varied_lines() + "[1]\r\nQ\x07 $\r\nA #\r\n\"a\"\r\n",
       {{43, W, "control byte 07h in column 2"}}},
      {"long line after lines of every length", varied_lines() + "[1]\r\n" + std::string(256, 'y') + " $\r\nA #\r\n\"a\"\r\n",
       {{43, W, "line of 258 bytes"}}},
      {"line of exactly 255 bytes", "[1]\r\n" + std::string(253, 'y') + " $\r\nA #\r\n\"a\"\r\n", {}},
      {"line of 256 bytes", "[1]\r\n" + std::string(254, 'y') + " $\r\nA #\r\n\"a\"\r\n",
       {{2, W, "line of 256 bytes"}}},
      {"control byte in the text", "[1]\r\nQ\x07 $\r\nA #\r\n\"a\"\r\n", {{2, W, "control byte 07h in column 2"}}},
  };
}

// Lists the findings one to a line for failure messages, where the expected and the actual order
// have to be compared by eye.
std::string describe(const Findings& f) {
  std::string s;
  for (const Finding& x : f.list) s += "  " + finding_line(x) + "\n";
  return s;
}

// Needs no temporary folder, because check_lesson gets the bytes themselves; "L.alb" is just the
// name the findings carry.
class FaultyLesson : public ::testing::TestWithParam<LessonCase> {};

TEST_P(FaultyLesson, GivesExactlyItsFindings) {
  const LessonCase& c = GetParam();
  Findings f;
  // The table is written in UTF-8, but the check works on CP866 as a lesson file has it. There a
  // Cyrillic letter is one byte, so the byte lengths in the long-line rows are those after
  // conversion.
  check_lesson("L.alb", utf8_to_cp866(c.utf8), &f);
  // Stops here on a wrong count, since the loop below would otherwise index past the end of a
  // shorter list.
  ASSERT_EQ(f.list.size(), c.expect.size()) << describe(f);
  for (size_t i = 0; i < c.expect.size(); ++i) {
    const Finding& got = f.list[i];
    EXPECT_EQ(got.file, "L.alb");
    EXPECT_EQ(got.line, c.expect[i].line) << describe(f);
    EXPECT_EQ(got.kind, c.expect[i].kind) << describe(f);
    EXPECT_NE(got.text.find(c.expect[i].piece), std::string::npos) << c.expect[i].piece << "\n" << describe(f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FaultyLesson, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LessonCase>& info) {
                           std::string n;
                           // Test names may hold letters, digits and underscores alone, so "key:
                           // bad minus" becomes "key__bad_minus". A Cyrillic letter turns into one
                           // underscore per UTF-8 byte. The cast is needed because isalnum is
                           // undefined for negative char values. Two names that differ just in
                           // replaced characters could collide.
                           for (char c : std::string(info.param.name)) n += isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// Every one of the ten key messages is in the table, worded as the runner
// shows it.
TEST(FaultyLessonTable, CoversEveryKeyMessage) {
  std::vector<LessonCase> all = cases();
  // Walks the enumeration between its two end marks, so a fault added there fails this test until
  // the table has a row for it.
  for (int k = KEYS_FAULT_NONE + 1; k < KEYS_FAULT_COUNT; ++k) {
    // The message is built for question 1 and compared below for equality, not as a substring. The
    // row that covers a fault must therefore use question 1 and give the full message as its
    // piece; the row for question 12 does not count.
    std::string message = cp866_to_utf8(keys_fault_message(KeysFault(k), 1));
    message.pop_back();  // the trailing blank of the number form
    bool found = false;
    for (const LessonCase& c : all)
      for (const Expect& e : c.expect) found = found || message == e.piece;
    EXPECT_TRUE(found) << message;
  }
}

// Random line lengths, one control byte, a bare CR or LF, or a long line
// somewhere: the finding names the line an editor counts.
TEST(LinePass, FindingsNameTheRightLineWhateverTheLineLengths) {
  // The seed is fixed and the sequence of mt19937 is set by the standard, so a failing round comes
  // up again on the next run.
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    // Between 5 and 64 lines, with the faulty one anywhere among them, counted from 0.
    int lines = 5 + int(rng() % 60), at = int(rng() % unsigned(lines));
    // 0 puts in a control byte, 1 ends the line with a bare LF, 2 with a bare CR, and 3 makes the
    // line too long.
    int kind = int(rng() % 4);
    std::string text;
    for (int i = 0; i < lines; ++i) {
      // At most 69 letters, far below the 255-byte limit, so a long line arises just where kind 3
      // makes one.
      std::string line(rng() % 70, 'q');
      if (i == at) {
        // An empty line has to be handled apart, because a remainder by its size of 0 would be
        // undefined.
        size_t col = line.empty() ? 0 : rng() % line.size();
        if (kind == 0) line.insert(col, 1, '\x07');
        // At least 260 letters and CR LF, 262 bytes, which is over the limit even if the random
        // part is empty.
        if (kind == 3) line += std::string(260, 'w');
      }
      text += line;
      // The one faulty line may lose half of its line end; the others keep CR LF. The nested
      // choice reads as LF for kind 1, CR for kind 2 and the full pair otherwise.
      text += i == at && kind == 1 ? "\n" : i == at && kind == 2 ? "\r" : "\r\n";
    }
    Findings f;
    // The random lines follow the keys of a complete block with no new header between, so they can
    // raise findings about the keys as well. That is why the test searches for one finding and
    // does not compare the count.
    check_lesson("L.alb", "[1]\r\nQ $\r\nA #\r\n\"a\"\r\n" + text, &f);
    int want = at + 5;  // after the four lines of the block
    const char* piece = kind == 0 ? "control byte 07h" : kind == 1 ? "LF without CR" : kind == 2 ? "CR without LF" : "bytes:";
    bool found = false;
    for (const Finding& x : f.list) found = found || (x.line == want && x.text.find(piece) != std::string::npos);
    ASSERT_TRUE(found) << "round " << round << " kind " << kind << " line " << want << "\n" << describe(f);
  }
}

TEST(BundledCourse, EveryLessonChecksClean) {
  for (const char* name : {"POLE.alb", "SKAN.alb", "PRIEM.alb"}) {
    std::string bytes = file_bytes(source_path(std::string("course/") + name));
    // Stops on an empty read, so that a verdict on no bytes is not taken for one on the lesson.
    ASSERT_FALSE(bytes.empty()) << name;
    Findings f;
    check_lesson(name, bytes, &f);
    EXPECT_TRUE(f.list.empty()) << describe(f);
  }
}

// A keys fault names the line and column of the character at fault, what
// it is, and the sign it was probably meant to be.
TEST(KeysFaultPlace, FindingNamesLineColumnAndCharacter) {
  struct Case {
    const char* keys;  // UTF-8, from line 4 of the lesson
    int line, column;  // column 0: none is named
    const char* detail;
  } cases[] = {
      {"\"один\" В \"два\"", 4, 8, ": \"В\" (U+0412): if the OR sign was meant, write the Latin \"V\""},
      {"\"один\" м \"два\"", 4, 8, ": \"м\" (U+043C): if the OR sign was meant"},
      {"\"а\" V\r\n  \"б\" + \"в\"", 5, 7, ": \"+\" (U+002B): if the AND sign was meant, write the Cyrillic \"И\""},
      {"\"а\" V О", 4, 7, "if false was meant, write the digit \"0\""},
      {"\"а\"\tV \"б\"", 4, 4, ": Tab (U+0009): only blanks and line breaks are passed over"},
      {"\"а\" V слово", 4, 7, ": \"с\" (U+0441): a term is written between double quotes"},
      {"\"а\" V\r\n\"б", 5, 1, ": the quote here opens a term that no quote closes"},
      // A closing quote left out earlier: the quote that opened the term
      // that runs on, not the last quote (of a sound term) the pairing
      // leaves over.
      {"\"ошибка\" V \"огрешн V \"округления\"", 4, 12,
       ": the term this quote opens runs on: \"огрешн V \" holds an operator: its closing quote is missing"},
      {"\"огрешн И\r\n\"квантован\" V \"шум\"", 4, 1, ": the term this quote opens runs on: \"огрешн И"},
      {"\"а\" И \"огрешн \"округления\" V \"шум\"", 4, 7,
       ": the term this quote opens runs on: \"огрешн \" is followed by \"округления\", the text of a second term"},
      {"\"а\" V \"б\" V \"в", 4, 13, ": the quote here opens a term that no quote closes"},
      {"\"а\" \"бвг\" \"в\"", 4, 5, ": the term \"бвг\" where И (AND) or V (OR) must stand"},
      {"(\"а\" V \"б\"", 4, 1, ": this \"(\" has no \")\" after it"},
      {"\"а\" V\r\n\"б\")", 5, 4, ": this \")\" closes no group"},
      {"\"а\" V", 4, 0, "\": no answer to this question can be judged"},
      // A term is named whole up to 24 characters, cut after them.
      {"\"а\" \"xxxxxxxxxxxxxxxxxxxxxxxx\" \"б\"", 4, 5, ": the term \"xxxxxxxxxxxxxxxxxxxxxxxx\" where"},
      {"\"а\" \"xxxxxxxxxxxxxxxxxxxxxxxxy\" \"б\"", 4, 5, ": the term \"xxxxxxxxxxxxxxxxxxxxxxxx...\" where"},
      // The other lookalikes, each with the sign it stands for.
      {"\"а\" | \"б\"", 4, 5, ": \"|\" (U+007C): if the OR sign was meant, write the Latin \"V\""},
      {"\"а\" , \"б\"", 4, 5, ": \",\" (U+002C): if the OR sign was meant"},
      {"\"а\" V !\"б\"", 4, 7, ": \"!\" (U+0021): if NOT was meant, write \"-\""},
      {"\"а\" V ~\"б\"", 4, 7, ": \"~\" (U+007E): if NOT was meant"},
      {"\"а\" V [\"б\" V \"в\")", 4, 7, ": \"[\" (U+005B): if a group was meant, write \"(\""},
      {"\"а\" V (\"б\" V \"в\"]", 4, 17, ": \"]\" (U+005D): if the end of a group was meant, write \")\""},
      {"\"а\" V 'б'", 4, 7, ": \"'\" (U+0027): a term is written between double quotes"},
      {"\"а\" V l", 4, 7, ": \"l\" (U+006C): if true was meant, write the digit \"1\""},
      // DEL is a control byte, named by its code.
      {"\"а\" V \x7F", 4, 7, ": byte 7Fh (U+007F): outside the terms"},
      // "after an operator" only where one stands before it.
      {"\"а\" V V", 4, 7, ": \"V\" (U+0056) after an operator, where a term, 1 or 0 must stand"},
      {"V \"а\" V", 4, 1, ": \"V\" (U+0056) where a term, 1 or 0 must stand"},
  };
  for (const Case& c : cases) {
    Findings f;
    // The three lines before the keys are the same for all rows; a change in their number would
    // shift all the expected lines.
    check_lesson("L.alb", utf8_to_cp866("[1]\r\nQ $\r\nA #\r\n" + std::string(c.keys) + "\r\n"), &f);
    // A Tab or a DEL is also a warning of its own, before the error.
    const std::string keys = c.keys;
    // Each comparison adds 1 when true, so a row with a Tab or a DEL expects two findings and the
    // others one. A row holding several such bytes would need this count looked at again.
    ASSERT_EQ(f.list.size(), 1u + (keys.find('\t') != keys.npos) + (keys.find('\x7F') != keys.npos)) << describe(f);
    // The keys error is the last finding, behind any warning about a control byte.
    const Finding& got = f.list.back();
    EXPECT_EQ(got.line, c.line) << c.keys << "\n" << describe(f);
    // Column 0 is expected for the term list that ends in an operator: no single character there
    // is named as being at fault.
    EXPECT_EQ(got.column, c.column) << c.keys << "\n" << describe(f);
    EXPECT_NE(got.text.find(c.detail), std::string::npos) << c.keys << "\n" << describe(f);
  }
}

TEST(HeaderLookalike, LineAndColumnOfTheLetter) {
  Findings f;
  check_lesson("IKM.alb", utf8_to_cp866(block("[1] 4V") + block("[4]  5В 1L") + block("[5]")), &f);
  // The other finding is for question 5: since the parameter with the Cyrillic letter is not read
  // as a branch, nothing leads there.
  ASSERT_EQ(f.list.size(), 2u) << describe(f);
  EXPECT_EQ(finding_line(f.list[0]),
            "IKM.alb:5:7: error: \"5В\" is not a branch parameter: \"В\" (U+0412): if the branch V was meant, "
            "write the Latin \"V\"; after question 4 the lesson ends: no V");
}

TEST(KeysFaultPlace, LineReadsAsAnEditorJumpsToIt) {
  Findings f;
  check_lesson("VREM.alb", utf8_to_cp866(block("[1] 7V") + block("[7]", "\"АТС\" В \"станция\"")), &f);
  ASSERT_EQ(f.list.size(), 1u) << describe(f);
  // Compares the whole line, so the order of file, line, column and kind and the colons between
  // them are fixed here, not just the wording.
  EXPECT_EQ(finding_line(f.list[0]),
            "VREM.alb:8:7: error: the runner shows \"недопустимый символ в файле ключей в  7\": no answer to this "
            "question can be judged: \"В\" (U+0412): if the OR sign was meant, write the Latin \"V\"");
}

}  // namespace
