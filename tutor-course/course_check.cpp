// The lesson checker. It reads a lesson with the runner's own code (the
// question index, the header reader, the end marks, the key checker) and
// says, line by line, what the runner would do with it.
//
// Sections: lines, header lines, question blocks, branches, a lesson, the
// catalogue, a course folder.
#include "tutor-course/course_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/course_convert.h"
#include "tutor-course/course_folder.h"
#include "tutor-course/course_keys_hint.h"
#include "tutor-course/msg_text.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/course_settings.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/lesson_reports.h"
#include "tutor/files/number_text.h"
#include "tutor/files/password_file.h"
#include "tutor/files/catalogue.h"

namespace {

constexpr size_t NPOS = std::string_view::npos;

enum {
  LINE_READ_MAX = DOS_LINE_MAX,  // what a text line reads back as
  NUMBER_SPACE = LESSON_VISITED, // the runner takes question numbers modulo its visited mark
};

// "quoted" text for a message, from CP866.
std::string quoted(std::string_view cp866_text) { return "\"" + msg_text(cp866_text) + "\""; }

// A runner's report as it shows it, with the question number when given.
std::string runner_says(std::string_view report, int question, bool with_number = true) {
  // The number is joined to the report directly. Trailing blanks are cut so that none stands
  // before the closing quote, and `question` is ignored when with_number is false.
  std::string s(report);
  if (with_number) s += number_text(question);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return message_format(_("the runner shows \"%s\""), msg_text(s).c_str());
}

// ---------------------------------------------------------------------------
// Lines

// Line numbers of byte positions: lines end at LF. The table is made when
// a finding first needs a line number, so a sound lesson never pays for it.
struct LineMap {
  // A view only: the text it looks at must outlive the map and must not change, or the positions
  // go stale.
  std::string_view bytes;
  mutable std::vector<size_t> starts;
  explicit LineMap(std::string_view b) : bytes(b) {}
  int line_of(size_t pos) const {
    if (starts.empty()) {
      starts.push_back(0);
      const char* p = bytes.data();
      const char* end = p + bytes.size();
      while (const void* hit = memchr(p, '\n', size_t(end - p))) {
        p = static_cast<const char*>(hit) + 1;
        starts.push_back(size_t(p - bytes.data()));
      }
    }
    return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
  }
  // Column from 1 of a byte position: one byte is one character of the
  // lesson, and one character of the UTF-8 text it was imported from.
  int column_of(size_t pos) const {
    // line_of has to run first, since it is what builds the table read on the next line.
    int line = line_of(pos);
    return int(pos - starts[size_t(line - 1)]) + 1;
  }
};

// End of the text proper: trailing 1Ah and zero bytes (the padding of an
// old editor or of the last record) do not count.
size_t text_end(std::string_view bytes) {
  // "A", CR, LF, 1Ah, 0 gives 3: the line end still belongs to the text.
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == DOS_EOF_BYTE || bytes[end - 1] == 0)) --end;
  return end;
}

// A null result means the byte has no name here, and the caller then shows its hexadecimal value
// alone.
const char* control_name(unsigned char b) {
  switch (b) {
    case 0: return "NUL";
    case 9: return _("Tab");
    case 13: return "CR";
    case DOS_EOF_BYTE: return "1Ah";
    case 0x7F: return "DEL";
    default: return nullptr;
  }
}

std::string hex_byte(unsigned char b) {
  char buf[8];
  snprintf(buf, sizeof buf, "%02Xh", b);
  return buf;
}

// Line ends, line lengths, byte 1Ah and control bytes: warnings only. One
// pass over the bytes.
void check_lines(std::string_view file, std::string_view bytes, bool tab_allowed, Findings* out) {
  const char* data = bytes.data();
  // Two ends: lines are followed through all n bytes, while 1Ah and control bytes are reported
  // only before `end`, so final padding gives no finding.
  const size_t n = bytes.size(), end = text_end(bytes);
  // Only totals and the first line of each kind are kept, so a file with LF ends throughout gives
  // one finding and not one for each line.
  int bare_lf = 0, bare_cr = 0, first_lf = 0, first_cr = 0;
  bool eof_reported = false, control_reported = false;
  int line = 1;
  size_t line_start = 0;
  // content_end stands before the line's CR LF, so the two end bytes do not count towards the
  // length.
  auto line_done = [&](size_t content_end) {
    if (content_end - line_start > LINE_READ_MAX)
      finding_add(out, file, line, FINDING_WARNING,
                  message_format(_("line of %zu bytes: text lines read back at most 255, the rest is lost"),
                                 content_end - line_start));
  };
  for (size_t p = 0; p < n; ++p) {
    unsigned char b = static_cast<unsigned char>(data[p]);
    // The common case leaves first: printable bytes, including everything from 80h up, where the
    // CP866 letters are.
    if ((b >= 0x20 && b != 0x7F) || (b == '\t' && tab_allowed)) continue;
    if (b == '\n') {
      bool crlf = p > line_start && data[p - 1] == '\r';
      if (!crlf && ++bare_lf == 1) first_lf = line;
      line_done(crlf ? p - 1 : p);
      ++line;
      line_start = p + 1;
      control_reported = false;
      continue;
    }
    if (b == '\r') {
      // Both bytes are taken in one step: the next line starts at p + 2, and the extra ++p keeps
      // the LF from being seen again as a bare one.
      if (p + 1 < n && data[p + 1] == '\n') {  // CR LF: the line ends here
        line_done(p);
        ++line;
        line_start = p + 2;
        control_reported = false;
        ++p;
        continue;
      }
      // A lone CR is counted but does not end the line, so the line's length and number run on.
      if (++bare_cr == 1) first_cr = line;
      continue;
    }
    if (p >= end) continue;  // the padding at the very end
    if (b == DOS_EOF_BYTE) {
      // Once for the whole file, unlike the other control bytes, whose flag is cleared at each
      // line end and so allows one finding per line.
      if (!eof_reported)
        finding_add(out, file, line, FINDING_WARNING,
                    _("byte 1Ah before the end of the file: text readers stop there and lose the rest"));
      eof_reported = true;
      continue;
    }
    if (control_reported) continue;
    control_reported = true;
    const char* name = control_name(b);
    std::string what = hex_byte(b) + (name ? std::string(" (") + name + ")" : std::string());
    finding_add(out, file, line, FINDING_WARNING,
                message_format(_("control byte %s in column %zu: it shows as the PC glyph %s"), what.c_str(),
                               p - line_start + 1, msg_text(std::string(1, char(b))).c_str()));
  }
  // A last line without a line end has not been measured in the loop.
  if (line_start < n) line_done(n);
  if (bare_lf)
    finding_add(out, file, first_lf, FINDING_WARNING,
                bare_lf > 1 ? message_format(_("line ends in LF without CR (%d lines): the files of the course "
                                               "end their lines in CR LF"),
                                             bare_lf)
                            : std::string(_("line ends in LF without CR: the files of the course end their lines "
                                            "in CR LF")));
  if (bare_cr)
    finding_add(out, file, first_cr, FINDING_WARNING,
                bare_cr > 1 ? message_format(_("CR without LF (%d times): the files of the course end their lines "
                                               "in CR LF"),
                                             bare_cr)
                            : std::string(_("CR without LF: the files of the course end their lines in CR LF")));
}

