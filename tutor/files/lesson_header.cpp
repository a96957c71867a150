// The branch parameters of a header line: a decimal number directly followed
// by its letter, in any order, e.g. [3] 4V 7N 2L 9T 1P.
#include <algorithm>

#include "tutor/files/lesson_file.h"

const char LESSON_PARAM_LETTERS[PARAM_COUNT][2] = {
    {'l', 'L'}, {'t', 'T'}, {'v', 'V'}, {'n', 'N'}, {'p', 'P'},
    {'/', '/'}, {'b', 'B'}, {'s', 'S'}, {'x', 'X'},
};

enum { PARAM_VALUE_MAX = 32767 };  // a 16-bit value; longer digit runs stay there

// The parameters that name a question to go to. One beyond a 16-bit value
// would lead to a question nobody wrote (99999 held as 32767 is question
// 2767), so such a header is refused; a count (P) or an unused parameter
// that large just stays at the largest value, as it always has.
static bool lesson_param_is_jump(int k) {
  return k == PARAM_L || k == PARAM_T || k == PARAM_V || k == PARAM_N;
}

bool lesson_parse_params(std::string_view text, BranchParams* out) {
  bool ok = true;
  for (int k = 0; k < PARAM_COUNT; ++k) {
    // The lower-case letter is looked up first; the first occurrence counts.
    size_t at = text.find(LESSON_PARAM_LETTERS[k][0]);
    if (at == std::string_view::npos) at = text.find(LESSON_PARAM_LETTERS[k][1]);
    int value = 0;
    bool over = false;
    if (at != std::string_view::npos) {
      size_t start = at;
      while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
      for (size_t i = start; i < at; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > PARAM_VALUE_MAX) {
          value = PARAM_VALUE_MAX;
          over = true;
        }
      }
    }
    out->value[k] = value;
    if (over && lesson_param_is_jump(k)) ok = false;
  }
  return ok;
}

bool lesson_read_header(const LessonFile& lf, size_t bracket_pos, BranchParams* out) {
  std::string_view bytes(lf.bytes);
  if (bracket_pos >= bytes.size()) return false;
  // The line must end in the record of its "]" or the next one.
  size_t record = bracket_pos / DOS_RECORD;
  size_t end = std::min((record + 2) * DOS_RECORD, bytes.size());
  size_t cr = bytes.substr(0, end).find('\r', bracket_pos + 1);
  if (cr == std::string_view::npos) return false;
  return lesson_parse_params(bytes.substr(bracket_pos + 1, cr - bracket_pos - 1), out);
}
