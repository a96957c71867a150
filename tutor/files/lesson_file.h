// Lesson files: reading a lesson, its question index, the branch parameters
// of a header line and the pieces of a question block (question text, model
// answer, keys text). Everything here is pure except lesson_load, so the
// lesson editor's output and any hand-written file can be checked with the
// same reader the runner uses.
//
// A lesson file is CP866 text in CR LF lines. The runner of old read it in
// 128-byte records (DOS_RECORD) and some rules still depend on them: a header's "]" is
// looked for in the record of its "[" and the next one only, and a header
// line must end (CR) within the record of its "]" or the next one. Positions
// are held here as byte offsets from 0 into LessonFile::bytes; an index
// entry also gives them as (record from 1, offset from 1 to 128).
//
// A question block:
//   [12] 13V 4N 2L 15T 1P        header line: "[" number "]" parameters
//   text of the question ...      up to a line whose "$" has only blanks after it
//   ... last piece $
//   model answer ...              up to a line whose "#" has only blanks after it
//   ... #
//   "term" И "term" V -("x")      keys text, up to the next header line
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/dosfile.h"

enum {
  // The largest lesson file read (64 MiB, a thousand times any real lesson);
  // a larger one is refused whole (EFBIG), never cut. Positions are byte
  // offsets, so nothing else limits the size.
  LESSON_BYTES_MAX = 64 << 20,
  LESSON_INDEX_MAX = 400,     // entries of the question index
  LESSON_VISITED = 10000,     // added to an entry's number once an N branch led to it
  LESSON_NUMBER_MAX = 9999,   // usable question numbers are 1 to 9999
};

struct LessonFile {
  std::string bytes;  // the whole file as read (at most LESSON_BYTES_MAX bytes)
};

// Reads the whole lesson file `name` (case-insensitive DOS name). A missing
// file reads as an empty lesson. 0, EFBIG for a file over LESSON_BYTES_MAX
// (nothing read), or an errno value from the file layer.
int lesson_load(LessonFile* lf, std::string_view name);

// ---------------------------------------------------------------------------
// Question index

struct LessonEntry {
  int number;  // question number; + LESSON_VISITED once visited by an N branch
  int record;  // record (from 1) holding the header's "]"
  int offset;  // offset of that "]" in its record, 1 to 128
};

struct LessonIndex {
  LessonEntry entries[LESSON_INDEX_MAX];  // unfilled entries hold number 0
  int count;
};

enum LessonIndexStatus {
  LESSON_INDEX_OK,
  // A header "[" whose "]" is in neither its own record nor the next one.
  // *last_number is the number of the last header indexed before it (0).
  LESSON_INDEX_BROKEN_HEADER,
};

// Finds every header line in file order. Only the first LESSON_INDEX_MAX
// headers are indexed; the rest of the file is not looked at.
LessonIndexStatus lesson_build_index(const LessonFile& lf, LessonIndex* index, int* last_number);

// One step of that search, for readers that look past the index's limit
// (the lesson checker). Start with a zeroed LessonScan; each call finds the
// next header by the same record rules as lesson_build_index.
struct LessonScan {
  size_t record;  // from 0
  size_t pos;     // search position, inside `record`
};
enum LessonScanStep {
  LESSON_SCAN_HEADER,  // *entry and *open (the "[") are set
  LESSON_SCAN_END,     // no more headers; a "[" cut off by the end of the file is dropped
  LESSON_SCAN_BROKEN,  // *open is a "[" whose "]" is in neither its record nor the next
};
LessonScanStep lesson_scan_next(std::string_view bytes, LessonScan* scan, LessonEntry* entry, size_t* open);

// Entry of question n (numbers compared modulo LESSON_VISITED), or -1. The
// walk stops at the first entry numbered 0.
int lesson_find(const LessonIndex& index, int n);

// Byte offset of an entry's "]".
size_t lesson_entry_pos(const LessonEntry& e);

// The question number of a header's number text: leading blanks skipped, an
// optional sign, digits and an optional fraction, rounded to the nearest
// whole number and kept within -32768..32767; no digits read 0.
int lesson_header_number(std::string_view text);