// ---------------------------------------------------------------------------
// Header lines

// A header as the index scan found it.
struct Header {
  size_t open, close;  // "[" and "]"
  int number;          // as the runner reads it
  LessonEntry entry;
  // Points to the map in check_lesson, which must live as long as the header does.
  const LineMap* lines;
  // Worked out on demand, so that the line table is built only once a finding needs it.
  int line() const { return lines->line_of(open); }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// CR and LF are cut only on the right. A text of nothing but blanks gives an empty string.
std::string trim_blanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// The question number text between "[" and "]" against what the runner reads.
void check_number(std::string_view file, std::string_view bytes, const Header& h, bool first, Findings* out) {
  // Tests for no digit, then for a number out of range, then for an odd spelling; the first that
  // applies is the only finding for this header. `first` matters because a 0 in the first header
  // stops the lesson from starting, while a later one ends the search for a question.
  std::string text = trim_blanks(bytes.substr(h.open + 1, h.close - h.open - 1));
  bool has_digit = std::any_of(text.begin(), text.end(), is_digit);
  if (!has_digit) {
    finding_add(out, file, h.line(), FINDING_ERROR,
                first ? message_format(_("no question number between \"[\" and \"]\": it reads as 0, and %s"),
                                       runner_says(REPORT_FIRST_ZERO, 0, false).c_str())
                      : std::string(_("no question number between \"[\" and \"]\": it reads as 0; the runner's "
                                      "search for a question stops here, so no later question can be asked")));
    return;
  }
  if (h.number < 1 || h.number > LESSON_NUMBER_MAX) {
    // The cases in order: 0 in the first header, 0 in a later one, above 9999, and below 0. 12345
    // is in the third and is found as question 2345.
    std::string why;
    if (h.number == 0 && first)
      why = message_format(_("question number %s is outside 1-9999: %s"), quoted(text).c_str(),
                           runner_says(REPORT_FIRST_ZERO, 0, false).c_str());
    else if (h.number == 0)
      why = message_format(_("question number %s is outside 1-9999: it reads as 0, the runner's search for a "
                             "question stops here, so no later question can be asked"),
                           quoted(text).c_str());
    else if (h.number > LESSON_NUMBER_MAX)
      why = message_format(_("question number %s is outside 1-9999: the runner finds it as question %d"),
                           quoted(text).c_str(), h.number % NUMBER_SPACE);
    else
      why = message_format(_("question number %s is outside 1-9999: no branch can lead to it"), quoted(text).c_str());
    finding_add(out, file, h.line(), FINDING_ERROR, why);
    return;
  }
  // Leading zeros are no fault: "007" becomes "7" and matches. A text such as "7a" that reads as 7
  // differs from "7" and gets the warning.
  std::string plain = text;
  while (plain.size() > 1 && plain[0] == '0') plain.erase(0, 1);
  if (plain != std::to_string(h.number))
    finding_add(out, file, h.line(), FINDING_WARNING,
                message_format(_("question number %s reads as %d"), quoted(text).c_str(), h.number));
}

// One blank-separated piece of a header's parameter text. The text is a view into the lesson, and
// check_params relies on that to turn its address into a column.
struct ParamToken {
  std::string_view text;
  int param = -1;       // LessonParam of a well-formed token, else -1
  long long value = 0;  // its digits, saturated
};

// Accepts the small and the capital letter of each parameter; -1 for any other character.
int param_of_letter(char c) {
  for (int k = 0; k < PARAM_COUNT; ++k)
    if (LESSON_PARAM_LETTERS[k][0] == c || LESSON_PARAM_LETTERS[k][1] == c) return k;
  return -1;
}

char param_name(int k) { return LESSON_PARAM_LETTERS[k][1]; }

// Expects digits only. The cap at each step keeps the product near 10^13 at most, so a digit
// string of any length cannot overflow.
long long digits_value(std::string_view d) {
  long long v = 0;
  for (char c : d) v = std::min<long long>(v * 10 + (c - '0'), 1000000000000LL);
  return v;
}

// Splits at blanks and Tabs and keeps malformed pieces too, with param -1. "4V 12 V" gives three
// tokens, of which only "4V" has a parameter; the caller reports the other two.
std::vector<ParamToken> param_tokens(std::string_view text) {
  std::vector<ParamToken> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i == start) break;
    ParamToken t;
    t.text = text.substr(start, i - start);
    size_t d = 0;
    while (d < t.text.size() && is_digit(t.text[d])) ++d;
    // Well formed means one digit or more and then exactly one known letter at the end of the
    // token.
    if (d > 0 && d + 1 == t.text.size() && param_of_letter(t.text[d]) >= 0) {
      t.param = param_of_letter(t.text[d]);
      t.value = digits_value(t.text.substr(0, d));
    }
    tokens.push_back(t);
  }
  return tokens;
}

