// Gathering the lesson report: the results files read into logs per lesson,
// then each lesson's answers judged with today's keys into the run-by-
// question table, the answer groups with their thirds, the paths and the
// grades today's keys give.
#include "tutor-course/report_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <set>

#include "platform/base/dosfile.h"
#include "tutor-course/course_folder.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/course_settings.h"
#include "tutor/files/lesson_branch.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/results_read.h"

namespace {

// Results files are read whole, in pieces of RESULTS_CHUNK bytes; one over
// RESULTS_BYTES_MAX (a thousand times a long run) is refused (EFBIG), so a
// stray huge file cannot take the memory.
enum { RESULTS_CHUNK = 1 << 16, RESULTS_BYTES_MAX = 16 << 20 };

// The most of a question's own text that names it (about four screen lines).
enum { HEADING_BYTES = 320 };

RunState run_state(const ResultsRecord& rec, bool locked) {
  if (rec.has_totals) return RUN_FINISHED;
  return locked ? RUN_UNDER_WAY : RUN_BROKEN_OFF;
}

// A question named by its own text: its first lines that are neither blank
// nor pause lines, joined by blanks, while they fit in HEADING_BYTES.
std::string question_lines(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos), shown;
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || lesson_pause_line(line, &shown)) continue;
    if (!out.empty() && out.size() + 1 + line.size() > HEADING_BYTES) break;
    if (!out.empty()) out += ' ';
    out += line;
    if (out.size() >= HEADING_BYTES) break;
  }
  if (out.empty()) out = std::string(lesson_question_heading(text));
  return out;
}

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
  t.heading = question_lines(lesson_piece(lf, text));
  if (!lesson_model_answer(lf, answer_start, &answer, &keys)) return t;
  t.found = true;
  std::string_view k = lesson_piece(lf, keys);
  t.keys = lesson_cut_keys(k, &t.params.self_allowed);
  t.keys_shown = lesson_trim_keys(k);
  t.keys_line = lesson_keys_line(lf, keys);
  return t;
}

}  // namespace

void report_thirds(const std::vector<double>& ability, std::vector<int>* third) {
  size_t n = ability.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ability[a] < ability[b]; });
  third->assign(n, 1);
  for (size_t first = 0; first < n;) {
    size_t last = first;
    while (last + 1 < n && ability[order[last + 1]] == ability[order[first]]) ++last;
    // Twice the 1-based mid-rank of the tie from below, and from above.
    size_t below2 = first + last + 2, above2 = 2 * (n + 1) - below2;
    int t = 3 * below2 <= 2 * n ? 0 : 3 * above2 <= 2 * n ? 2 : 1;
    for (size_t k = first; k <= last; ++k) (*third)[order[k]] = t;
    first = last + 1;
  }
}

namespace {

// An ability rounded so that runs of the same answers through different
// sums of floating-point terms still tie.
double tie_round(double v) { return std::round(v * 1e9) / 1e9; }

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
    if (dos_same_name(l.name, rec.topic)) lesson = &l;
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
  CourseFolder folder = course_folder_gather();
  if (folder.results_err) {
    failures->push_back(ReadFailure{".", folder.results_err});
    return;
  }
  std::string bytes;
  for (const std::string& n : folder.results) {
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
    auto p = params.find(q);
    RegradeQuestion rq = p != params.end() ? p->second : RegradeQuestion{};
    KeysVerdict v = rq.faulty ? KEYS_FAULT : right[last] ? KEYS_RIGHT : KEYS_WRONG;
    // The recorded run shows whether its N branch was taken: the next
    // question is N. P does not matter here, the visit's repetitions are
    // behind its last answer.
    BranchParams bp{};
    bp.value[PARAM_N] = rq.n;
    bool next_is_n = last + 1 < questions.size() && questions[last + 1] == rq.n;
    if (v == KEYS_WRONG && next_is_n && lesson_wrong_turn(&bp, visited.count(rq.n) != 0) == WRONG_TO_N) {
      visited.insert(rq.n);
      continue;
    }
    bool credited = v == KEYS_WRONG && rq.self_allowed && credits > 0;
    if (credited) --credits;
    lesson_score_final(&c, v, rq.self_allowed, credited);
  }
  return lesson_grade(c);
}

// ---------------------------------------------------------------------------
// One lesson

AnswerFlag report_answer_flag(AnswerVerdict verdict, const Interval& difference) {
  if (!difference.has) return ANSWER_FLAG_NONE;
  if (verdict == VERDICT_WRONG && difference.low > 0) return ANSWER_KEY_TOO_STRICT;
  if (verdict == VERDICT_RIGHT && difference.high < 0) return ANSWER_KEY_TOO_LENIENT;
  return ANSWER_FLAG_NONE;
}

