// Lesson files: the question index on fixtures that hit the 128-byte record
// boundaries, header numbers, branch parameters and the pieces of a block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/cp866.h"
#include "tutor/files/lesson_file.h"

namespace {

// Takes the bytes by value, so a test that passes a named string still has its own copy to
// inspect. Tests that go on to read headers or pieces keep the LessonFile in a variable, because
// an index entry is only a number and a place in those bytes.
LessonFile lesson(std::string bytes) { return LessonFile{std::move(bytes)}; }

// A line of filler ending in CR LF, `total` bytes long with its CR LF.
std::string filler_line(size_t total) { return std::string(total - 2, 'a') + "\r\n"; }

// Completes a block after a header: it ends the header line, then gives a text closed by "$", an
// answer closed by "#" and one key line. It holds no "[", so appending it never adds an index
// entry.
const char* const BLOCK_TAIL = "\r\ntext$\r\nanswer#\r\n\"k\"\r\n";

struct Indexed {
  LessonIndex index;
  // Starts at -1 so that a test expecting 0 shows that lesson_build_index stored the value itself.
  int last = -1;
  LessonIndexStatus status;
};

Indexed index_of(const LessonFile& lf) {
  Indexed r;
  r.status = lesson_build_index(lf, &r.index, &r.last);
  return r;
}

// Records and offsets count from 1, and the entry names the place of the "]". Here "[" is byte 127
// counted from 0 and "]" is byte 129, so 129 = 128 + 1 gives record 2, offset 2.
TEST(LessonIndex, BracketInLastByteOfARecordWithItsCloseInTheNext) {
  std::string bytes = filler_line(127) + "[7] 8V" + BLOCK_TAIL;
  ASSERT_EQ(bytes[127], '[');
  LessonFile lf = lesson(bytes);
  Indexed r = index_of(lf);
  ASSERT_EQ(r.status, LESSON_INDEX_OK);
  ASSERT_EQ(r.index.count, 1);
  EXPECT_EQ(r.index.entries[0].number, 7);
  EXPECT_EQ(r.index.entries[0].record, 2);
  EXPECT_EQ(r.index.entries[0].offset, 2);
  BranchParams p;
  ASSERT_TRUE(lesson_read_header(lf, lesson_entry_pos(r.index.entries[0]), &p));
  EXPECT_EQ(p.value[PARAM_V], 8);
}

TEST(LessonIndex, NumberTextRunsOverTheRecordEnd) {
  std::string bytes = filler_line(126) + "[12] 3V" + BLOCK_TAIL;  // "1" in record 1, "2]" in record 2
  ASSERT_EQ(bytes[126], '[');
  Indexed r = index_of(lesson(bytes));
  ASSERT_EQ(r.index.count, 1);
  EXPECT_EQ(r.index.entries[0].number, 12);
  EXPECT_EQ(r.index.entries[0].record, 2);
  EXPECT_EQ(r.index.entries[0].offset, 2);
}

// The "]" at byte 127 must come out as offset 128 of record 1, not as offset 0 of record 2. The
// second header, whose "[" is byte 130, shows that the scan picks up again in the following
// record.
TEST(LessonIndex, CloseAsLastByteOfARecordGoesOnInTheNextRecord) {
  std::string bytes = filler_line(125) + "[1]" + "\r\n[2] 1V" + BLOCK_TAIL;
  ASSERT_EQ(bytes[127], ']');
  Indexed r = index_of(lesson(bytes));
  ASSERT_EQ(r.index.count, 2);
  EXPECT_EQ(r.index.entries[0].record, 1);
  EXPECT_EQ(r.index.entries[0].offset, 128);
  EXPECT_EQ(r.index.entries[1].number, 2);
}

// The first block is 29 bytes and the filler brings it to 120, so "[" sits in record 1. The "]"
// lands at byte 422, in record 4, too far on to be accepted. The number reported is that of the
// last good header, 3.
TEST(LessonIndex, HeaderBrokenOverTwoRecordsIsReportedWithTheLastNumber) {
  std::string bytes = "[3] 4V" + std::string(BLOCK_TAIL);
  bytes += filler_line(120 - bytes.size());
  bytes += "[4";
  bytes += std::string(300, '1');  // no "]" in this record nor in the next
  bytes += "] 0V";
  bytes += BLOCK_TAIL;
  Indexed r = index_of(lesson(bytes));
  EXPECT_EQ(r.status, LESSON_INDEX_BROKEN_HEADER);
  EXPECT_EQ(r.last, 3);
}

TEST(LessonIndex, BrokenHeaderBeforeAnyOtherReportsZero) {
  std::string bytes = "[" + std::string(400, '5') + "]\r\n";
  Indexed r = index_of(lesson(bytes));
  EXPECT_EQ(r.status, LESSON_INDEX_BROKEN_HEADER);
  EXPECT_EQ(r.last, 0);
}

// Unlike a header whose "]" is too far away, one that runs into the end of the file is no error:
// the status stays OK and the entries before it are kept.
TEST(LessonIndex, HeaderCutOffByTheEndOfTheFileIsDropped) {
  std::string bytes = "[1]" + std::string(BLOCK_TAIL) + "[2";
  Indexed r = index_of(lesson(bytes));
  EXPECT_EQ(r.status, LESSON_INDEX_OK);
  EXPECT_EQ(r.index.count, 1);
}

TEST(LessonIndex, OnlyABracketThatStartsALineIsAHeader) {
  std::string bytes = "intro [9]\r\n[1] 2V\r\nsee [5] x\r\n$\r\nok [6]#\r\n\"[7]\"\r\n   [12] 5V\r\nq$\r\na#\r\n";
  LessonFile lf = lesson(bytes);
  Indexed r = index_of(lf);
  ASSERT_EQ(r.index.count, 2);
  EXPECT_EQ(r.index.entries[0].number, 1);
  EXPECT_EQ(r.index.entries[1].number, 12);
  EXPECT_EQ(lesson_find(r.index, 9), -1);
  EXPECT_EQ(lesson_find(r.index, 12), 1);
}

// What may stand before a "[" on its line: a line end of either kind (a lone
// CR or LF too) and blanks make it a header; a Tab or any text does not.
TEST(LessonIndex, WhatStandsBeforeTheBracket) {
  struct Case {
    const char* before;
    bool header;
  };
  const Case cases[] = {
      {"", true},          {"x\r\n", true},  {"x\r", true},  {"x\n", true},
      {"x\r\n   ", true}, {"x\r  ", true},   {"x\t", false}, {"x\r\n\t", false},
      {"x\rx", false},     {"x", false},
  };
  // The length of the prefix is the position of the "[", so the same case checks the
  // single-position test and the full index scan, which have to agree.
  for (const Case& c : cases) {
    std::string bytes = std::string(c.before) + "[3]" + BLOCK_TAIL;
    EXPECT_EQ(lesson_is_header_at(bytes, strlen(c.before)), c.header) << testing::PrintToString(c.before);
    Indexed r = index_of(lesson(bytes));
    EXPECT_EQ(r.index.count, c.header ? 1 : 0) << testing::PrintToString(c.before);
  }
}

// The lookup stops at an entry numbered 0, so "[x]", which has no number, hides "[4]" although the
// index counts both. Fractions are rounded: 2.6 is stored as 3.
TEST(LessonIndex, NumbersZeroVisitedAndMissing) {
  std::string bytes = "[10005]\r\n[2.6]\r\n[ -3]\r\n[x]\r\n[4]\r\n";
  Indexed r = index_of(lesson(bytes));
  ASSERT_EQ(r.index.count, 5);
  EXPECT_EQ(r.index.entries[0].number, 10005);
  EXPECT_EQ(r.index.entries[1].number, 3);
  EXPECT_EQ(r.index.entries[2].number, -3);
  EXPECT_EQ(r.index.entries[3].number, 0);
  EXPECT_EQ(lesson_find(r.index, 5), 0);  // compared modulo 10000
  EXPECT_EQ(lesson_find(r.index, 3), 1);
  EXPECT_EQ(lesson_find(r.index, 4), -1);  // behind the entry numbered 0
}

// Halves round away from zero: 4.5 gives 5, where rounding to even would give 4. Text after the
// number is ignored, and values too large are held to the 16-bit range instead of wrapping round.
TEST(LessonIndex, HeaderNumberText) {
  EXPECT_EQ(lesson_header_number("12"), 12);
  EXPECT_EQ(lesson_header_number("  7x"), 7);
  EXPECT_EQ(lesson_header_number(""), 0);
  EXPECT_EQ(lesson_header_number("+4.5"), 5);
  EXPECT_EQ(lesson_header_number("-4.5"), -5);
  EXPECT_EQ(lesson_header_number("4.49"), 4);
  EXPECT_EQ(lesson_header_number("99999999999"), 32767);
  EXPECT_EQ(lesson_header_number("-99999999999"), -32768);
}

TEST(LessonIndex, FourHundredEntriesAndTheRestIgnored) {
  std::string bytes;
  for (int q = 1; q <= 405; ++q) bytes += "[" + std::to_string(q) + "]\r\n$\r\n#\r\n";
  // A broken header after the 400th is not looked at either.
  bytes += "[" + std::string(300, '9');
  Indexed r = index_of(lesson(bytes));
  EXPECT_EQ(r.status, LESSON_INDEX_OK);
  EXPECT_EQ(r.index.count, LESSON_INDEX_MAX);
  EXPECT_EQ(lesson_find(r.index, 400), 399);
  EXPECT_EQ(lesson_find(r.index, 401), -1);
}

// The unused first entry has to read as number 0.
TEST(LessonIndex, EmptyFileHasNoEntry) {
  Indexed r = index_of(lesson(""));
  EXPECT_EQ(r.status, LESSON_INDEX_OK);
  EXPECT_EQ(r.index.count, 0);
  EXPECT_EQ(r.index.entries[0].number, 0);
  EXPECT_EQ(lesson_find(r.index, 1), -1);
}

// ---------------------------------------------------------------------------

struct ParamCase {
  // The expected values stand in the order L, T, V, N, P, not in the order of the text: " 4V 7N 2L
  // 9T 1P" is listed as 2, 9, 4, 7, 1.
  const char* text;
  int l, t, v, n, p;
  bool ok = true;  // false: a question to go to is written beyond 32767
};

// GoogleTest finds this function through the namespace of ParamCase, so the two must stay
// together. Without it a case would be printed as raw bytes, pointer included.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << "parameters \"" << c.text << "\""; }

// A number counts for the letter right after it, in either case, and the first value for a letter
// stands: " 3V 5V" gives 3. Too large a number is stored as 32767 in any event; for L, T, V and N
// it also makes the parse return false, for P and X it does not.
const ParamCase PARAM_CASES[] = {
    {" 4V 7N 2L 9T 1P", 2, 9, 4, 7, 1},
    {" 3v 5V", 0, 0, 3, 0, 0},
    {" 3V 5V", 0, 0, 3, 0, 0},
    {" next 2V", 0, 0, 2, 0, 0},  // "n" and "t" of the word have no digits before them
    {" nV", 0, 0, 0, 0, 0},
    {"", 0, 0, 0, 0, 0},
    {" 9. 3N ", 0, 0, 0, 3, 0},
    {" 12p 0100v", 0, 0, 100, 0, 12},
    {" 32767V 0032767N", 0, 0, 32767, 32767, 0},
    {" 10002V", 0, 0, 10002, 0, 0},  // the question start takes it modulo 10000
    {" 999999V", 0, 0, 32767, 0, 0, false},
    {" 2V 32768N", 0, 0, 2, 32767, 0, false},
    {" 99999L", 32767, 0, 0, 0, 0, false},
    {" 1V 40000T", 0, 32767, 1, 0, 0, false},
    {" 2V 99999P", 0, 0, 2, 0, 32767},  // a count that large is as good as endless
    {" 2V 99999X", 0, 0, 2, 0, 0},      // read, never used
};

class Params : public ::testing::TestWithParam<ParamCase> {};

// No start values are set here, so the zeros expected for absent letters must come from
// BranchParams or from the parser.
TEST_P(Params, Values) {
  const ParamCase& c = GetParam();
  BranchParams p;
  EXPECT_EQ(lesson_parse_params(c.text, &p), c.ok) << c.text;
  EXPECT_EQ(p.value[PARAM_L], c.l) << c.text;
  EXPECT_EQ(p.value[PARAM_T], c.t) << c.text;
  EXPECT_EQ(p.value[PARAM_V], c.v) << c.text;
  EXPECT_EQ(p.value[PARAM_N], c.n) << c.text;
  EXPECT_EQ(p.value[PARAM_P], c.p) << c.text;
}

// Rows become tests numbered from 0 by their position, so a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, Params, ::testing::ValuesIn(PARAM_CASES));

TEST(LessonHeader, UnusedLettersAreRead) {
  BranchParams p;
  lesson_parse_params(" 1/ 2b 3S 4x", &p);
  EXPECT_EQ(p.value[PARAM_SLASH], 1);
  EXPECT_EQ(p.value[PARAM_B], 2);
  EXPECT_EQ(p.value[PARAM_S], 3);
  EXPECT_EQ(p.value[PARAM_X], 4);
}

// The first CR is at byte 6 + 260 = 266, past byte 255 where record 2 ends; the second is at 206,
// inside it. The far header is still indexed, so a count of 1 does not promise that its parameters
// can be read.
TEST(LessonHeader, LineMustEndWithinItsRecordOrTheNext) {
  // "]" in record 1, CR only in record 3.
  std::string far = "[5] 2V" + std::string(260, ' ') + "\r\n$\r\n#\r\n";
  LessonFile lf = lesson(far);
  Indexed r = index_of(lf);
  ASSERT_EQ(r.index.count, 1);
  BranchParams p;
  EXPECT_FALSE(lesson_read_header(lf, lesson_entry_pos(r.index.entries[0]), &p));

  // CR in the next record: read.
  std::string near = "[5] 2V" + std::string(200, ' ') + "\r\n$\r\n#\r\n";
  LessonFile lf2 = lesson(near);
  r = index_of(lf2);
  ASSERT_TRUE(lesson_read_header(lf2, lesson_entry_pos(r.index.entries[0]), &p));
  EXPECT_EQ(p.value[PARAM_V], 2);
}

// ---------------------------------------------------------------------------

struct Block {
  bool text_ok = false, answer_ok = false;
  std::string text, answer, keys;
};

// The order is fixed: lesson_question_text sets answer_start, which lesson_model_answer needs, so
// a failure returns before the unset value is used. The pieces are copied into strings because lf
// ends with this function.
Block cut_first_block(const std::string& bytes) {
  LessonFile lf = lesson(bytes);
  Indexed r = index_of(lf);
  Block b;
  if (r.index.count == 0) return b;
  TextRange text, answer, keys;
  size_t answer_start;
  b.text_ok = lesson_question_text(lf, lesson_entry_pos(r.index.entries[0]), &text, &answer_start);
  if (!b.text_ok) return b;
  b.text = std::string(lesson_piece(lf, text));
  b.answer_ok = lesson_model_answer(lf, answer_start, &answer, &keys);
  if (!b.answer_ok) return b;
  b.answer = std::string(lesson_piece(lf, answer));
  b.keys = std::string(lesson_piece(lf, keys));
  return b;
}

// Blanks after the "#" do not stop it from closing the answer. The keys start on the line after it
// and run up to the line of the next header, with their line ends kept.
TEST(LessonPieces, TextAnswerAndKeys) {
  Block b = cut_first_block("before\r\n[1] 2V\r\nline one\r\nprice $\r\nmodel\r\nlast #  \r\n\"k1\" V\r\n \"k2\"\r\n[2]\r\n");
  ASSERT_TRUE(b.answer_ok);
  EXPECT_EQ(b.text, "line one\r\nprice ");
  EXPECT_EQ(b.answer, "model\r\nlast ");
  EXPECT_EQ(b.keys, "\"k1\" V\r\n \"k2\"\r\n");
}

TEST(LessonPieces, MarkWithTextAfterItIsOrdinaryText) {
  Block b = cut_first_block("[1]\r\ncost $5\r\nend$\r\n#1 item\r\n#\r\n\"k\"");
  ASSERT_TRUE(b.answer_ok);
  EXPECT_EQ(b.text, "cost $5\r\nend");
  EXPECT_EQ(b.answer, "#1 item\r\n");
  EXPECT_EQ(b.keys, "\"k\"");
}

// A "#" may be the very last byte of the file and leaves empty keys, whereas a "$" in that place
// makes the question text fail.
TEST(LessonPieces, MarksAtTheEndOfTheFile) {
  Block b = cut_first_block("[1]\r\nq$\r\na#");
  ASSERT_TRUE(b.answer_ok);
  EXPECT_EQ(b.answer, "a");
  EXPECT_EQ(b.keys, "");
}

// The search for a mark ends at the next header, indented or not. Otherwise block 1 would borrow
// the "$" or "#" of block 2 and show a text that runs across both questions.
TEST(LessonPieces, MissingMarksBeforeTheNextHeader) {
  EXPECT_FALSE(cut_first_block("[1]\r\nno mark\r\n[2]\r\nq$\r\na#\r\n").text_ok);
  Block b = cut_first_block("[1]\r\nq$\r\nno mark\r\n  [2]\r\nq$\r\na#\r\n");
  EXPECT_TRUE(b.text_ok);
  EXPECT_FALSE(b.answer_ok);
  EXPECT_FALSE(cut_first_block("[1]\r\nq$\r\na").answer_ok);
}

TEST(LessonPieces, NoLineBreakAfterTheHeaderOrTheDollar) {
  EXPECT_FALSE(cut_first_block("[1] 2V").text_ok);
  EXPECT_FALSE(cut_first_block("[1]\r\nq$").text_ok);
}

// The line end after "#" is one byte here. Skipping two, as for CR LF, would lose the opening
// quote of the first key.
TEST(LessonPieces, KeysAfterABareLineFeedKeepTheirFirstCharacter) {
  Block b = cut_first_block("[1]\nq$\na#\n\"k\"\n");
  ASSERT_TRUE(b.answer_ok);
  EXPECT_EQ(b.keys, "\"k\"\n");
}

struct PauseCase {
  const char* line;
  bool pause;
  const char* shown;
};

// Only blanks may follow the mark. "a%b%" is no pause although it ends in "%", since text follows
// its first one. A lone "%" shows one blank, not an empty line.
const PauseCase PAUSE_CASES[] = {
    {"look at the scheme %", true, "look at the scheme "},
    {"wait %   ", true, "wait "},
    {"%", true, " "},
    {"50% of lines", false, ""},
    {"a%b%", false, ""},
    {"no mark", false, ""},
};

TEST(LessonPieces, PauseLines) {
  for (const PauseCase& c : PAUSE_CASES) {
    std::string_view shown;
    EXPECT_EQ(lesson_pause_line(c.line, &shown), c.pause) << c.line;
    // Rows without a pause hold "" only as filler, so what the function leaves in shown for them
    // is not checked.
    if (c.pause) {
      EXPECT_EQ(shown, c.shown) << c.line;
    }
  }
}

}  // namespace