// What the runner reads from the parameter text against what is written.
void check_params(std::string_view file, const Header& h, std::string_view text, const BranchParams& p,
                  Findings* out) {
  // The tokens are what was written and p is what the runner read. The first loop reports the
  // malformed tokens; the second compares each parameter's written value with the one read.
  std::vector<ParamToken> tokens = param_tokens(text);
  int question = h.number % NUMBER_SPACE;
  for (const ParamToken& t : tokens) {
    if (t.param >= 0) continue;
    // Digits and a Cyrillic letter that stands for a branch letter: the
    // branch meant is lost, and the runner goes elsewhere (or nowhere).
    size_t d = 0;
    while (d < t.text.size() && is_digit(t.text[d])) ++d;
    // Only digits followed by exactly one more byte can be a mistaken letter. A result of 0 means
    // no branch letter is known to look like it.
    char meant = d > 0 && d + 1 == t.text.size() ? branch_lookalike(static_cast<unsigned char>(t.text[d])) : 0;
    if (!meant) {
      finding_add(out, file, h.line(), FINDING_WARNING,
                  message_format(_("%s is not a branch parameter (a number directly followed by its letter, as "
                                   "in 4V)"),
                                 quoted(t.text).c_str()));
      continue;
    }
    int k = param_of_letter(meant);
    std::string what = message_format(_("%s is not a branch parameter: %s: if the branch %c was meant, write the "
                                        "Latin \"%c\""),
                                      quoted(t.text).c_str(),
                                      keys_character(static_cast<unsigned char>(t.text[d])).c_str(), meant, meant);
    // The consequence is added only when the runner has no value for that branch; another token
    // may have supplied one.
    if (p.value[k] == 0)
      what += "; " + (k == PARAM_V ? message_format(_("after question %d the lesson ends: no V"), question)
                                   : message_format(_("question %d has no %c for the runner"), question, meant));
    // The token's address less the start of the lesson is its offset in the file, and d moves it
    // on to the wrong letter. This holds only while both views share one buffer.
    size_t at = size_t(t.text.data() - h.lines->bytes.data()) + d;
    finding_add_at(out, file, h.line(), h.lines->column_of(at), FINDING_ERROR, what);
  }
  for (int k = 0; k < PARAM_COUNT; ++k) {
    const ParamToken* first = nullptr;
    int written = 0;
    for (const ParamToken& t : tokens)
      if (t.param == k && written++ == 0) first = &t;
    int read = p.value[k];
    // Nothing to compare when no well-formed token exists, since a malformed one has had its
    // finding above. A single token that reads as written is fine.
    if (written == 0 || (written == 1 && first->value == read)) continue;
    std::string name(1, param_name(k));
    if (written > 1) {
      finding_add(out, file, h.line(), FINDING_WARNING,
                  message_format(_("%s is written more than once: the runner reads %d"), name.c_str(), read));
      continue;
    }
    // The runner takes the first lower-case letter, else the first capital.
    size_t at = text.find(LESSON_PARAM_LETTERS[k][0]);
    if (at == NPOS) at = text.find(LESSON_PARAM_LETTERS[k][1]);
    // Tells two causes apart. If the letter found ends the first token, the number was too big; if
    // not, another letter was taken instead: in "4V v" the small v at offset 3 wins over the V at
    // offset 1.
    bool same_token = at != NPOS && text.data() + at == first->text.data() + first->text.size() - 1;
    if (same_token)
      finding_add(out, file, h.line(), FINDING_ERROR,
                  message_format(_("%s %s is beyond what the runner keeps: it reads %d"), name.c_str(),
                                 std::string(first->text.substr(0, first->text.size() - 1)).c_str(), read));
    else
      finding_add(out, file, h.line(), FINDING_ERROR,
                  message_format(read == 0 ? _("%s reads as %d, not %lld: the runner takes the letter \"%c\" that "
                                               "comes first (no digits before it)")
                                           : _("%s reads as %d, not %lld: the runner takes the letter \"%c\" that "
                                               "comes first"),
                                 name.c_str(), read, first->value, text[at]));
  }
}

// ---------------------------------------------------------------------------
// Question blocks

// The terms of a keys text that has no quote fault: is one of them empty?
bool has_empty_term(std::string_view keys) {
  // After each term the index jumps to its closing quote, so the next quote found opens a new
  // term. In "ab""" the quotes at 0 and 3 enclose ab, those at 4 and 5 nothing, and the result is
  // true.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '"') continue;
    size_t close = keys.find('"', i + 1);
    if (close == NPOS) return false;
    if (close == i + 1) return true;
    i = close;
  }
  return false;
}

// Question text, model answer and keys of one block.
void check_block(std::string_view file, const LessonFile& lf, const LineMap& lines, const Header& h,
                 int question, Findings* out) {
  std::string_view bytes(lf.bytes);
  // The parts are read in file order, each from where the one before ended, so the first missing
  // end mark ends the check of this block.
  TextRange text, answer, keys;
  size_t answer_start;
  if (!lesson_question_text(lf, h.close, &text, &answer_start)) {
    // The reader only says that it failed. The cause is found by retracing its steps: the line
    // break after the header, then the "$" mark, and what remains is the line break after that
    // mark.
    size_t lf_at = bytes.find('\n', h.close);
    std::string says = runner_says(REPORT_NO_DOLLAR, question);
    std::string why;
    if (lf_at == NPOS) why = message_format(_("no line break after the header line: %s"), says.c_str());
    else if (lesson_find_end_mark(bytes, lf_at + 1, '$') == NPOS)
      why = message_format(_("no \"$\" end mark of the question text before the next header line or the end of "
                             "the file: %s"),
                           says.c_str());
    else why = message_format(_("no line break after the line with the \"$\" end mark: %s"), says.c_str());
    finding_add(out, file, h.line(), FINDING_ERROR, why);
    return;
  }
  if (!lesson_model_answer(lf, answer_start, &answer, &keys)) {
    finding_add(out, file, lines.line_of(answer_start), FINDING_ERROR,
                message_format(_("no \"#\" end mark of the model answer before the next header line or the end "
                                 "of the file: %s"),
                               runner_says(REPORT_NO_HASH, question).c_str()));
    return;
  }
  bool self_assessment;
  // This has to remain a view into the lesson's bytes, because the place of a fault is computed
  // from its address below.
  std::string_view key_text = lesson_cut_keys(lesson_piece(lf, keys), &self_assessment);
  // Keys that are empty at the very end begin one past the last byte, so the position is pulled
  // back to a byte that exists.
  auto keys_line = [&] { return lines.line_of(keys.begin < bytes.size() ? keys.begin : bytes.size() - 1); };
  // A fault of a keys text does not depend on the answer: terms only ever
  // become one digit each. Any answer shows it.
  KeysResult r = keys_evaluate(key_text, "");
  if (r.verdict == KEYS_FAULT) {
    std::string message = message_format(_("%s: no answer to this question can be judged"),
                                         runner_says(keys_fault_message(r.fault, question), question, false).c_str());
    // The line and column of the character at fault, where there is one.
    KeysFaultPlace place = keys_fault_place(key_text);
    int line = keys_line(), column = 0;
    if (place.at != KEYS_NOWHERE) {
      // place.at counts from the start of the keys text; adding that text's own offset gives the
      // position in the file. Without a place, the column stays 0 and the line is that of the
      // keys.
      size_t at = size_t(key_text.data() - bytes.data()) + place.at;
      line = lines.line_of(at);
      column = lines.column_of(at);
      message += ": " + keys_place_detail(key_text, place);
    }
    finding_add_at(out, file, line, column, FINDING_ERROR, message);
    return;
  }
  // Only after the fault check, because has_empty_term takes it that the quotes pair up.
  if (has_empty_term(key_text))
    finding_add(out, file, keys_line(), FINDING_WARNING,
                _("empty term \"\": it occurs in every answer that is not empty"));
}

