// The grade rows and the key-tuning report over the results files.
#include "tutor-course/course_results.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <map>
#include <unordered_map>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/course_convert.h"
#include "tutor-course/csv_field.h"
#include "tutor-course/msg_text.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_branch.h"
#include "tutor/files/lesson_file.h"

namespace {

// A missing value gives an empty cell, so it stays apart from a real 0. Whole numbers are printed
// without an exponent (1234567 would be "1.23457e+06" with %g); others keep six significant
// digits, so 12.5 stays "12.5".
std::string number_or_empty(bool has, double v) {
  if (!has) return "";
  char buf[32];
  if (v == std::floor(v) && std::fabs(v) < 1e15) snprintf(buf, sizeof buf, "%.0f", v);
  else snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The cells of one row, UTF-8.
std::vector<std::string> grade_cells(const GradeEntry& e) {
  const ResultsRecord& r = e.record;
  time_t t = time_t(e.mtime);
  struct tm tm {};
  localtime_r(&t, &tm);
  char date[16], clock[16];
  strftime(date, sizeof date, "%Y-%m-%d", &tm);
  strftime(clock, sizeof clock, "%H:%M:%S", &tm);
  // The order must match GRADE_HEADER, and FROM_CSV picks the table's cells by these positions: a
  // cell put in the middle means changing both.
  return {cp866_to_utf8(r.topic),
          cp866_to_utf8(r.surname),
          grade_word(e),
          number_or_empty(r.has_minutes, r.minutes),
          number_or_empty(r.has_totals, r.right),
          number_or_empty(r.has_totals, r.wrong),
          number_or_empty(r.has_totals, r.self_assessed),
          e.file,
          date,
          clock};
}

const char* const GRADE_HEADER[] = {N_("Lesson topic"),  N_("Surname"),       N_("Grade"), N_("Minutes"),
                                    N_("Right answers"), N_("Wrong answers"), N_("Self-assessed"),
                                    N_("File"),          N_("Date"),          N_("Time")};

}  // namespace

std::string grade_word(const GradeEntry& e) {
  // Tested before the totals, because a run under way has none either and would otherwise be shown
  // as broken off.
  if (e.in_progress) return "идет";
  if (!e.record.has_totals) return "прерван";
  return cp866_to_utf8(e.record.grade);
}

// A folder that cannot be listed gives one failure named "." and no entries. A single file that
// cannot be read is noted in `failures` and the rest are still gathered, so the caller has to look
// at both results.
std::vector<GradeEntry> read_grade_entries(std::vector<ReadFailure>* failures) {
  CourseFolder folder = course_folder_gather();
  std::vector<GradeEntry> out;
  if (folder.results_err) {
    failures->push_back(ReadFailure{".", folder.results_err});
    return out;
  }
  out.reserve(folder.results.size());
  for (const std::string& n : folder.results) {
    GradeEntry e;
    e.file = n;
    int64_t mtime = 0;
    int err = dos_file_time(n, &mtime);
    // The file is read only when its time could be had; a failure of either step ends up in the
    // same `err`.
    if (!err) course_results_read(n, &e.record, &err);
    if (err) {
      failures->push_back(ReadFailure{n, err});
      continue;
    }
    e.mtime = mtime;
    // Only a file without totals can belong to a run under way.
    e.in_progress = !e.record.has_totals && dos_is_locked(n);
    out.push_back(std::move(e));
  }
  // Oldest first. Files with equal times go by name, so the order of the rows does not depend on
  // the order of the listing.
  std::stable_sort(out.begin(), out.end(), [](const GradeEntry& a, const GradeEntry& b) {
    return a.mtime != b.mtime ? a.mtime < b.mtime : a.file < b.file;
  });
  return out;
}

static void csv_row(std::string* out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) *out += ',';
    *out += csv_field(cells[i]);
  }
  *out += "\r\n";
}

std::string grades_csv(const std::vector<GradeEntry>& entries) {
  std::string out;
  // Only an estimate to spare reallocations: 10 entries reserve 1400 bytes, and longer rows simply
  // let the string grow.
  out.reserve(entries.size() * 120 + 200);
  std::vector<std::string> header;
  for (const char* h : GRADE_HEADER) header.push_back(_(h));
  csv_row(&out, header);
  for (const GradeEntry& e : entries) csv_row(&out, grade_cells(e));
  return out;
}