// True when the "[" at pos starts a header line: nothing but blanks stands
// before it on its line (or before it in the file).
bool lesson_is_header_at(std::string_view bytes, size_t pos);

// ---------------------------------------------------------------------------
// Branch parameters

// In the order of the header-letter pairs.
enum LessonParam {
  PARAM_L,      // easier question, after a wrong answer when doing poorly
  PARAM_T,      // harder question, after a right answer when doing very well
  PARAM_V,      // next question; 0 ends the lesson
  PARAM_N,      // question for a wrong answer, taken once per target
  PARAM_P,      // repetitions after a wrong answer
  PARAM_SLASH,  // read, not used
  PARAM_B,      // read, not used
  PARAM_S,      // read, not used
  PARAM_X,      // read, not used
  PARAM_COUNT
};

struct BranchParams {
  int value[PARAM_COUNT];  // 0 when not written (no such branch)
};

// Lower-case and upper-case letter of each parameter.
extern const char LESSON_PARAM_LETTERS[PARAM_COUNT][2];

// Reads the parameters of the header line whose "]" is at bracket_pos. False
// when no CR follows the "]" within its record and the next one, or when a
// question to go to (L, T, V, N) is written beyond 32767.
bool lesson_read_header(const LessonFile& lf, size_t bracket_pos, BranchParams* out);

// The value of each parameter in a header's parameter text (after "]"); a
// value beyond 32767 is held as 32767. False when that happened to L, T, V
// or N: the header then names a question that it does not mean.
bool lesson_parse_params(std::string_view text, BranchParams* out);

// ---------------------------------------------------------------------------
// Pieces of a question block

struct TextRange {
  size_t begin, end;  // bytes [begin, end) of LessonFile::bytes
};

inline std::string_view lesson_piece(const LessonFile& lf, TextRange r) {
  return std::string_view(lf.bytes).substr(r.begin, r.end - r.begin);
}

// The question text of the block whose header "]" is at bracket_pos: from
// the line after the header line up to its "$" end mark, the characters
// before the "$" included. *answer_start is the line after the "$" line.
// False when a header line or the end of the file comes before an end mark,
// or no line break follows the header line or the "$".
bool lesson_question_text(const LessonFile& lf, size_t bracket_pos, TextRange* text,
                          size_t* answer_start);

// The model answer from answer_start up to its "#" end mark, and the keys
// text: from the line after the "#" up to the "[" of the next header line or
// the end of the file. False when a header line or the end of the file comes
// before the end mark.
bool lesson_model_answer(const LessonFile& lf, size_t answer_start, TextRange* answer,
                         TextRange* keys);

// Position of the end mark `mark` ("$" or "#") at or after `from`: a mark
// with nothing but blanks after it up to CR, LF or the end. npos when a
// header line or the end of the bytes comes first.
size_t lesson_find_end_mark(std::string_view bytes, size_t from, char mark);

// Keys text as the runner hands it to check_answer: cut before the first
// "&". *self_assessment_allowed is false when there was an "&".
std::string_view lesson_cut_keys(std::string_view keys, bool* self_assessment_allowed);

// A pause line of a question text or model answer is one whose first "%"
// has nothing but blanks after it. Then *shown is what is printed of it:
// the part before the "%", or one blank when the "%" stands in the first
// column.
bool lesson_pause_line(std::string_view line, std::string_view* shown);

// What the teacher's tools name a question by: the first line of its text
// that is neither blank nor a pause line, without its CR and trailing
// blanks; empty when there is none.
std::string_view lesson_question_heading(std::string_view text);

// A keys text's filler: a blank, a line end, 1Ah or NUL.
bool lesson_keys_blank(char c);
// A keys text without the filler around it, as the teacher wrote it (the
// runner's cut before "&" is not made).
std::string_view lesson_trim_keys(std::string_view keys);
// Line number (from 1) of the first written byte of the keys text `keys`
// (of its end when it is all filler).
int lesson_keys_line(const LessonFile& lf, TextRange keys);

// Line number (from 1) of byte `pos` of a lesson's bytes.
int lesson_line_of(std::string_view bytes, size_t pos);