// ---------------------------------------------------------------------------
// Branches

// The runner's lookup of a question (lesson_find) for every number at once:
// the first entry before any entry numbered 0 whose number matches modulo
// 10000.
struct QuestionTable {
  // One slot for each number modulo 10000, holding the position in the index or -1. For entries
  // numbered 5, 10005, 0 and 7, slot 5 holds entry 0, the second entry finds the slot taken, and 7
  // comes after the 0 and keeps -1.
  std::vector<int> entry = std::vector<int>(NUMBER_SPACE, -1);
  explicit QuestionTable(const LessonIndex& index) {
    for (int i = 0; i < index.count; ++i) {
      int n = index.entries[i].number;
      if (n == 0) break;
      int q = n % NUMBER_SPACE;
      // The remainder of a negative number is negative in C++, so such entries must be kept from
      // indexing the table. Only an unset slot is filled, which lets the first entry win.
      if (q >= 0 && entry[size_t(q)] < 0) entry[size_t(q)] = i;
    }
  }
  // The entry a branch value leads to: the next question start takes it
  // modulo 10000 (an N branch looked up first finds the same entry).
  int target(int value) const { return value <= 0 ? -1 : entry[size_t(value % NUMBER_SPACE)]; }
};

// The parameters whose value is a question number; the checks follow only these as jumps.
const int BRANCH_PARAMS[] = {PARAM_V, PARAM_N, PARAM_L, PARAM_T};

// What was read from one header line. The parameters may be used only when params_ok is true.
struct Block {
  bool params_ok = false;
  BranchParams params{};
};