// A cell for the text table: a line feed in a surname would break the row.
static std::string table_cell(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

// The first `n` characters of a UTF-8 text, the last of them "…" when it
// was longer.
static std::string cut_to(const std::string& s, size_t n) {
  // Counts the bytes that begin a character and stops at the n-th of them, so no character is
  // split. With n = 3, "абвгд" stops at the first byte of "в" (i = 4) and gives "аб…", three
  // characters in all. `n` must be at least 1: with 0 the count never matches and the whole text
  // would be kept.
  if (utf8_length(s) <= n) return s;
  size_t chars = 0, i = 0;
  for (; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++chars == n) break;
  return s.substr(0, i) + "…";
}

namespace {

// The table's columns: where each comes from in the CSV cells.
enum { T_TOPIC, T_SURNAME, T_GRADE, T_MINUTES, T_RIGHT, T_WRONG, T_SELF, T_FILE, T_DATE, T_COLUMNS };
// TRANSLATORS: the headings of an 80-column table; keep them as short.
const char* const TABLE_HEADER[T_COLUMNS] = {N_("Topic"), N_("Surname"), N_("Grade"), N_("Min"), N_("Right"),
                                             N_("Wrong"), N_("Self"),    N_("File"),  N_("Date")};
// Positions in the row made by grade_cells. Its last cell, the clock time, has no column in the
// table.
const size_t FROM_CSV[T_COLUMNS] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// A cut column keeps at least this many characters.
const size_t TOPIC_MIN = 8, SURNAME_MIN = 10;

std::vector<std::string> table_row(const GradeEntry& e) {
  std::vector<std::string> csv = grade_cells(e), row(T_COLUMNS);
  for (size_t i = 0; i < T_COLUMNS; ++i) row[i] = table_cell(csv[FROM_CSV[i]]);
  // Shortens the longest grade from 17 characters to 6, since one such row would widen the column
  // for all. The comparison is with UTF-8 text, which grade_word has already made.
  if (row[T_GRADE] == "удовлетворительно") row[T_GRADE] = "удовл.";
  const std::string& iso = row[T_DATE];  // YYYY-MM-DD
  // Turns YYYY-MM-DD into DD.MM.YY. `iso` refers to the very cell being assigned, so the right
  // side has to be complete before the old text goes, as it is here.
  if (iso.size() == 10) row[T_DATE] = iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(2, 2);
  return row;
}

}  // namespace

std::string grades_table(const std::vector<GradeEntry>& entries) {
  std::vector<std::vector<std::string>> rows;
  // The headings are row 0, so they count towards the widths and are cut along with the other
  // rows.
  rows.emplace_back();
  for (const char* h : TABLE_HEADER) rows.back().push_back(_(h));
  for (const GradeEntry& e : entries) rows.push_back(table_row(e));
  std::vector<size_t> width(T_COLUMNS, 0);
  for (const auto& r : rows)
    for (size_t i = 0; i < T_COLUMNS; ++i) width[i] = std::max(width[i], utf8_length(r[i]));
  // Too wide: the topic gives way first (a lesson's name is short, DOS
  // style), then the surname.
  size_t total = 2 * (T_COLUMNS - 1);
  for (size_t w : width) total += w;
  for (size_t col : {size_t(T_TOPIC), size_t(T_SURNAME)}) {
    if (total <= GRADES_TABLE_WIDTH) break;
    size_t floor = col == T_TOPIC ? TOPIC_MIN : SURNAME_MIN;
    // A column gives what it has above its minimum, but no more than is still needed. With the
    // table 12 too wide, a topic column of 15 gives min(15 - 8, 12) = 7 and a surname column of 20
    // gives min(20 - 10, 5) = 5. A column already below its minimum gives 0, and a table still too
    // wide after both is left so.
    size_t cut = std::min(width[col] - std::min(width[col], floor), total - GRADES_TABLE_WIDTH);
    width[col] -= cut;
    total -= cut;
    for (auto& r : rows) r[col] = cut_to(r[col], width[col]);
  }
  // Numbers stand right-aligned, words left-aligned.
  auto numeric = [](size_t col) { return col >= T_MINUTES && col <= T_SELF; };
  std::string out;
  for (const auto& r : rows) {
    std::string line;
    for (size_t i = 0; i < T_COLUMNS; ++i) {
      // The subtraction is unsigned, so no cell may be longer than its column. This holds because
      // the widths are maxima over the rows, and every row is cut again when a width shrinks.
      std::string pad(width[i] - utf8_length(r[i]), ' ');
      if (i) line += "  ";
      line += numeric(i) && &r != &rows[0] ? pad + r[i] : r[i] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// ---------------------------------------------------------------------------
// The key-tuning report

const char* verdict_word(AnswerVerdict v) {
  switch (v) {
    case VERDICT_WRONG: return _("wrong");
    case VERDICT_FAULT: return _("keys fault");
    case VERDICT_RIGHT: return _("right");
    case VERDICT_NO_QUESTION: return _("no such question");
  }
  return "";
}

namespace {

// Today's keys of every question of the lesson, looked up as the runner
// does.
struct LessonKeys {
  LessonFile lf;
  LessonIndex index;
  // keys_of does not look at this flag, so its caller must check it first; params_of checks it
  // itself.
  bool indexed = false;
  // The keys text of entry i (cut before "&"), or not found.
  bool keys_of(int question, std::string_view* keys) const {
    int i = lesson_find(index, question);
    if (i < 0) return false;
    TextRange text, answer, k;
    size_t answer_start;
    size_t bracket = lesson_entry_pos(index.entries[i]);
    if (!lesson_question_text(lf, bracket, &text, &answer_start)) return false;
    if (!lesson_model_answer(lf, answer_start, &answer, &k)) return false;
    bool self;
    *keys = lesson_cut_keys(lesson_piece(lf, k), &self);
    return true;
  }
  bool params_of(int question, BranchParams* p) const {
    int i = indexed ? lesson_find(index, question) : -1;
    return i >= 0 && lesson_read_header(lf, lesson_entry_pos(index.entries[i]), p);
  }
};

}  // namespace

// Works out how an answer was judged in a past run from the question that came next: if only a
// right answer could lead there, it was judged right, and likewise for wrong. VERDICT_NO_QUESTION
// here means that the path does not tell, not that the question is missing.
AnswerVerdict answer_verdict_then(int q, const BranchParams& p, int next) {
  // V (right, after a faulty check, and after a wrong answer with no other
  // way) and the end of the lesson are taken either way: no telling.
  bool right = lesson_may_follow(p, q, KEYS_RIGHT, next), wrong = lesson_may_follow(p, q, KEYS_WRONG, next);
  if (right == wrong) return VERDICT_NO_QUESTION;
  return right ? VERDICT_RIGHT : VERDICT_WRONG;
}

// Counts the runs whose path contradicts today's verdict: an answer wrong today with then_right 3
// and then_wrong 2 gives 3. A keys fault or a missing question has nothing to contradict and gives
// 0.
int answer_judged_otherwise(const AnswerRow& r) {
  if (r.verdict == VERDICT_WRONG) return r.then_right;
  if (r.verdict == VERDICT_RIGHT) return r.then_wrong;
  return 0;
}

// Groups the answers of the lesson's results files by question and text, then judges each distinct
// answer once with today's keys. When the lesson cannot be indexed the answers are still listed
// and counted, with VERDICT_NO_QUESTION.
AnswerReport answers_report(const std::string& lesson_name, const std::string& lesson_bytes, KeysMatch match,
                            std::vector<ReadFailure>* failures) {
  AnswerReport report;
  LessonKeys keys;
  keys.lf.bytes = lesson_bytes;
  int last;
  keys.indexed = lesson_build_index(keys.lf, &keys.index, &last) == LESSON_INDEX_OK;

  // The counters count files, not answers. Files are gone through one after another, so
  // remembering the last one counted is enough: the same text given twice in file 4 raises `runs`
  // once. One file can still raise both then_right and then_wrong when its paths differ.
  struct Seen {
    int runs = 0;
    int last_file = -1;
    int then_right = 0, then_wrong = 0;
    int last_right_file = -1, last_wrong_file = -1;
  };
  // The outer map is sorted, which puts questions the lesson no longer has in ascending order
  // below. The inner order is arbitrary and is settled by the sort of the rows.
  std::map<int, std::unordered_map<std::string, Seen>> by_question;
  CourseFolder folder = course_folder_gather();
  const std::vector<std::string>& names = folder.results;
  if (folder.results_err) failures->push_back(ReadFailure{".", folder.results_err});
  ResultsRecord rec;
  for (size_t f = 0; f < names.size(); ++f) {
    int err;
    bool other = false;
    if (!course_results_read(names[f], &rec, &err, &lesson_name, &other)) {
      failures->push_back(ReadFailure{names[f], err});
      continue;
    }
    // Results of another lesson, or with no topic line, are passed over without counting as
    // failures.
    if (other || !rec.has_topic) continue;
    ++report.files;
    for (size_t i = 0; i < rec.answers.size(); ++i) {
      const ResultsAnswer& a = rec.answers[i];
      // Counted before the branches are looked up, so an answer to a question that is gone from
      // the lesson still gets its row.
      Seen& s = by_question[a.question][a.text];
      if (s.last_file != int(f)) {
        s.last_file = int(f);
        ++s.runs;
      }
      BranchParams p;
      if (!keys.params_of(a.question, &p)) continue;
      // For answers to questions 3, 7 and 9 the next ones are 7, 9 and 0, the 0 standing for no
      // further question.
      int next = i + 1 < rec.answers.size() ? rec.answers[i + 1].question : 0;
      AnswerVerdict then = answer_verdict_then(a.question, p, next);
      if (then == VERDICT_RIGHT && s.last_right_file != int(f)) {
        s.last_right_file = int(f);
        ++s.then_right;
      }
      if (then == VERDICT_WRONG && s.last_wrong_file != int(f)) {
        s.last_wrong_file = int(f);
        ++s.then_wrong;
      }
    }
  }

  // The lesson's order first, then numbers the lesson no longer has.
  std::vector<int> order;
  for (int i = 0; keys.indexed && i < keys.index.count; ++i) {
    int q = keys.index.entries[i].number % LESSON_VISITED;
    if (keys.index.entries[i].number == 0) break;
    // Keeps only the entry that a lookup by number reaches, so a number used twice in the lesson
    // is listed once.
    if (lesson_find(keys.index, q) == i) order.push_back(q);
  }
  for (const auto& [q, answers] : by_question)
    if (std::find(order.begin(), order.end(), q) == order.end()) order.push_back(q);

  for (int q : order) {
    auto it = by_question.find(q);
    // Questions nobody answered are left out, so each number in report.questions has at least one
    // row.
    if (it == by_question.end()) continue;
    report.questions.push_back(q);
    std::string_view k;
    bool found = keys.indexed && keys.keys_of(q, &k);
    std::vector<AnswerRow> rows;
    for (const auto& [answer, seen] : it->second) {
      AnswerRow row{q, answer, seen.runs, VERDICT_NO_QUESTION, "", seen.then_right, seen.then_wrong};
      if (found) {
        KeysResult r = keys_evaluate(k, answer, match);
        if (r.verdict == KEYS_FAULT) {
          row.verdict = VERDICT_FAULT;
          // The message stays in CP866 in the row; verdict_text converts it for output.
          row.message = keys_fault_message(r.fault, q);
          while (!row.message.empty() && row.message.back() == ' ') row.message.pop_back();
        } else {
          row.verdict = r.verdict == KEYS_RIGHT ? VERDICT_RIGHT : VERDICT_WRONG;
        }
      }
      rows.push_back(std::move(row));
    }
    // Verdicts go in the order of their enum values, then the most frequent answers come first: 5
    // runs before 2. Texts are distinct within a question, so the last comparison leaves no ties.
    std::sort(rows.begin(), rows.end(), [](const AnswerRow& a, const AnswerRow& b) {
      if (a.verdict != b.verdict) return a.verdict < b.verdict;
      if (a.runs != b.runs) return a.runs > b.runs;
      return a.answer < b.answer;
    });
    // Rows are appended question by question in the order of report.questions; answers_table
    // relies on that.
    report.rows.insert(report.rows.end(), rows.begin(), rows.end());
  }
  return report;
}

static std::string verdict_text(const AnswerRow& r) {
  return r.verdict == VERDICT_FAULT ? cp866_to_utf8(r.message) : verdict_word(r.verdict);
}

std::string answers_csv(const AnswerReport& r) {
  std::string out;
  csv_row(&out, {_("question"), _("verdict"), _("runs"), _("answer"), _("judged otherwise then")});
  for (const AnswerRow& row : r.rows)
    csv_row(&out, {std::to_string(row.question), verdict_text(row), std::to_string(row.runs), cp866_to_utf8(row.answer),
                   std::to_string(answer_judged_otherwise(row))});
  return out;
}

// What the table shows of a question: the first line of its text that
// is not a pause line (cut to HEADING_MAX characters), its keys text on one
// line and the line of the lesson where the keys begin.
enum { HEADING_MAX = 60 };

struct QuestionShown {
  std::string heading;  // UTF-8
  std::string keys;     // UTF-8; line breaks and runs of blanks as one blank
  int keys_line = 0;    // from 1; 0 when the block has no keys text
};

// Whatever was found before a step fails is kept: a block whose answer part cannot be read still
// shows its heading, with keys_line left at 0.
static QuestionShown question_shown(const LessonFile& lf, const LessonIndex& index, int q) {
  QuestionShown out;
  int i = lesson_find(index, q);
  if (i < 0) return out;
  TextRange text, answer, keys;
  size_t answer_start;
  if (!lesson_question_text(lf, lesson_entry_pos(index.entries[i]), &text, &answer_start)) return out;
  std::string_view heading = lesson_question_heading(lesson_piece(lf, text));
  // Cut while the text is still CP866, one byte to a character, so the cut cannot split one.
  out.heading = heading.size() > HEADING_MAX ? msg_text(heading.substr(0, HEADING_MAX)) + "..." : msg_text(heading);
  if (!lesson_model_answer(lf, answer_start, &answer, &keys)) return out;
  bool self_assessment;
  std::string_view k = lesson_cut_keys(lesson_piece(lf, keys), &self_assessment);
  std::string one_line;
  // Leading blanks are dropped and each later run becomes one blank, inside quoted terms too, as
  // this text is only for show.
  for (size_t j = 0; j < k.size(); ++j) {
    if (!lesson_keys_blank(k[j])) {
      one_line += k[j];
    } else if (!one_line.empty() && one_line.back() != ' ') {
      one_line += ' ';
    }
  }
  while (!one_line.empty() && one_line.back() == ' ') one_line.pop_back();
  // lesson_cut_keys took off the "&", so it is put back when the flag is false: "a" is shown as
  // "a" &, and empty keys as a lone &.
  if (!self_assessment) one_line += one_line.empty() ? "&" : " &";
  out.keys = msg_text(one_line);
  out.keys_line = lesson_keys_line(lf, keys);
  return out;
}

std::string answers_table(const AnswerReport& r, const std::string& lesson_bytes, const std::string& lesson_file) {
  LessonFile lf{lesson_bytes};
  LessonIndex index;
  int last;
  bool indexed = lesson_build_index(lf, &index, &last) == LESSON_INDEX_OK;
  std::string out;
  // Runs on across the questions and is never reset, which works because the rows stand in the
  // order of r.questions.
  size_t row = 0;
  for (int q : r.questions) {
    if (!out.empty()) out += "\n";
    QuestionShown shown = indexed ? question_shown(lf, index, q) : QuestionShown{};
    out += shown.heading.empty() ? message_format(_("Question %d"), q)
                                 : message_format(_("Question %d: %s"), q, shown.heading.c_str());
    out += "\n";
    if (shown.keys_line > 0)
      out += message_format(_("%s:%d: keys: %s"), lesson_file.c_str(), shown.keys_line, shown.keys.c_str()) + "\n";
    for (; row < r.rows.size() && r.rows[row].question == q; ++row) {
      const AnswerRow& a = r.rows[row];
      char runs[16];
      snprintf(runs, sizeof runs, "%5d", a.runs);
      std::string answer = cp866_to_utf8(a.answer);
      for (char& c : answer)
        if (c == '\n') c = ' ';
      std::string v = verdict_text(a);
      // Measured in characters, since a translated verdict may take several bytes for each.
      // "wrong" is padded with 5 blanks to 10; a text of 10 or more gets one blank.
      size_t len = utf8_length(v);
      out += std::string(runs) + "  " + v + std::string(len < 10 ? 10 - len : 1, ' ') + "\"" + answer + "\"";
      // Unlike the CSV, which writes a 0, the table adds this note only when some run was judged
      // otherwise.
      if (int n = answer_judged_otherwise(a))
        out += "  " + (a.verdict == VERDICT_WRONG
                           ? message_format(P_("<- judged right then, in %d run", "<- judged right then, in %d runs", n), n)
                           : message_format(P_("<- judged wrong then, in %d run", "<- judged wrong then, in %d runs", n), n));
      out += "\n";
    }
  }
  return out;
}