namespace {

// The order of the finished runs by what they hold (surname, grade,
// totals, then the answers in turn), so that no figure depends on the
// files' names or the order of listing.
bool run_before(const RunLog& a, const RunLog& b, const LessonLog& log) {
  if (a.surname != b.surname) return a.surname < b.surname;
  if (a.grade != b.grade) return a.grade < b.grade;
  if (a.right != b.right) return a.right < b.right;
  if (a.self_assessed != b.self_assessed) return a.self_assessed < b.self_assessed;
  if (a.wrong != b.wrong) return a.wrong < b.wrong;
  for (size_t i = 0; i < a.answers.size() && i < b.answers.size(); ++i) {
    auto [qa, ida] = a.answers[i];
    auto [qb, idb] = b.answers[i];
    if (qa != qb) return qa < qb;
    if (ida != idb) return log.texts.at(qa)[size_t(ida)] < log.texts.at(qb)[size_t(idb)];
  }
  return a.answers.size() < b.answers.size();
}

// The answers of a regraded run whose verdict, turned the other way, gives
// back the recorded grade: what today's keys judge otherwise.
std::vector<std::pair<int, std::string>> regrade_causes(const std::vector<int>& qs, std::vector<bool> right,
                                                        const RunLog& run, const LessonLog& log,
                                                        const std::map<int, RegradeQuestion>& params, int self,
                                                        const std::string& recorded) {
  std::vector<std::pair<int, std::string>> out;
  for (size_t i = 0; i < qs.size(); ++i) {
    if (i + 1 < qs.size() && qs[i + 1] == qs[i]) continue;  // an earlier try of a visit counts for nothing
    right[i] = !right[i];
    if (dos_same_name(grade_word(report_regrade(qs, right, params, self)), recorded))
      out.emplace_back(qs[i], log.texts.at(qs[i])[size_t(run.answers[i].second)]);
    right[i] = !right[i];
  }
  return out;
}

}  // namespace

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
  rep.judged = !columns.empty();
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
  for (auto& [q, v] : verdicts)
    params[q].faulty = !v.empty() && std::all_of(v.begin(), v.end(), [](const KeysResult& r) { return r.verdict == KEYS_FAULT; });

  // The finished runs in the order of what they hold; where the others
  // broke off.
  std::vector<const RunLog*> finished;
  std::map<int, int> broken_at;
  for (const RunLog& r : log.runs) {
    if (r.state == RUN_FINISHED) {
      finished.push_back(&r);
    } else if (r.state == RUN_UNDER_WAY) {
      ++rep.under_way;
    } else {
      ++rep.broken_off;
      if (r.answers.empty()) ++rep.broken_before_first;
      else ++broken_at[r.answers.back().first];
    }
  }
  for (const auto& [q, n] : broken_at) rep.broken_at.emplace_back(q, n);
  {
    std::stable_sort(finished.begin(), finished.end(),
                     [&log](const RunLog* a, const RunLog* b) { return run_before(*a, *b, log); });
  }
  rep.finished = int(finished.size());
  int k = int(columns.size());
  rep.matrix.runs = rep.finished;
  rep.matrix.questions = k;
  rep.matrix.cell.assign(size_t(rep.finished) * size_t(k), ITEM_NOT_ASKED);
  // Every try of every finished run: (run, column, answer id, first try).
  struct Try {
    int run, column, id;
    bool first;
  };
  std::vector<Try> tries;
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
      bool first = prev != q;
      prev = q;
      auto col = column_of.find(q);
      bool ok = false;
      if (col != column_of.end()) {
        ok = verdicts[q][size_t(id)].verdict == KEYS_RIGHT;
        rep.matrix.cell[r * size_t(k) + size_t(col->second)] = ok ? 1 : 0;
        tries.push_back(Try{int(r), col->second, id, first});
      }
      qs.push_back(q);
      right.push_back(ok);
    }
    ++moves[{prev, REPORT_END}];
    ReportRun out;
    out.file = run.file;
    out.surname = run.surname;
    out.grade = run.grade;
    out.points = lesson_points_of(run.right, run.self_assessed);
    if (rep.judged) {
      out.today = report_regrade(qs, right, params, int(run.self_assessed));
      out.regraded = !dos_same_name(grade_word(out.today), run.grade);
      if (out.regraded) out.changed_by = regrade_causes(qs, right, run, log, params, int(run.self_assessed), run.grade);
    }
    rep.regraded += out.regraded;
    rep.runs.push_back(std::move(out));
  }
  item_figures(rep.matrix, &rep.items, &rep.scale);
  rep.same_questions = k > 0 && rep.scale.common == k;
  if (rep.judged) rep.fit = item_response_fit(rep.matrix);
  std::vector<double> scores = item_scores(rep.matrix);
  for (int r = 0; r < rep.finished; ++r) {
    rep.runs[size_t(r)].score = int(scores[size_t(r)]);
    if (rep.fit.fitted) rep.runs[size_t(r)].ability = rep.fit.ability[size_t(r)];
  }
  for (int c = 0; c < k; ++c) {
    bool asked = false;
    for (int r = 0; r < rep.finished && !asked; ++r) asked = rep.matrix.at(r, c) != ITEM_NOT_ASKED;
    rep.max_score += asked;
  }
  for (const auto& [move, n] : moves) rep.transitions.push_back(ReportTransition{move.first, move.second, n});

  // The answers of each question: every try, the thirds and the mean
  // ability of the runs that gave them.
  std::vector<std::vector<const Try*>> tries_of(static_cast<size_t>(k));
  for (const Try& t : tries) tries_of[size_t(t.column)].push_back(&t);
  for (int c = 0; c < k; ++c) {
    int q = columns[size_t(c)];
    const TodayQuestion& t = today[q];
    ReportQuestion rq;
    rq.number = q;
    rq.heading = t.heading;
    rq.keys = std::string(t.keys_shown);
    rq.keys_line = t.keys_line;
    const std::vector<std::string>& given = log.texts.at(q);
    std::vector<ReportAnswer> answers(given.size());
    // The runs asked it and their ability from the other questions.
    std::vector<int> asked;
    std::vector<double> ability;
    for (int r = 0; r < rep.finished; ++r) {
      if (rep.matrix.at(r, c) == ITEM_NOT_ASKED) continue;
      asked.push_back(r);
      ability.push_back(rep.fit.fitted ? tie_round(rep.fit.rest_ability[size_t(r) * size_t(k) + size_t(c)]) : 0.0);
    }
    std::vector<int> third;
    report_thirds(ability, &third);
    std::vector<size_t> place(size_t(rep.finished), 0);  // run -> index in `asked`
    double verdict_sum[2] = {0, 0};  // abilities of the runs asked it, by their counted verdict (wrong, right)
    int verdict_runs[2] = {0, 0};
    for (size_t i = 0; i < asked.size(); ++i) {
      place[size_t(asked[i])] = i;
      int right_kind = rep.matrix.at(asked[i], c) == 1;
      verdict_sum[right_kind] += ability[i];
      ++verdict_runs[right_kind];
    }
    Summary all = stats_summary(ability);
    rq.mean_ability = all.mean;
    bool flags_hold = rep.fit.fitted && all.has_sd && all.sd > 0 && int(asked.size()) >= STATS_MIN_RUNS;
    // The runs that gave each answer: the tries come run by run, so a run
    // already counted is the last one listed.
    std::vector<std::vector<int>> runs_of(given.size());
    for (const Try* tr : tries_of[size_t(c)]) {
      ReportAnswer& a = answers[size_t(tr->id)];
      ++(tr->first ? a.first : a.later);
      std::vector<int>& runs = runs_of[size_t(tr->id)];
      if (runs.empty() || runs.back() != tr->run) runs.push_back(tr->run);
    }
    for (size_t id = 0; id < given.size(); ++id) {
      ReportAnswer& a = answers[id];
      a.text = given[id];
      const KeysResult& v = verdicts[q][id];
      if (v.verdict == KEYS_FAULT) {
        a.verdict = VERDICT_FAULT;
        a.message = std::string(keys_fault_text(v.fault));
        while (!a.message.empty() && a.message.back() == ' ') a.message.pop_back();
      } else {
        a.verdict = v.verdict == KEYS_RIGHT ? VERDICT_RIGHT : VERDICT_WRONG;
      }
      a.runs = int(runs_of[id].size());
      // The givers against the midpoint between the runs judged right and
      // those judged wrong (the givers themselves left out of both): which
      // of the two they are like.
      double mine = 0, sum[2] = {verdict_sum[0], verdict_sum[1]};
      int n[2] = {verdict_runs[0], verdict_runs[1]};
      for (int r : runs_of[id]) {
        size_t i = place[size_t(r)];
        ++a.thirds[third[i]];
        mine += ability[i];
        int kind = rep.matrix.at(r, c) == 1;
        sum[kind] -= ability[i];
        --n[kind];
      }
      if (a.runs > 0 && n[0] > 0 && n[1] > 0 && rep.fit.fitted && all.has_sd && a.verdict != VERDICT_FAULT) {
        double mid = (sum[0] / n[0] + sum[1] / n[1]) / 2;
        double d = mine / a.runs - mid;
        double half = ANSWER_FLAG_Z * all.sd * std::sqrt(1.0 / a.runs + (1.0 / n[0] + 1.0 / n[1]) / 4);
        a.ability = Interval{true, d - half, d + half};
      }
      if (flags_hold) a.flag = report_answer_flag(a.verdict, a.ability);
    }
    // Answers given only in runs that did not finish: nothing to show.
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