void check_branches(std::string_view file, const LessonIndex& index, const std::vector<Header>& headers,
                    const std::vector<Block>& blocks, const QuestionTable& table, Findings* out) {
  // Three steps: do the branches lead somewhere, is every question reached, and does a V chain go
  // round. There can be more headers than blocks, so the index's count bounds every loop.
  const int count = index.count;
  // Targets of every block the runner can find.
  for (int i = 0; i < count; ++i) {
    // A repeated number whose lookup finds an earlier block is passed over: the runner never gets
    // to it, so its branches do not matter.
    if (!blocks[size_t(i)].params_ok || table.target(headers[size_t(i)].number) != i) continue;
    const BranchParams& p = blocks[size_t(i)].params;
    for (int k : BRANCH_PARAMS) {
      int v = p.value[k];
      // 0 stands for a branch that was not given.
      if (v == 0) continue;
      std::string name(1, param_name(k));
      // With a question 5 in the lesson, a V of 10005 is only a warning that it leads to 5;
      // without one it is an error.
      if (table.target(v) < 0)
        finding_add(out, file, headers[size_t(i)].line(), FINDING_ERROR,
                    message_format(_("%s %d: there is no question %d in this lesson; %s"), name.c_str(), v,
                                   v % NUMBER_SPACE, runner_says(REPORT_NO_QUESTION, v % NUMBER_SPACE).c_str()));
      else if (v > LESSON_NUMBER_MAX)
        finding_add(out, file, headers[size_t(i)].line(), FINDING_WARNING,
                    message_format(_("%s %d leads to question %d (branch values are taken modulo 10000)"),
                                   name.c_str(), v, v % NUMBER_SPACE));
    }
  }
  // With no first question, or one numbered 0, the lesson cannot start, so there is nothing to
  // walk from.
  if (count == 0 || index.entries[0].number == 0) return;

  // Questions reached from the first one by any branch.
  std::vector<char> reached(size_t(count), 0);
  // A stack of entries still to visit. Missing targets go on it as -1 and are dropped when taken
  // off, and the reached marks end the walk where branches form a circle.
  std::vector<int> todo{table.target(index.entries[0].number)};
  while (!todo.empty()) {
    int i = todo.back();
    todo.pop_back();
    if (i < 0 || reached[size_t(i)]) continue;
    reached[size_t(i)] = 1;
    // The runner reads no branches from such a header, so the question counts as reached but leads
    // nowhere.
    if (!blocks[size_t(i)].params_ok) continue;
    for (int k : BRANCH_PARAMS) todo.push_back(table.target(blocks[size_t(i)].params.value[k]));
  }
  int first_number = index.entries[0].number % NUMBER_SPACE;
  for (int i = 0; i < count; ++i) {
    const Header& h = headers[size_t(i)];
    if (reached[size_t(i)]) continue;
    // The lookup sorts out the unreached ones: another entry means a repeated number, none means
    // that a header numbered 0 cut the search off, and the entry itself means that no branch comes
    // here.
    int found = h.number > 0 ? table.target(h.number) : -1;
    if (h.number <= 0) continue;  // reported with its number
    if (found != i && found >= 0) {
      finding_add(out, file, h.line(), FINDING_WARNING,
                  message_format(_("question %d again: the runner always takes the one on line %d, this one is "
                                   "never asked"),
                                 h.number % NUMBER_SPACE, headers[size_t(found)].line()));
    } else if (found < 0) {
      finding_add(out, file, h.line(), FINDING_WARNING,
                  message_format(_("question %d comes after a header numbered 0: the runner never finds it"),
                                 h.number));
    } else {
      finding_add(out, file, h.line(), FINDING_WARNING,
                  message_format(_("question %d is reached by no branch from the first question (%d)"), h.number,
                                 first_number));
    }
  }

  // V chains of the reached questions that come round again: a student who
  // answers right goes on by V and never reaches the end of the lesson.
  std::vector<char> state(size_t(count), 0);  // 0 new, 1 on the walk, 2 done
  // Each question has at most one V target, so following it either ends or meets a visited
  // question. Meeting state 1 means this walk has closed a new circle; meeting state 2 means it
  // ran into an earlier walk, already examined, so a circle is reported once.
  for (int s = 0; s < count; ++s) {
    if (!reached[size_t(s)] || state[size_t(s)]) continue;
    std::vector<int> walk;
    int i = s;
    while (i >= 0 && state[size_t(i)] == 0) {
      state[size_t(i)] = 1;
      walk.push_back(i);
      i = blocks[size_t(i)].params_ok ? table.target(blocks[size_t(i)].params.value[PARAM_V]) : -1;
    }
    if (i >= 0 && state[size_t(i)] == 1) {
      // The walk may enter the circle from outside. With 1 to 2, 2 to 3 and 3 back to 2, the walk
      // is 1, 2, 3 and the circle only 2, 3, shown as "2 -> 3 -> 2".
      auto loop_start = std::find(walk.begin(), walk.end(), i);
      std::vector<int> loop(loop_start, walk.end());
      // The circle is turned to begin with its earliest block in the file, so the finding's line
      // and text do not depend on where the walk came in.
      int first = *std::min_element(loop.begin(), loop.end());
      auto rot = std::find(loop.begin(), loop.end(), first);
      std::rotate(loop.begin(), rot, loop.end());
      std::string chain;
      for (int q : loop) chain += std::to_string(headers[size_t(q)].number % NUMBER_SPACE) + " -> ";
      chain += std::to_string(headers[size_t(first)].number % NUMBER_SPACE);
      finding_add(out, file, headers[size_t(first)].line(), FINDING_ERROR,
                  message_format(_("the V chain %s never ends: a student who answers right goes round and the "
                                   "lesson cannot finish"),
                                 chain.c_str()));
    }
    // Marked only after the test above, which needs state 1 to mean the current walk.
    for (int q : walk) state[size_t(q)] = 2;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// A lesson

void check_lesson(std::string_view file, std::string lesson_bytes, Findings* out) {
  // The list may already hold findings of other files; this marks where the lesson's own begin,
  // for the sort at the end.
  size_t from = out->list.size();
  if (lesson_bytes.size() > size_t(LESSON_BYTES_MAX)) {
    finding_add(out, file, 0, FINDING_ERROR,
                message_format(_("larger than %d MiB: the runner refuses to read it"), LESSON_BYTES_MAX >> 20));
    return;
  }
  // From here on the lesson file owns the text. The view, the line map, the headers and the tokens
  // all look into it, so it must not be changed or moved before the function returns.
  LessonFile lf{std::move(lesson_bytes)};
  std::string_view bytes(lf.bytes);
  LineMap lines(bytes);
  // Tabs are not allowed in a lesson, so each line's first control byte is reported even when it
  // is a Tab; the catalogue passes true.
  check_lines(file, bytes, false, out);

  // Every header line, also past the index's limit.
  std::vector<Header> headers;
  // Carries the position from one call to the next. The loop goes on past the index limit so that
  // the surplus blocks can be counted.
  LessonScan scan{0, 0};
  bool broken = false;
  for (;;) {
    LessonEntry e;
    size_t open;
    LessonScanStep step = lesson_scan_next(lf.bytes, &scan, &e, &open);
    if (step == LESSON_SCAN_END) break;
    if (step == LESSON_SCAN_BROKEN) {
      // The runner's message ends with the number of the last good header, or 0 when the first one
      // is already broken.
      int last = headers.empty() ? 0 : headers.back().number;
      finding_add(out, file, lines.line_of(open), FINDING_ERROR,
                  message_format(_("header line broken across two 128-byte records: no \"]\" in the record of its "
                                   "\"[\" or the next one; the runner ends the program with \"%s\""),
                                 msg_text(trim_blanks(std::string(REPORT_BROKEN_HEADER) + number_text(last))).c_str()));
      // Ends the scan. What follows is limited to the count of headers, since the runner would not
      // get as far as the questions.
      broken = true;
      break;
    }
    headers.push_back(Header{open, lesson_entry_pos(e), e.number, e, &lines});
  }
  if (!broken) {
    // A "[" that starts a header line but stands after the last one found
    // is cut off by the end of the file: the runner drops it.
    size_t after = headers.empty() ? 0 : headers.back().close + 1;
    // Starts after the last complete header, so a "[" already taken is not reported again. The
    // first match ends the search.
    for (size_t p = bytes.find('[', after); p != NPOS; p = bytes.find('[', p + 1))
      if (lesson_is_header_at(bytes, p)) {
        finding_add(out, file, lines.line_of(p), FINDING_ERROR,
                    _("header line without \"]\" before the end of the file: the runner drops it"));
        break;
      }
  }
  // Counting from 0, the header at the limit is the first one not read. With 403 headers the
  // message names block 401 and the 2 after it.
  if (headers.size() > LESSON_INDEX_MAX)
    finding_add(out, file, headers[LESSON_INDEX_MAX].line(), FINDING_ERROR,
                headers.size() == LESSON_INDEX_MAX + 1
                    ? message_format(_("question block %d of the file: the runner reads the first 400 only, so it "
                                       "is never asked"),
                                     LESSON_INDEX_MAX + 1)
                    : message_format(_("question block %d of the file: the runner reads the first 400 only, so this "
                                       "one and the %zu after it are never asked"),
                                     LESSON_INDEX_MAX + 1, headers.size() - LESSON_INDEX_MAX - 1));
  if (broken) {
    findings_sort_file(out, from);
    return;
  }

  // The runner's index: the first headers of the same scan.
  LessonIndex index;
  for (LessonEntry& e : index.entries) e = LessonEntry{0, 0, 0};
  // Surplus headers stay out of the index, out of the count of questions and out of the checks
  // below.
  index.count = int(std::min<size_t>(headers.size(), LESSON_INDEX_MAX));
  out->questions += index.count;
  for (int i = 0; i < index.count; ++i) index.entries[i] = headers[size_t(i)].entry;
  if (index.count == 0)
    finding_add(out, file, 1, FINDING_ERROR,
                message_format(_("no header line (\"[\", the question number, \"]\"): %s"),
                               runner_says(REPORT_FIRST_ZERO, 0, false).c_str()));

  QuestionTable table(index);
  std::vector<Block> blocks(size_t(index.count));
  for (int i = 0; i < index.count; ++i) {
    const Header& h = headers[size_t(i)];
    // `first` is true only for block 0, where the runner begins.
    check_number(file, bytes, h, i == 0, out);
    int question = h.number % NUMBER_SPACE;
    Block& b = blocks[size_t(i)];
    b.params_ok = lesson_read_header(lf, h.close, &b.params);
    if (!b.params_ok) {
      // As the runner looks for it: the line's CR within the record of its
      // "]" or the next one. With the CR there, a branch was refused.
      size_t limit = std::min((h.close / DOS_RECORD + 2) * DOS_RECORD, bytes.size());
      // Cut from the start of the file and not from the "]", so that positions stay file positions
      // and the search can begin at h.close + 1.
      bool has_cr = bytes.substr(0, limit).find('\r', h.close + 1) != NPOS;
      finding_add(out, file, h.line(), FINDING_ERROR,
                  message_format(has_cr ? _("a question to go to (L, T, V or N) is written beyond 32767: the runner "
                                            "reads no branches (\"%s\") and %s")
                                        : _("the header line has no CR within the 128-byte record of its \"]\" or "
                                            "the next one: the runner reads no branches (\"%s\") and %s"),
                                 msg_text(REPORT_NO_BRANCHES).c_str(), runner_says(REPORT_NO_QUESTION, question).c_str()));
    } else {
      size_t cr = bytes.find('\r', h.close + 1);
      // Handed over as a view into the lesson, from after the "]" up to the CR, because
      // check_params computes columns from addresses.
      check_params(file, h, bytes.substr(h.close + 1, cr - h.close - 1), b.params, out);
      // Without its branches the runner stops before the block's text.
      check_block(file, lf, lines, h, question, out);
    }
  }
  // Has to wait until every block is read, as a branch can lead to a later one.
  check_branches(file, index, headers, blocks, table, out);
  findings_sort_file(out, from);
}

// ---------------------------------------------------------------------------
// The catalogue

bool is_catalogue_name(std::string_view name) {
  // Only the part after the last slash is compared, so "kurs/" before the name makes no
  // difference.
  size_t slash = name.rfind('/');
  if (slash != NPOS) name = name.substr(slash + 1);
  return dos_same_name(name, CATALOGUE_NAME);
}

// One topic line as the topic choice shows it: the lesson it opens.
static void check_topic(std::string_view file, const std::string& text, int line, const std::string* folder,
                        std::vector<std::string>* named, Findings* out) {
  // Works through the lesson name that opening this topic would use. `folder` is a prefix for file
  // names, empty for the current folder; null leaves out the look for the lesson file.
  std::string name(topic_lesson_name(text));
  if (name.empty()) {
    finding_add(out, file, line, FINDING_ERROR,
                text.empty() ? _("empty topic line: choosing it opens the lesson file \".alb\"")
                             : _("topic line begins with a blank or Tab: its lesson name is empty"));
    return;
  }
  // The backslash is refused as well as the slash, since it separates folders in DOS names.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    finding_add(out, file, line, FINDING_ERROR,
                message_format(_("lesson name %s is no bare file name: the runner opens nothing"), quoted(name).c_str()));
    return;
  }
  ++out->topics;
  // Noted before the look for the file: the folder check asks only whether a lesson is named here.
  if (named) named->push_back(name);
  if (folder && !dos_exists(*folder + name + ".alb"))
    finding_add(out, file, line, FINDING_ERROR,
                message_format(_("lesson %s has no lesson file %s.alb"), quoted(name).c_str(), msg_text(name).c_str()));
}

