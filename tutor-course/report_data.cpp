// Gathering the lesson report: the results files read into logs per lesson,
// then each lesson's answers judged with today's keys into the run-by-
// question table, the answer groups with their thirds, the paths and the
// grades today's keys give.
#include "tutor-course/report_data.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/base/dosfile.h"
#include "tutor-course/course_findings.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/course_settings.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/results_read.h"

namespace {

// Results files are read whole, in pieces of RESULTS_CHUNK bytes; one over
// RESULTS_BYTES_MAX (a thousand times a long run) is refused (EFBIG), so a
// stray huge file cannot take the memory.
enum { RESULTS_CHUNK = 1 << 16, RESULTS_BYTES_MAX = 16 << 20 };

RunState run_state(const ResultsRecord& rec, bool locked) {
  if (rec.has_totals) return RUN_FINISHED;
  return locked ? RUN_UNDER_WAY : RUN_BROKEN_OFF;
}

// Blanks, line breaks, byte 1Ah and zero bytes at either end of a keys text.
// What today's lesson says of one question.
struct TodayQuestion {
  bool found = false;
  std::string_view keys;       // cut before "&", as the runner judges with it
  std::string_view keys_shown; // as written
  int keys_line = 0;
  std::string heading;
  RegradeQuestion params;
};

TodayQuestion today_question(const LessonFile& lf, const LessonIndex& index, int q) {
  TodayQuestion t;
  int i = lesson_find(index, q);
  if (i < 0) return t;
  size_t bracket = lesson_entry_pos(index.entries[i]);
  BranchParams bp;
  if (lesson_read_header(lf, bracket, &bp)) t.params.n = bp.value[PARAM_N];
  TextRange text, answer, keys;
  size_t answer_start;
  if (!lesson_question_text(lf, bracket, &text, &answer_start)) return t;
  t.heading = std::string(lesson_question_heading(lesson_piece(lf, text)));
  if (!lesson_model_answer(lf, answer_start, &answer, &keys)) return t;
  t.found = true;
  std::string_view k = lesson_piece(lf, keys);
  t.keys = lesson_cut_keys(k, &t.params.self_allowed);
  t.keys_shown = lesson_trim_keys(k);
  t.keys_line = lesson_keys_line(lf, keys);
  return t;
}

// Thirds of the runs asked a question, by the rest score: runs in order of
// rest score (ties by their order in the report); the first n/3 (rounded
// down) are the lower third, the last n/3 the upper one.
void assign_thirds(const std::vector<double>& rest, std::vector<int>* third) {
  size_t n = rest.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] < rest[b]; });
  size_t part = n / 3;
  third->assign(n, 1);
  for (size_t k = 0; k < n; ++k) (*third)[order[k]] = k < part ? 0 : (k >= n - part ? 2 : 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

namespace {

void log_record(ReportLogs* logs, const std::string& file, ResultsRecord& rec, bool locked) {
  if (!rec.has_topic) {
    ++logs->unnamed;
    return;
  }
  LessonLog* lesson = nullptr;
  for (LessonLog& l : logs->lessons)
    if (same_dos_name(l.name, rec.topic)) lesson = &l;
  if (!lesson) {
    logs->lessons.emplace_back();
    lesson = &logs->lessons.back();
    lesson->name = rec.topic;
  }
  RunLog run;
  run.file = file;
  run.state = run_state(rec, locked);
  run.surname = rec.surname;
  run.grade = rec.grade;
  run.right = rec.right;
  run.self_assessed = rec.self_assessed;
  run.wrong = rec.wrong;
  run.answers.reserve(rec.answers.size());
  for (ResultsAnswer& a : rec.answers) {
    auto& ids = lesson->ids[a.question];
    auto found = ids.find(a.text);
    int id;
    if (found != ids.end()) {
      id = found->second;
    } else {
      std::vector<std::string>& texts = lesson->texts[a.question];
      id = int(texts.size());
      ids.emplace(a.text, id);
      texts.push_back(std::move(a.text));
    }
    run.answers.emplace_back(a.question, id);
  }
  lesson->runs.push_back(std::move(run));
}

}  // namespace

void report_log_file(ReportLogs* logs, const std::string& file, std::string_view bytes, bool locked) {
  ResultsRecord rec;
  results_parse(bytes, &rec);
  log_record(logs, file, rec, locked);
}

void report_log_folder(ReportLogs* logs, std::vector<ReadFailure>* failures) {
  std::vector<std::string> names;
  if (int err = dos_list_into("*.STU", &names)) {
    failures->push_back(ReadFailure{".", err});
    return;
  }
  std::string bytes;
  for (const std::string& n : names) {
    if (int err = dos_read_whole(n, &bytes, RESULTS_CHUNK, RESULTS_BYTES_MAX)) {
      failures->push_back(ReadFailure{n, err});
      continue;
    }
    ResultsRecord rec;
    results_parse(bytes, &rec);
    // Only a file without totals can belong to a run under way.
    log_record(logs, n, rec, !rec.has_totals && dos_is_locked(n));
  }
}

// ---------------------------------------------------------------------------
// Grades today's keys give

Grade report_regrade(const std::vector<int>& questions, const std::vector<bool>& right,
                     const std::map<int, RegradeQuestion>& params, int self_assessed) {
  LessonCounters c;
  std::set<int> visited;  // targets of N branches taken
  int credits = self_assessed;
  for (size_t i = 0; i < questions.size(); ++i) {
    size_t last = i;
    while (last + 1 < questions.size() && questions[last + 1] == questions[i]) ++last;
    int q = questions[i];
    i = last;
    if (right[last]) {
      lesson_score_right(&c);
      continue;
    }
    auto p = params.find(q);
    RegradeQuestion rq = p != params.end() ? p->second : RegradeQuestion{};
    bool next_is_n = last + 1 < questions.size() && rq.n != 0 && questions[last + 1] == rq.n;
    if (next_is_n && !visited.count(rq.n)) {
      visited.insert(rq.n);
      continue;
    }
    if (!rq.self_allowed) {
      lesson_score_wrong(&c);
    } else if (credits > 0) {
      --credits;
      lesson_score_self_assessed(&c);
    }
  }
  return lesson_grade(c);
}

// ---------------------------------------------------------------------------
// One lesson

LessonReport report_lesson(const LessonLog& log, const std::string& lesson_file, const std::string* lesson_bytes,
                           int lesson_error) {
  LessonReport rep;
  rep.name = log.name;
  rep.lesson_error = lesson_error;
  LessonFile lf;
  LessonIndex index;
  index.count = 0;
  bool indexed = false;
  if (lesson_bytes) {
    rep.lesson_file = lesson_file;
    lf.bytes = *lesson_bytes;
    int last;
    indexed = lesson_build_index(lf, &index, &last) == LESSON_INDEX_OK;
  }

  // Questions answered anywhere, in today's lesson order, the others apart.
  std::vector<int> columns;
  std::map<int, TodayQuestion> today;
  for (int i = 0; indexed && i < index.count && index.entries[i].number != 0; ++i) {
    int q = index.entries[i].number % LESSON_VISITED;
    if (lesson_find(index, q) != i || !log.texts.count(q)) continue;
    TodayQuestion t = today_question(lf, index, q);
    if (!t.found) continue;  // a block without its end marks: no keys to judge with
    columns.push_back(q);
    today.emplace(q, std::move(t));
  }
  for (const auto& [q, texts] : log.texts)
    if (!today.count(q)) rep.gone.push_back(q);
  std::map<int, int> column_of;
  for (size_t c = 0; c < columns.size(); ++c) column_of[columns[c]] = int(c);

  // Today's verdict of every distinct answer of the questions that have keys.
  std::map<int, std::vector<KeysResult>> verdicts;
  CourseSettings settings;  // the course's KURS.INI, as the runner reads it
  course_settings_read(&settings);
  for (int q : columns) {
    const TodayQuestion& t = today[q];
    std::vector<KeysResult>& v = verdicts[q];
    for (const std::string& text : log.texts.at(q)) v.push_back(keys_evaluate(t.keys, text, settings.keys));
  }
  std::map<int, RegradeQuestion> params;
  for (const auto& [q, t] : today) params[q] = t.params;

  // The finished runs: the last answer of each question, the path, the
  // grade of today.
  std::vector<const RunLog*> finished;
  for (const RunLog& r : log.runs) {
    if (r.state == RUN_FINISHED) finished.push_back(&r);
    else if (r.state == RUN_UNDER_WAY) ++rep.under_way;
    else ++rep.broken_off;
  }
  rep.finished = int(finished.size());
  int k = int(columns.size());
  rep.matrix.runs = rep.finished;
  rep.matrix.questions = k;
  rep.matrix.cell.assign(size_t(rep.finished) * size_t(k), ITEM_NOT_ASKED);
  std::vector<int> last_answer(size_t(rep.finished) * size_t(k), -1);
  std::map<std::pair<int, int>, int> moves;
  std::vector<int> qs;
  std::vector<bool> right;
  for (size_t r = 0; r < finished.size(); ++r) {
    const RunLog& run = *finished[r];
    qs.clear();
    right.clear();
    int prev = REPORT_START;
    for (const auto& [q, id] : run.answers) {
      ++moves[{prev, q}];
      prev = q;
      auto col = column_of.find(q);
      bool ok = false;
      if (col != column_of.end()) {
        ok = verdicts[q][size_t(id)].verdict == KEYS_RIGHT;
        size_t cell = r * size_t(k) + size_t(col->second);
        rep.matrix.cell[cell] = ok ? 1 : 0;
        last_answer[cell] = id;
      }
      qs.push_back(q);
      right.push_back(ok);
    }
    ++moves[{prev, REPORT_END}];
    ReportRun out;
    out.file = run.file;
    out.surname = run.surname;
    out.grade = run.grade;
    out.points = 2 * run.right - run.self_assessed;
    out.today = report_regrade(qs, right, params, int(run.self_assessed));
    out.regraded = !same_dos_name(grade_word(out.today), run.grade);
    rep.regraded += out.regraded;
    rep.runs.push_back(std::move(out));
  }
  item_figures(rep.matrix, &rep.items, &rep.scale);
  std::vector<double> scores = item_scores(rep.matrix);
  for (int r = 0; r < rep.finished; ++r) rep.runs[size_t(r)].score = int(scores[size_t(r)]);
  for (int c = 0; c < k; ++c) {
    bool asked = false;
    for (int r = 0; r < rep.finished && !asked; ++r) asked = rep.matrix.at(r, c) != ITEM_NOT_ASKED;
    rep.max_score += asked;
  }
  for (const auto& [move, n] : moves) rep.transitions.push_back(ReportTransition{move.first, move.second, n});

  // The answers of each question with the thirds of the runs that gave them.
  for (int c = 0; c < k; ++c) {
    int q = columns[size_t(c)];
    const TodayQuestion& t = today[q];
    ReportQuestion rq;
    rq.number = q;
    rq.heading = t.heading;
    rq.keys = std::string(t.keys_shown);
    rq.keys_line = t.keys_line;
    const std::vector<std::string>& texts = log.texts.at(q);
    std::vector<ReportAnswer> answers(texts.size());
    std::vector<double> rest;
    std::vector<int> ids;
    for (int r = 0; r < rep.finished; ++r) {
      int v = rep.matrix.at(r, c);
      if (v == ITEM_NOT_ASKED) continue;
      rest.push_back(scores[size_t(r)] - v);
      ids.push_back(last_answer[size_t(r) * size_t(k) + size_t(c)]);
    }
    std::vector<int> third;
    assign_thirds(rest, &third);
    for (size_t i = 0; i < ids.size(); ++i) {
      ReportAnswer& a = answers[size_t(ids[i])];
      ++a.runs;
      ++a.thirds[third[i]];
    }
    for (size_t id = 0; id < texts.size(); ++id) {
      ReportAnswer& a = answers[id];
      a.text = texts[id];
      const KeysResult& v = verdicts[q][id];
      if (v.verdict == KEYS_FAULT) {
        a.verdict = VERDICT_FAULT;
        a.message = std::string(keys_fault_text(v.fault));
        while (!a.message.empty() && a.message.back() == ' ') a.message.pop_back();
      } else {
        a.verdict = v.verdict == KEYS_RIGHT ? VERDICT_RIGHT : VERDICT_WRONG;
      }
      if (a.runs >= ANSWER_FLAG_MIN_RUNS) {
        if (a.verdict == VERDICT_WRONG && 2 * a.thirds[2] > a.runs) a.flag = ANSWER_KEY_TOO_STRICT;
        if (a.verdict == VERDICT_RIGHT && 2 * a.thirds[0] > a.runs) a.flag = ANSWER_KEY_TOO_LENIENT;
      }
    }
    // Answers only earlier (not last) answers of a run: nothing to show.
    answers.erase(std::remove_if(answers.begin(), answers.end(), [](const ReportAnswer& a) { return a.runs == 0; }),
                  answers.end());
    std::sort(answers.begin(), answers.end(), [](const ReportAnswer& a, const ReportAnswer& b) {
      if (a.verdict != b.verdict) return a.verdict < b.verdict;
      if (a.runs != b.runs) return a.runs > b.runs;
      return a.text < b.text;
    });
    rq.answers = std::move(answers);
    rep.questions.push_back(std::move(rq));
  }
  return rep;
}
