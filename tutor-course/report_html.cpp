// Writing the lesson report: the page head with its style sheets, one
// section per lesson (the whole lesson, the questions, their answers, the
// paths) and, once at the end, how every figure is computed.
#include "tutor-course/report_html.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

#include "tutor-course/course_findings.h"
#include "tutor-course/report_svg.h"
#include "tutor/files/lesson_counters.h"

namespace {

// Rows of runs graded otherwise, characters of a question's heading, and
// answers given in one run only shown per question (the rest summed up).
enum { REGRADED_SHOWN = 50, HEADING_MAX = 90, SINGLE_ANSWERS_SHOWN = 20 };

// The class names are those the functions below write, and the svg rules serve the drawings. The
// .answers rules go by column place: everything after the first column is aligned right, except
// the third (verdict) and the seventh (flag). A column added to that table shifts them. The
// pre-wrap rule on code is what makes the line breaks from keys_html visible.
const char STYLE[] =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:14px;color:#111;margin:24px;max-width:1000px}"
    "h1{font-size:22px}h2{font-size:19px;border-bottom:2px solid #345;padding-bottom:3px;margin-top:36px}"
    "h3{font-size:16px;margin-top:24px}h4{font-size:14px;margin:18px 0 4px}"
    "table{border-collapse:collapse;margin:6px 0}th,td{border:1px solid #bbb;padding:2px 6px;vertical-align:top}"
    "th{background:#eef1f4;text-align:left}td.n{text-align:right;white-space:nowrap}"
    "td.a{font-family:'DejaVu Sans Mono',monospace;white-space:pre-wrap}"
    "code{font-family:'DejaVu Sans Mono',monospace;white-space:pre-wrap;background:#f4f4f4}"
    "figure{display:inline-block;margin:6px 16px 6px 0;vertical-align:top}figcaption{font-size:12px;color:#444}"
    ".flag{color:#a30}.few{color:#666}.right{color:#060}.wrong{color:#a00}.note{color:#444;font-size:13px}"
    "svg text{font-size:11px;fill:#111}svg .count{fill:#333}svg .plabel{font-weight:bold}"
    "svg .bar{fill:#5b7fa6}svg .axis,svg .zero{stroke:#777;stroke-width:1}svg .frame{fill:none;stroke:#777}"
    "svg .band{fill:#f6e3dc}svg .point{fill:#1f4e79}svg .box{fill:#eef1f4;stroke:#345}"
    "svg .edge{fill:none;stroke:#5b7fa6}svg .head{fill:#5b7fa6}"
    ".answers td+td{text-align:right}.answers td:nth-child(3),.answers td:nth-child(7){text-align:left}"
    ".answers td.r{color:#060}.answers td.w{color:#a00}.answers td.f{color:#a30}"
    "nav ul{columns:3}"
    "@page{size:A4;margin:14mm}"
    "@media print{body{margin:0;max-width:none;font-size:11px}nav{display:none}"
    "section.lesson+section.lesson,section.methods{break-before:page}"
    "figure,tr,.question-head,.keys{break-inside:avoid}thead{display:table-header-group}"
    "h2,h3,h4{break-after:avoid}}";

// Converts without escaping, for the CSV and for text that is still to be cut or joined; such text
// needs html_escape before it enters the page.
std::string u8(const std::string& cp866) { return msg_text(cp866); }
// Converts first and escapes second. It is for CP866 text only: strings that are already UTF-8,
// such as the lesson file's name, go straight to html_escape.
std::string esc(const std::string& cp866) { return html_escape(msg_text(cp866)); }

// A keys text's lines as lines of the page (its line breaks carry no
// meaning, but the teacher wrote them).
std::string keys_html(const std::string& cp866) {
  std::string out;
  size_t pos = 0;
  // With "<=" a text that ends in a line break still yields its empty last line. "A\r\nB" has size
  // 4: the first pass takes 0 to 1 and sets pos to 3, the second takes 3 to 4 and sets pos to 6,
  // which ends the loop. An empty text makes one pass and gives an empty string.
  while (pos <= cp866.size()) {
    size_t end = cp866.find("\r\n", pos);
    if (end == std::string::npos) end = cp866.size();
    // pos is 0 only on the first pass, so the breaks stand between lines and not before the first.
    if (pos) out += "\n";
    out += esc(cp866.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

std::string whole(double v) {
  char buf[32];
  // The cast cuts toward zero, so half is added away from zero first: 2.5 gives 3 and -2.5 gives
  // -3. The value must fit a long long. 32 bytes hold any 64-bit number, so the error code of
  // to_chars is not looked at.
  auto r = std::to_chars(buf, buf + sizeof buf, (long long)(v < 0 ? v - 0.5 : v + 0.5));
  return std::string(buf, r.ptr);
}

// Bounds that could not be computed show as a dash, which keeps them apart from bounds that are
// really zero.
std::string interval(const Interval& i, int decimals) {
  if (!i.has) return "—";
  return ru_number(i.low, decimals) + " … " + ru_number(i.high, decimals);
}

// Lessons are named in CP866 and may share every Latin letter and digit,
// so the anchors go by place.
std::string anchor_of(size_t i) { return "lesson-" + std::to_string(i + 1); }

// Writes the cell's content as it stands, so the caller escapes it; the flags cell relies on this
// to pass its own markup.
void td(std::string* out, const std::string& html, const char* cls = nullptr) {
  *out += cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
  *out += html;
  *out += "</td>";
}

// Indexed by the Grade value, so the order must follow that enum, with one label for each of its
// GRADE_COUNT grades. They serve as bar labels only; recorded grades are recognised by grade_word.
const char* const GRADE_LABELS[] = {"отлично", "хорошо", "удовлетворительно", "плохо"};

// ---------------------------------------------------------------------------
// The whole lesson

void lesson_summary(std::string* out, const LessonReport& l) {
  const ScaleFigures& s = l.scale;
  *out += "<h3>Занятие в целом</h3>";
  *out += "<table><thead><tr><th>Показатель<th>Значение</thead><tbody>";
  // Neither argument is escaped, because the alpha row passes a span. Text from a results file
  // would need esc first.
  auto row = [&](const std::string& k, const std::string& v) { *out += "<tr><td>" + k + "</td><td>" + v + "</td></tr>"; };
  row("Завершённых прогонов", std::to_string(l.finished));
  // The mean, median and extremes exist only when there is a finished run. The deviation has a
  // condition of its own, has_sd, and can be missing while the others are shown.
  row("Балл: вопросов, которые сегодняшние ключи засчитывают (из " + std::to_string(l.max_score) + " заданных)",
      s.score.n ? "среднее " + ru_number(s.score.mean, 2) + ", медиана " + ru_number(s.score.median, 1) +
                      ", ст. отклонение " + (s.score.has_sd ? ru_number(s.score.sd, 2) : std::string("—")) +
                      ", наименьший " + whole(s.score.min) + ", наибольший " + whole(s.score.max)
                : std::string("—"));
  // These are the points as recorded in the results files, so unlike the score in the row above
  // they do not change when the keys are edited.
  std::vector<double> points;
  for (const ReportRun& r : l.runs) points.push_back(r.points);
  Summary p = stats_summary(points);
  row("Записанные очки (2 за верный ответ, 1 по самооценке)",
      p.n ? "среднее " + ru_number(p.mean, 2) + ", медиана " + ru_number(p.median, 1) + ", наименьшие " +
                whole(p.min) + ", наибольшие " + whole(p.max)
          : std::string("—"));
  std::string alpha;
  // Both conditions are needed: there may be enough runs and common questions while alpha still
  // cannot be computed. The message then gives the two minimums beside the counts found here.
  if (!s.enough || !s.has_alpha) {
    alpha = "<span class=\"few\">слишком мало данных</span> (нужно не меньше " + std::to_string(STATS_MIN_RUNS) +
            " прогонов и " + std::to_string(STATS_MIN_COMMON) + " вопросов, заданных в каждом прогоне; здесь " +
            std::to_string(l.finished) + " и " + std::to_string(s.common) + ")";
  } else {
    // The interval and the measurement error can each be missing although alpha is there, so each
    // has its own fallback.
    alpha = "α Кронбаха " + ru_number(s.alpha, 2) + " (95 % по Фелдту: " + interval(s.alpha_ci, 2) + ") по " +
            std::to_string(s.common) + " вопросам, заданным в каждом прогоне; ошибка измерения " +
            (s.has_sem ? ru_number(s.sem, 2) + " балла" : std::string("не определена (α < 0)"));
  }
  row("Согласованность", alpha);
  row("Сегодняшние ключи оценили бы иначе, чем записано",
      std::to_string(l.regraded) + " из " + std::to_string(l.finished) + " прогонов");
  *out += "</tbody></table>";

  std::vector<SvgBar> score_bars;
  // One slot for each score from 0 to max_score, so 5 questions give 6 bars and scores nobody
  // reached stay visible as empty ones. The extra slot also keeps the vector from being empty when
  // no question was asked. A score outside the range is left out of the chart.
  std::vector<int> by_score(size_t(l.max_score) + 1, 0);
  for (const ReportRun& r : l.runs)
    if (r.score >= 0 && r.score <= l.max_score) ++by_score[size_t(r.score)];
  for (size_t i = 0; i < by_score.size(); ++i) score_bars.push_back(SvgBar{std::to_string(i), by_score[i]});
  *out += "<figure class=\"hist-scores\">" + svg_bars(score_bars, 24, "Распределение баллов") +
          "<figcaption>Распределение баллов: сколько прогонов набрали каждый балл</figcaption></figure>";

  // The slot after the last grade collects recorded grades that match no grade word.
  int by_grade[GRADE_COUNT + 1] = {};
  for (const ReportRun& r : l.runs) {
    // Starts at that extra slot and moves only on a match. The comparison is the one report_lesson
    // uses to set `regraded`, so the chart and the list below treat a recorded grade alike.
    int g = GRADE_COUNT;
    for (int k = 0; k < GRADE_COUNT; ++k)
      if (same_dos_name(r.grade, grade_word(Grade(k)))) g = k;
    ++by_grade[g];
  }
  std::vector<SvgBar> grade_bars;
  for (int k = 0; k < GRADE_COUNT; ++k) grade_bars.push_back(SvgBar{GRADE_LABELS[k], by_grade[k]});
  // The bar for other grades appears only when it has something to count; the regular grades keep
  // their bars even at zero.
  if (by_grade[GRADE_COUNT]) grade_bars.push_back(SvgBar{"другая", by_grade[GRADE_COUNT]});
  *out += "<figure class=\"hist-grades\">" + svg_bars(grade_bars, 116, "Записанные оценки") +
          "<figcaption>Записанные оценки: сколько прогонов получили каждую</figcaption></figure>";

  if (l.regraded > 0) {
    *out += "<h4>Прогоны, которые сегодняшние ключи оценили бы иначе</h4>";
    *out += "<table><thead><tr><th>Файл<th>Фамилия<th>Записано<th>Сегодня<th>Балл</thead><tbody>";
    int shown = 0;
    for (const ReportRun& r : l.runs) {
      if (!r.regraded) continue;
      // Counts only regraded runs, because the others are skipped above. With 53 of them the loop
      // ends at the 51st, and the note after the table reports the remaining 3.
      if (++shown > REGRADED_SHOWN) break;
      *out += "<tr>";
      // The file name is escaped without conversion, whereas the surname and the grades are CP866
      // and go through esc.
      td(out, html_escape(r.file));
      td(out, esc(r.surname));
      td(out, r.grade.empty() ? "—" : esc(r.grade));
      td(out, esc(grade_word(r.today)));
      td(out, std::to_string(r.score), "n");
      *out += "</tr>";
    }
    *out += "</tbody></table>";
    if (l.regraded > REGRADED_SHOWN)
      *out += "<p class=\"note\">и ещё " + std::to_string(l.regraded - REGRADED_SHOWN) + " прогонов.</p>";
  }
}

// ---------------------------------------------------------------------------
// The questions

void lesson_questions(std::string* out, const LessonReport& l) {
  *out += "<h3>Вопросы</h3>";
  std::vector<SvgPoint> points;
  std::vector<int> flat;
  for (size_t c = 0; c < l.questions.size(); ++c) {
    // l.items and l.questions follow the same column order, that of the matrix, so one index
    // serves both here and in the table below.
    const ItemFigures& f = l.items[c];
    // A question needs a defined r to have a place on the chart; those asked without one are
    // listed in the caption. A question answered only in unfinished runs has n = 0 and appears in
    // neither, though it keeps its row in the table.
    if (f.has_r) points.push_back(SvgPoint{std::to_string(l.questions[c].number), f.facility, f.r});
    else if (f.n > 0) flat.push_back(l.questions[c].number);
  }
  *out += "<figure class=\"scatter\">" + svg_scatter(points, "Лёгкость и различение вопросов") +
          "<figcaption>Лёгкость и различение: точка — вопрос (его номер). Закрашены полосы отметок: лёгкость "
          "ниже 0,2 и выше 0,9, различение ниже 0,2.";
  if (!flat.empty()) {
    *out += " Без точки (различение не определено):";
    for (int q : flat) *out += " " + std::to_string(q);
    *out += ".";
  }
  *out += "</figcaption></figure>";
  *out += "<table class=\"items\"><thead><tr><th>Вопрос<th>n<th>Верных<th>Лёгкость<th>95 % (Уилсон)"
          "<th>Различение r<th>95 % (Фишер z)<th>Отметки</thead><tbody>";
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ItemFigures& f = l.items[c];
    *out += "<tr>";
    td(out, std::to_string(l.questions[c].number), "n");
    td(out, std::to_string(f.n), "n");
    td(out, std::to_string(f.right), "n");
    td(out, ru_number(f.facility, 2), "n");
    td(out, interval(f.facility_ci, 2), "n");
    td(out, f.has_r ? ru_number(f.r, 2) : "—", "n");
    td(out, f.has_r ? interval(f.r_ci, 2) : "—", "n");
    std::string flags;
    // The same flags go into the CSV. They are plain text, so each is escaped here and set on its
    // own line.
    for (const std::string& t : report_question_flags(f, l.questions[c]))
      flags += (flags.empty() ? "" : "<br>") + std::string("<span class=\"flag\">") + html_escape(t) + "</span>";
    td(out, flags);
    *out += "</tr>";
  }
  *out += "</tbody></table>";
  // When the lesson file could not be read or indexed, every question answered lands in this list,
  // since none has keys to be judged with.
  if (!l.gone.empty()) {
    *out += "<p class=\"note\">Ответы на вопросы, которых в сегодняшнем файле занятия нет (или у них нет знаков конца "
            "$ и #), в расчёт не вошли:";
    for (int q : l.gone) *out += " " + std::to_string(q);
    *out += ".</p>";
  }
}

// ---------------------------------------------------------------------------
// The answers

void lesson_answers(std::string* out, const LessonReport& l) {
  *out += "<h3>Ответы</h3><p class=\"note\">Последний ответ каждого прогона на вопрос; одинаковые ответы (буква в "
          "букву) вместе. Трети — по баллу прогона без этого вопроса.</p>";
  for (const ReportQuestion& q : l.questions) {
    std::string heading = u8(q.heading);
    // The size is in bytes of UTF-8, not letters: a Cyrillic letter takes two, so a Russian
    // heading is cut after about 45 letters.
    if (heading.size() > HEADING_MAX) {
      // heading[cut] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut
      // moves back, so no letter is split: for a letter in bytes 89 and 90 the cut goes from 90 to
      // 89 and the whole letter falls away.
      size_t cut = HEADING_MAX;
      while (cut > 0 && (static_cast<unsigned char>(heading[cut]) & 0xC0) == 0x80) --cut;
      heading = heading.substr(0, cut) + "…";
    }
    *out += "<div class=\"question-head\"><h4>Вопрос " + std::to_string(q.number) + ". " + html_escape(heading) +
            "</h4><p class=\"keys\">Ключи, " + html_escape(l.lesson_file) + ":" + std::to_string(q.keys_line) +
            ": <code>" + keys_html(q.keys) + "</code></p></div>";
    *out += "<table class=\"answers\"><thead><tr><th>Ответ<th>Прогонов<th>Сегодня<th>Нижняя треть"
            "<th>Средняя<th>Верхняя<th>Отметка</thead><tbody>";
    // Rows kept short (closing tags that HTML leaves optional left out): a
    // class answers hundreds of ways.
    int singles = 0, rest[3] = {0, 0, 0}, rest_count = 0;
    for (const ReportAnswer& a : q.answers) {
      // The counter moves only for unflagged answers given by a single run, so common and flagged
      // answers are always shown. With 25 single answers, 20 get rows and 5 go into the closing
      // line. The answers arrive sorted by verdict before frequency, so that order decides which
      // singles keep their rows.
      if (a.runs == 1 && a.flag == ANSWER_FLAG_NONE && ++singles > SINGLE_ANSWERS_SHOWN) {
        ++rest_count;
        // Slots are right, wrong and everything else, in the order in which the closing line reads
        // them.
        ++rest[a.verdict == VERDICT_RIGHT ? 0 : a.verdict == VERDICT_WRONG ? 1 : 2];
        continue;
      }
      *out += "<tr><td class=\"a\">";
      *out += a.text.empty() ? "<span class=\"few\">(пустой ответ)</span>" : esc(a.text);
      *out += "<td>" + std::to_string(a.runs);
      switch (a.verdict) {
        case VERDICT_RIGHT: *out += "<td class=\"r\">верно"; break;
        case VERDICT_WRONG: *out += "<td class=\"w\">неверно"; break;
        case VERDICT_FAULT: *out += "<td class=\"f\">ошибка ключей: " + esc(a.message); break;
        // The initial value of ReportAnswer. report_lesson gives each answer it keeps one of the
        // three verdicts above, so its reports do not reach this case.
        case VERDICT_NO_QUESTION: *out += "<td>—"; break;
      }
      // The three numbers add up to the run count two cells earlier: report_lesson adds each run
      // to exactly one third.
      for (int t = 0; t < 3; ++t) *out += "<td>" + std::to_string(a.thirds[t]);
      *out += a.flag == ANSWER_KEY_TOO_STRICT    ? "<td class=\"f\">ключ, возможно, слишком строгий"
              : a.flag == ANSWER_KEY_TOO_LENIENT ? "<td class=\"f\">ключ, возможно, слишком мягкий"
                                                  : "<td>";
      *out += "\n";
    }
    // The part about faulty keys is added only when there are such answers; the counts of right
    // and wrong ones stand even at zero.
    if (rest_count > 0)
      *out += "<tr><td class=\"few\" colspan=\"7\">и ещё " + std::to_string(rest_count) +
              " разных ответов, каждый из одного прогона: верных " + std::to_string(rest[0]) + ", неверных " +
              std::to_string(rest[1]) + (rest[2] ? ", с ошибкой ключей " + std::to_string(rest[2]) : "") + "\n";
    *out += "</tbody></table>";
  }
}

// ---------------------------------------------------------------------------
// The paths

void lesson_paths(std::string* out, const LessonReport& l) {
  *out += "<h3>Пути</h3>";
  // The nodes stand in today's lesson order, with the questions no longer in the lesson after
  // them. That order gives the arrows their meaning, because an edge to a higher node index is a
  // step forward.
  std::vector<int> order;
  for (const ReportQuestion& q : l.questions) order.push_back(q.number);
  for (int q : l.gone) order.push_back(q);
  std::vector<std::string> nodes{"начало"};
  // Each question in a transition needs an entry here, since looking up a missing number with []
  // would create it with 0, the start node. The two lists cover them: report_lesson puts every
  // answered question either in `questions` or in `gone`.
  std::map<int, int> node_of{{REPORT_START, 0}};
  for (int q : order) {
    node_of[q] = int(nodes.size());
    nodes.push_back("вопрос " + std::to_string(q));
  }
  // The end node takes the index after the last question; its key, REPORT_END, is only a marker
  // and plays no part in the order.
  node_of[REPORT_END] = int(nodes.size());
  nodes.push_back("конец");
  std::vector<SvgEdge> edges;
  for (const ReportTransition& t : l.transitions) edges.push_back(SvgEdge{node_of[t.from], node_of[t.to], t.runs});
  // Transitions come sorted by question number, where REPORT_END (-1) precedes every question.
  // Sorting by node index restores the lesson's order: if question 20 stands before question 10,
  // its edges come first, and the step to the end is the last of each group.
  std::sort(edges.begin(), edges.end(), [](const SvgEdge& a, const SvgEdge& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  *out += "<figure class=\"flow\">" + svg_flow(nodes, edges, "Переходы между вопросами") +
          "<figcaption>Переходы между вопросами завершённых прогонов, в порядке ответов в файлах: стрелка вниз справа — "
          "вперёд, слева — назад, петля — тот же вопрос ещё раз; число — сколько раз прошли.</figcaption></figure>";
  *out += "<table class=\"paths\"><thead><tr><th>Откуда<th>Куда<th>Сколько раз</thead><tbody>";
  // Repeats the edges of the drawing as text, in the same order and with the same counts.
  for (const SvgEdge& e : edges)
    *out += "<tr><td>" + html_escape(nodes[size_t(e.from)]) + "</td><td>" + html_escape(nodes[size_t(e.to)]) +
            "</td><td class=\"n\">" + std::to_string(e.count) + "</td></tr>";
  *out += "</tbody></table>";
}

// Ready-made HTML, so "&" and ">" in the text are written as entities. The limits appear as plain
// words and digits: a change to the thresholds in report_question_flags, to ANSWER_FLAG_MIN_RUNS,
// to the STATS_ minimums or to the rules of report_regrade and assign_thirds has to be carried
// over here by hand.
const char METHODS[] =
    "<section class=\"methods\"><h2>Как считаются числа</h2><ul>"
    "<li>Файл результатов не хранит оценку каждого ответа, поэтому каждый записанный ответ оценивается заново "
    "сегодняшними ключами занятия, так же, как их проверяет tutor. Вопрос, заданный в прогоне несколько раз, "
    "учитывается один раз, по последнему ответу.</li>"
    "<li>В расчёт входят только завершённые прогоны (в файле есть итоговые строки); идущие сейчас и прерванные "
    "считаются отдельно.</li>"
    "<li><b>Балл</b> прогона — сколько его вопросов сегодняшние ключи засчитывают верными.</li>"
    "<li><b>Лёгкость</b> вопроса — доля верных среди n прогонов, в которых он был задан; 95 % интервал — "
    "интервал Уилсона.</li>"
    "<li><b>Различение</b> — корреляция Пирсона между ответом на вопрос (верно 1, неверно 0) и баллом прогона "
    "без этого вопроса; 95 % интервал — через z-преобразование Фишера (нужно n &gt; 3). Если все ответили "
    "одинаково или остальной балл у всех одинаков, различение не определено.</li>"
    "<li><b>Отметки</b>: «слишком лёгкий» — лёгкость выше 0,9; «слишком трудный» — ниже 0,2; «слабое "
    "различение» — r ниже 0,2; «отрицательное различение» — r ниже 0. При n &lt; 20 вместо отметок — "
    "«мало данных».</li>"
    "<li><b>α Кронбаха</b> — по вопросам, заданным в каждом завершённом прогоне: k/(k−1)·(1 − Σ дисперсий "
    "вопросов / дисперсия их суммы); 95 % интервал по Фелдту: 1 − (1 − α)·F, где F — квантили 0,975 и 0,025 "
    "распределения Фишера с (N−1) и (N−1)(k−1) степенями свободы. Ошибка измерения — ст. отклонение суммы "
    "этих вопросов · √(1 − α). Меньше 20 прогонов или меньше 3 общих вопросов — «слишком мало данных».</li>"
    "<li><b>Трети</b>: прогоны, в которых задан вопрос, упорядочены по баллу без этого вопроса; нижняя треть — "
    "первые ⌊n/3⌋, верхняя — последние ⌊n/3⌋, остальные — средняя. «Ключ, возможно, слишком строгий»: ответ, "
    "оценённый неверным, который дали не меньше 3 прогонов, больше половины из них — верхняя треть; «слишком "
    "мягкий»: ответ, оценённый верным, больше половины давших его — нижняя треть.</li>"
    "<li><b>Оценка сегодняшними ключами</b>: каждый заход на вопрос (ответы на него подряд) засчитывается по "
    "последнему ответу, как считает tutor: верный — 2 очка и засчитанный ответ; неверный — засчитанный ответ, "
    "если ключи запрещают самооценку (знак &amp;), и ничего, если после него занятие ушло по ветви N; записанные "
    "зачёты по самооценке (1 очко каждый) отдаются первым неверным заходам, где самооценка разрешена. Оценка — "
    "по доле очков, как в tutor.</li>"
    "<li><b>Пути</b> — переходы от каждого ответа к следующему в порядке записи в файле.</li>"
    "</ul></section>";

}  // namespace

// Returns plain UTF-8 without markup, because the page and the CSV both use it; each caller
// escapes and joins the flags in its own way.
std::vector<std::string> report_question_flags(const ItemFigures& f, const ReportQuestion& q) {
  std::vector<std::string> flags;
  // Stands before the check on n because a fault in the keys matters however few runs there are.
  // Only the first faulty answer's message is given, so one broken key answered in many ways does
  // not fill the cell.
  for (const ReportAnswer& a : q.answers)
    if (a.verdict == VERDICT_FAULT) {
      flags.push_back("ключи с ошибкой: " + u8(a.message));
      break;
    }
  // With too few runs this replaces all the flags on facility and discrimination; a keys fault
  // found above stays in the list.
  if (f.n < STATS_MIN_RUNS) {
    flags.push_back("мало данных (n < " + std::to_string(STATS_MIN_RUNS) + ")");
    return flags;
  }
  // Both limits are strict: of 40 runs, 36 right (0.9) is not flagged and 37 right (0.925) is. At
  // the other end 8 right (0.2) passes and 7 (0.175) is flagged.
  if (f.facility > 0.9) flags.push_back("слишком лёгкий (лёгкость > 0,9)");
  if (f.facility < 0.2) flags.push_back("слишком трудный (лёгкость < 0,2)");
  // One chain, so at most one remark on discrimination: r = -0.1 is reported as negative and not
  // as weak too. has_r is tested first because r means nothing without it.
  if (!f.has_r) flags.push_back("различение не определено: нет разброса ответов");
  else if (f.r < 0) flags.push_back("отрицательное различение (r < 0)");
  else if (f.r < 0.2) flags.push_back("слабое различение (r < 0,2)");
  return flags;
}

// Builds the whole page in memory, so that course_report can hand it to dos_replace in one piece.
std::string report_html(const ReportPage& page) {
  std::string out;
  out.reserve(64 << 10);
  std::string names;
  for (const LessonReport& l : page.lessons) names += (names.empty() ? "" : ", ") + u8(l.name);
  // The policy lets the page load nothing and run no script; only inline styles are allowed. The
  // drawings are therefore written into the page itself, and an image file, outside style sheet or
  // script added later would be blocked.
  out += "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Отчёт о вопросах: " + html_escape(names) + "</title><style>" + STYLE + "</style></head><body>\n";
  out += "<h1>Как сработали вопросы занятий</h1>";
  // The folder is escaped as the user typed it, without the CP866 conversion that the lesson names
  // need.
  out += "<p>Папка курса: <code>" + html_escape(page.folder) + "</code>. Прочитано файлов результатов: " +
         std::to_string(page.files) + (page.unnamed ? ", из них без темы занятия: " + std::to_string(page.unnamed) : "") +
         ". Все ответы оценены сегодняшними ключами; как считаются числа — в конце страницы.</p>";
  // A single lesson needs no contents list. The links and the section ids both come from anchor_of
  // with the same index, so the two loops must run over the lessons in the same order.
  if (page.lessons.size() > 1) {
    out += "<nav><ul>";
    for (size_t i = 0; i < page.lessons.size(); ++i)
      out += "<li><a href=\"#" + anchor_of(i) + "\">" + esc(page.lessons[i].name) + "</a></li>";
    out += "</ul></nav>";
  }
  for (size_t i = 0; i < page.lessons.size(); ++i) {
    const LessonReport& l = page.lessons[i];
    out += "\n<section class=\"lesson\" id=\"" + anchor_of(i) + "\"><h2>Занятие " + esc(l.name) + "</h2>";
    out += "<p>Завершённых прогонов: " + std::to_string(l.finished) +
           ". Не вошли в расчёт: идут сейчас — " + std::to_string(l.under_way) + ", прерваны — " +
           std::to_string(l.broken_off) + ".</p>";
    // report_lesson leaves the name empty when it got no bytes. The parts below are still written:
    // there are no questions to list and the scores are zero, but the recorded points, grades and
    // paths need no keys and remain meaningful.
    if (l.lesson_file.empty()) {
      out += "<p class=\"flag\">Файл занятия " + esc(l.name) + ".alb не прочитан (" +
             html_escape(l.lesson_error ? std::strerror(l.lesson_error) : "нет вопросов") +
             "): ответы оценить нечем.</p>";
    }
    lesson_summary(&out, l);
    lesson_questions(&out, l);
    lesson_answers(&out, l);
    lesson_paths(&out, l);
    out += "</section>";
  }
  out += "\n";
  out += METHODS;
  out += "\n</body></html>\n";
  return out;
}

// One row per question in the order of the page, lines ended by CR LF. The header and the `cells`
// list below must keep the same columns in the same order. A lesson with no questions to judge
// adds no row.
std::string report_csv(const std::vector<LessonReport>& lessons) {
  std::string out = "Занятие,Вопрос,n,Верных,Лёгкость,Лёгкость от,Лёгкость до,Различение,Различение от,"
                    "Различение до,Отметки\r\n";
  // A missing figure becomes an empty cell, which a reader can tell from a real 0.0000. to_chars
  // ignores the locale, so the decimal sign is always a point and does not clash with the comma
  // between fields: 2/3 is written 0.6667.
  auto num = [](bool has, double v) {
    if (!has) return std::string();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr);
  };
  for (const LessonReport& l : lessons) {
    for (size_t c = 0; c < l.questions.size(); ++c) {
      const ItemFigures& f = l.items[c];
      std::string flags;
      // Joined by semicolons into one cell; the flag texts contain commas themselves, as in "0,9",
      // so csv_field has to handle the result.
      for (const std::string& t : report_question_flags(f, l.questions[c])) flags += (flags.empty() ? "" : "; ") + t;
      std::vector<std::string> cells = {u8(l.name),
                                        std::to_string(l.questions[c].number),
                                        std::to_string(f.n),
                                        std::to_string(f.right),
                                        num(f.n > 0, f.facility),
                                        num(f.facility_ci.has, f.facility_ci.low),
                                        num(f.facility_ci.has, f.facility_ci.high),
                                        num(f.has_r, f.r),
                                        num(f.r_ci.has, f.r_ci.low),
                                        num(f.r_ci.has, f.r_ci.high),
                                        flags};
      for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csv_field(cells[i]);
      out += "\r\n";
    }
  }
  return out;
}