// One pass of the topic choice over the catalogue, through tutor's own
// catalogue reader, page by page and screen by screen as it shows them: an
// empty page sends the search on after the header line that ended it, so
// the page of that header is never shown.
void check_catalogue(std::string_view file, std::string_view bytes, const std::string* folder,
                     std::vector<std::string>* named, Findings* out) {
  size_t from = out->list.size();
  check_lines(file, bytes, true, out);  // a Tab ends a topic line's lesson name
  Catalogue cat;
  catalogue_open_bytes(&cat, bytes);
  TopicScreen screen;
  std::string title;
  bool any_header = false, any_shown = false;
  bool header_read = false;  // the last page ended at the next page's header line
  // When the last page ended at a header line, the reader has already consumed that line.
  // Searching again would skip its page, so the search is left out then.
  while (header_read || catalogue_find_page(&cat)) {
    header_read = false;
    any_header = true;
    // Kept now because reading the title and the topics moves the reader's line number on.
    int header_line = cat.line_number;
    if (!catalogue_read_title(&cat, &title)) {
      finding_add(out, file, header_line, FINDING_WARNING, _("page header line without a title line after it"));
      continue;
    }
    bool page_shown = false;
    // One turn for each screen of the page. A screen without topics ends it, and so does one that
    // says nothing continues after it.
    for (;;) {
      catalogue_read_topics(&cat, &screen);
      if (screen.count == 0) break;
      page_shown = any_shown = true;
      for (int k = 0; k < screen.count; ++k) check_topic(file, screen.lines[k], screen.numbers[k], folder, named, out);
      if (!screen.continues) {
        // Set only after a page that showed topics. An empty page leaves the loop above with the
        // flag still false, so the search moves past the header that ended it, as the topic choice
        // does.
        header_read = cat.ended_by_header;
        break;
      }
    }
    if (page_shown) continue;
    if (cat.ended_by_header)
      finding_add(out, file, header_line, FINDING_ERROR,
                  message_format(_("page %s has no topic lines: the topic choice passes over it and over the "
                                   "page after it (line %d) as well"),
                                 quoted(title).c_str(), cat.line_number));
    else
      finding_add(out, file, header_line, FINDING_WARNING,
                  message_format(_("page %s has no topic lines"), quoted(title).c_str()));
  }
  // At most one of the two is said: a catalogue without any header line has no topic shown either.
  if (!any_header)
    finding_add(out, file, 0, FINDING_ERROR,
                _("no page header line (a line holding both \"[\" and \"]\"): the topic choice has nothing to "
                  "show"));
  else if (!any_shown)
    finding_add(out, file, 0, FINDING_ERROR, _("no page with a topic line: the topic choice has nothing to show"));
  findings_sort_file(out, from);
}

// ---------------------------------------------------------------------------
// Files and a course folder

int read_whole_file(const std::string& name, std::string* bytes) {
  // Returns 0 or an error number that the callers hand to strerror. The size passed is 1,048,576
  // bytes.
  return dos_read_whole(name, bytes, 1 << 20);
}

static std::string cannot_read(int err) { return message_format(_("cannot be read: %s"), strerror(err)); }

bool has_alb_extension(std::string_view name) {
  // The length test keeps substr in range. A name that is nothing but ".alb" passes.
  return name.size() >= 4 && dos_same_name(name.substr(name.size() - 4), ".alb");
}

void check_source(std::string_view file, std::string_view utf8, bool catalogue, Findings* out, std::string* cp866) {
  size_t from = out->list.size();
  std::string bytes;
  std::vector<ConvertProblem> problems;
  // Converts the whole text first; everything checked afterwards is the converted copy, so a
  // source gets the same checks as the file made from it.
  import_text(utf8, &bytes, &problems);
  // A file that is no text at all would give a line per byte: the first
  // ones tell the story.
  size_t shown = std::min<size_t>(problems.size(), CHECK_PROBLEMS_SHOWN);
  for (size_t i = 0; i < shown; ++i)
    finding_add_at(out, file, problems[i].line, problems[i].column, FINDING_ERROR, problems[i].text);
  // Says how many were left out, so the number of errors is not taken for the whole.
  if (problems.size() > shown)
    finding_add(out, file, 0, FINDING_ERROR,
                message_format(P_("%zu more character that cannot be converted",
                                  "%zu more characters that cannot be converted", problems.size() - shown),
                               problems.size() - shown));
  // Goes through every problem, not just those shown. One such problem is enough to leave out the
  // check of the contents.
  bool utf8_throughout = std::none_of(problems.begin(), problems.end(), [](const ConvertProblem& p) { return p.not_utf8; });
  if (!utf8_throughout) {
    finding_add(out, file, 0, FINDING_ERROR,
                _("not UTF-8 text: a lesson source is read as UTF-8 (a CP866 lesson is named NAME.alb)"));
  } else if (catalogue) {
    // With no folder and no list, the topic lines are checked for form only, not for the presence
    // of their lessons.
    check_catalogue(file, bytes, nullptr, nullptr, out);
  } else {
    // check_lesson takes its own copy, which leaves bytes whole for the caller below.
    check_lesson(file, bytes, out);
  }
  findings_sort_file(out, from);
  // Handed out even when there were errors, so a caller must look at the findings before it writes
  // the result, as import does.
  if (cp866) *cp866 = std::move(bytes);
}

// A course file (NAME.alb) in CP866, or a UTF-8 one copied in before its
// import, which is checked as the source it is.
static void check_course_file(const std::string& shown, std::string bytes, const std::string* folder,
                              std::vector<std::string>* named, Findings* out) {
  bool catalogue = is_catalogue_name(shown);
  // Decided by the contents, not by the name: the error tells how to convert the file, and its
  // text is still checked as a source so that its other faults appear in the same run.
  if (is_utf8_text(bytes)) {
    finding_add(out, shown, 0, FINDING_ERROR,
                message_format(_("UTF-8 text, not CP866: tutor would show its letters garbled; convert it with "
                                 "'tutor-course import %s -o %s'"),
                               shown.c_str(), shown.c_str()));
    check_source(shown, bytes, catalogue, out);
  } else if (catalogue) {
    check_catalogue(shown, bytes, folder, named, out);
  } else {
    check_lesson(shown, std::move(bytes), out);
  }
}

void check_file(const std::string& name_given, Findings* out) {
  std::string name = name_given;
  // The extension is tried only when the name as given does not exist: "IKM" becomes "IKM.alb" if
  // that file is there.
  if (!dos_exists(name) && name.size() > 0 && !has_alb_extension(name))
    if (dos_exists(name + ".alb")) name += ".alb";
  name = dos_resolve(name);  // the file's own spelling in the findings
  std::string bytes;
  if (int err = read_whole_file(name, &bytes)) {
    // Uses the name as it was typed, since there may be no file whose spelling could be shown.
    finding_add(out, name_given, 0, FINDING_ERROR, cannot_read(err));
    return;
  }
  size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // The order decides what a file is: the settings by name, then anything without ".alb" as a
  // UTF-8 source, and only then a course file.
  if (is_settings_name(base)) {
    check_settings(name, bytes, out);
    return;
  }
  if (!has_alb_extension(base)) {
    // The source of NAME.alb, as import reads it.
    size_t dot = base.rfind('.');
    // "Katalog.txt" is cut to "Katalog" and checked as the catalogue. A name that begins with its
    // only dot is kept whole, and so is one without a dot.
    check_source(name, bytes, dos_same_name(base.substr(0, dot == 0 ? base.size() : dot), "Katalog"), out);
    return;
  }
  // Keeps its slash, so that a lesson name can be added directly: "kurs/Katalog.alb" gives
  // "kurs/", and the lessons are looked for beside the catalogue.
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  check_course_file(name, std::move(bytes), &folder, nullptr, out);
}

// ---------------------------------------------------------------------------
// The course settings

bool is_settings_name(std::string_view name) {
  // As with the catalogue, only the part after the last slash counts.
  size_t slash = name.rfind('/');
  if (slash != NPOS) name = name.substr(slash + 1);
  return dos_same_name(name, COURSE_SETTINGS_NAME);
}

void check_settings(std::string_view file, std::string_view bytes, Findings* out) {
  size_t from = out->list.size();
  // Written in any editor: a name or value is shown as the editor wrote it.
  bool utf8 = is_utf8_text(bytes);
  // UTF-8 text is quoted as it stands; anything else goes through msg_text, which takes CP866.
  auto shown = [&](const std::string& text) { return "\"" + (utf8 ? text : msg_text(text)) + "\""; };
  std::vector<CourseSettingsProblem> problems;
  // Called for its list of problems only.
  course_settings_parse(bytes, &problems);
  for (const CourseSettingsProblem& p : problems) {
    // The first three kinds are errors because their line has no effect. A repeated setting is a
    // warning, as its later line does count.
    switch (p.kind) {
      case SETTINGS_NOT_A_SETTING:
        finding_add(out, file, p.line, FINDING_ERROR,
                    message_format(_("%s is no setting (a line \"name = value\", or a comment after \";\" or "
                                     "\"#\"): the line is passed over"),
                                   shown(p.name).c_str()));
        break;
      case SETTINGS_UNKNOWN_NAME:
        finding_add(out, file, p.line, FINDING_ERROR,
                    message_format(_("unknown setting %s (the settings are %s): the line is passed over"),
                                   shown(p.name).c_str(), course_settings_names().c_str()));
        break;
      case SETTINGS_UNKNOWN_VALUE:
        finding_add(out, file, p.line, FINDING_ERROR,
                    message_format(_("%s takes %s, not %s: the line is passed over"), p.name.c_str(),
                                   course_settings_values(p.name).c_str(), shown(p.value).c_str()));
        break;
      case SETTINGS_TWICE:
        finding_add(out, file, p.line, FINDING_WARNING,
                    message_format(_("%s is set again: this later line counts"), p.name.c_str()));
        break;
    }
  }
  findings_sort_file(out, from);
}

void check_folder(const std::string& folder, const std::string& shown, Findings* out) {
  // The gathering and the password reader take no folder, so the check works from inside it and
  // goes back at the end. There must be no early return once the folder is entered. `shown` is the
  // prefix that the findings carry.
  char old[4096];
  // The way back is fetched first: without it the folder is never entered.
  if (!getcwd(old, sizeof old) || chdir(folder.c_str()) != 0) {
    finding_add(out, folder, 0, FINDING_ERROR, message_format(_("cannot open the folder: %s"), strerror(errno)));
    return;
  }
  CourseFolder listed = course_folder_gather();
  const std::vector<std::string>& lessons = listed.lessons;
  if (listed.lessons_err)
    finding_add(out, folder, 0, FINDING_ERROR,
                message_format(_("cannot list the folder: %s"), strerror(listed.lessons_err)));
  std::vector<std::string> named;
  bool have_catalogue = false;
  // The catalogue has to come before the lessons, because the list of names it fills decides below
  // which lessons are missing from it.
  for (const std::string& f : lessons) {
    if (!is_catalogue_name(f)) continue;
    // Set before the read, so a catalogue that exists but cannot be read is not reported as absent
    // as well.
    have_catalogue = true;
    std::string bytes;
    if (int err = read_whole_file(f, &bytes)) finding_add(out, shown + f, 0, FINDING_ERROR, cannot_read(err));
    else {
      // An empty prefix, since the course folder is now the current one.
      std::string here;
      check_course_file(shown + f, std::move(bytes), &here, &named, out);
    }
    break;
  }
  if (!have_catalogue)
    finding_add(out, shown + CATALOGUE_NAME, 0, FINDING_ERROR, _("no catalogue: students cannot choose a lesson"));
  for (const std::string& f : lessons) {
    if (is_catalogue_name(f)) continue;
    // Counted before the read, so the total covers lessons that cannot be read too.
    ++out->lessons;
    std::string bytes;
    if (int err = read_whole_file(f, &bytes)) {
      finding_add(out, shown + f, 0, FINDING_ERROR, cannot_read(err));
      continue;
    }
    check_course_file(shown + f, std::move(bytes), nullptr, nullptr, out);
    // Takes off the four characters of the extension: "IKM.alb" is looked up as "IKM". The listing
    // must hold only names that end so.
    std::string base = f.substr(0, f.size() - 4);
    bool is_named = std::any_of(named.begin(), named.end(), [&](const std::string& n) { return dos_same_name(n, base); });
    // Without a catalogue this would come up for every lesson, and the one error above already
    // says it.
    if (have_catalogue && !is_named)
      finding_add(out, shown + f, 0, FINDING_WARNING,
                  message_format(_("no topic line of %s names this lesson: students cannot choose it"),
                                 CATALOGUE_NAME));
  }

  // The settings are optional: a folder without them gets no finding.
  if (dos_exists(COURSE_SETTINGS_NAME)) {
    std::string settings_name = dos_resolve(COURSE_SETTINGS_NAME), bytes;
    if (int err = read_whole_file(settings_name, &bytes)) finding_add(out, shown + settings_name, 0, FINDING_ERROR, cannot_read(err));
    else check_settings(shown + settings_name, bytes, out);
  }

  std::string password;
  switch (password_read(&password)) {
    case PASSWORD_OK:
      // An empty password is readable and works, so it is a warning; the cases below, in which
      // tutor refuses, are errors.
      if (password.empty())
        finding_add(out, shown + PASSWORD_FILE, 0, FINDING_WARNING,
                    _("the password is empty: Enter alone opens the teacher's menu items"));
      break;
    case PASSWORD_MISSING:
      finding_add(out, shown + PASSWORD_FILE, 0, FINDING_ERROR,
                  _("missing: tutor refuses the teacher's menu items without it"));
      break;
    case PASSWORD_UNREADABLE:
      finding_add(out, shown + PASSWORD_FILE, 0, FINDING_ERROR,
                  _("cannot be read: tutor refuses the teacher's menu items"));
      break;
    case PASSWORD_UNDECODABLE:
      finding_add(out, shown + PASSWORD_FILE, 0, FINDING_ERROR,
                  _("holds a value that is no encoded character: tutor refuses the teacher's menu items"));
      break;
  }

  const std::vector<std::string>& results = listed.results;
  out->results += int(results.size());
  for (const std::string& f : results) {
    DosFile file;
    int err = dos_open_read(&file, f);
    if (!err) {
      std::string line;
      // The lines are thrown away. Reading to the end only brings out errors that opening the file
      // does not show; the answers themselves are not judged here.
      while (dos_read_line(&file, &line)) {}
      err = file.error;
      // Closed whatever the reading gave, and a read error is kept in preference to one from
      // closing.
      int close_err = dos_close(&file);
      if (!err) err = close_err;
    }
    if (err) finding_add(out, shown + f, 0, FINDING_ERROR, cannot_read(err));
  }
  // Relative names in later operands depend on being back here.
  if (chdir(old) != 0) finding_add(out, folder, 0, FINDING_ERROR, _("cannot go back to the folder it started in"));
}
