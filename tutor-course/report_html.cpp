// Writing the lesson report: the page head with its style sheets, one
// section per lesson (the whole lesson, the questions, their answers, the
// paths) and, once at the end, how every figure is computed.
#include "tutor-course/report_html.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "tutor-course/course_findings.h"
#include "tutor-course/report_flags.h"
#include "tutor-course/report_svg.h"
#include "tutor/files/lesson_counters.h"

namespace {

// Rows of runs graded otherwise, answers given in one run only shown per
// question (the rest summed up), and bytes (UTF-8, about 80 letters) of a
// question's text in "С чего начать".
enum { REGRADED_SHOWN = 50, SINGLE_ANSWERS_SHOWN = 20, LEAD_NAME_BYTES = 160 };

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
    ".answers td+td{text-align:right}.answers td:nth-child(3),.answers td:nth-child(9){text-align:left}"
    ".answers td.r{color:#060}.answers td.w{color:#a00}.answers td.f{color:#a30}"
    "nav ul{columns:3}td.q{min-width:20em}"
    "@page{size:A4;margin:14mm}"
    "@media print{body{margin:0;max-width:none;font-size:11px}nav{display:none}"
    "section.lesson+section.lesson,section.methods{break-before:page}"
    "figure,tr,.question-head,.keys{break-inside:avoid}thead{display:table-header-group}"
    "h2,h3,h4{break-after:avoid}}";

std::string u8(const std::string& cp866) { return msg_text(cp866); }
std::string esc(const std::string& cp866) { return html_escape(msg_text(cp866)); }

// A keys text's lines as lines of the page (its line breaks carry no
// meaning, but the teacher wrote them).
std::string keys_html(const std::string& cp866) {
  std::string out;
  size_t pos = 0;
  while (pos <= cp866.size()) {
    size_t end = cp866.find("\r\n", pos);
    if (end == std::string::npos) end = cp866.size();
    if (pos) out += "\n";
    out += esc(cp866.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

std::string whole(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, (long long)(v < 0 ? v - 0.5 : v + 0.5));
  return std::string(buf, r.ptr);
}

std::string interval(const Interval& i, int decimals) {
  if (!i.has) return "—";
  return ru_number(i.low, decimals) + " … " + ru_number(i.high, decimals);
}

// Lessons are named in CP866 and may share every Latin letter and digit,
// so the anchors go by place.
std::string anchor_of(size_t i) { return "lesson-" + std::to_string(i + 1); }

void td(std::string* out, const std::string& html, const char* cls = nullptr) {
  *out += cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
  *out += html;
  *out += "</td>";
}

const char* const GRADE_LABELS[] = {"отлично", "хорошо", "удовлетворительно", "плохо"};

// A question's text cut at a word to about LEAD_NAME_BYTES, for a line
// that names it in passing.
std::string short_text(const ReportQuestion& q) {
  std::string t = u8(q.heading);
  if (t.size() <= LEAD_NAME_BYTES) return html_escape(t);
  size_t cut = t.rfind(' ', LEAD_NAME_BYTES);
  if (cut == std::string::npos || cut < LEAD_NAME_BYTES / 2) {
    cut = LEAD_NAME_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  }
  return html_escape(t.substr(0, cut)) + "…";
}

std::string question_name(const ReportQuestion& q) {
  return "Вопрос " + std::to_string(q.number) + ". " + esc(q.heading);
}

// The same, its text cut for a table row.
std::string question_short_name(const ReportQuestion& q) {
  return "Вопрос " + std::to_string(q.number) + ". " + short_text(q);
}

// ---------------------------------------------------------------------------
// Where to begin

void lesson_leads(std::string* out, const LessonReport& l) {
  *out += "<h3>С чего начать</h3>";
  if (!l.judged) {
    *out += "<p>Ответы не оценены: файла занятия нет или в нём нет вопросов с ключами.</p>";
    return;
  }
  std::vector<ReportLead> leads = report_leads(l);
  if (leads.empty()) {
    *out += "<p>Ничего не выделяется: ни один вопрос и ни один ключ не отмечен по правилам, описанным в конце "
            "страницы (при " + std::to_string(l.finished) + " завершённых прохождениях).</p>";
    return;
  }
  *out += "<ol class=\"leads\">";
  for (const ReportLead& lead : leads) {
    const ReportQuestion* q = nullptr;
    for (const ReportQuestion& rq : l.questions)
      if (rq.number == lead.question) q = &rq;
    *out += "<li><b>Вопрос " + std::to_string(lead.question) + "</b>";
    if (q) *out += " («" + short_text(*q) + "»)";
    if (!lead.answer.empty()) *out += ", ответ <code>" + esc(lead.answer) + "</code>";
    *out += ": " + html_escape(lead.why) + "</li>";
  }
  *out += "</ol>";
}

// ---------------------------------------------------------------------------
// The whole lesson

void lesson_summary(std::string* out, const LessonReport& l) {
  const ScaleFigures& s = l.scale;
  *out += "<h3>Занятие в целом</h3>";
  *out += "<table><thead><tr><th>Показатель<th>Значение<th>Что это значит</thead><tbody>";
  auto row = [&](const std::string& k, const std::string& v, const std::string& means) {
    *out += "<tr><td>" + k + "</td><td>" + v + "</td><td class=\"note\">" + means + "</td></tr>";
  };
  row("Завершённых прохождений", std::to_string(l.finished), "студентов, дошедших до оценки (один студент мог пройти занятие несколько раз)");
  row("Верных ответов (из " + std::to_string(l.max_score) + " заданных хоть кому-то вопросов)",
      s.score.n ? "среднее " + ru_number(s.score.mean, 2) + ", медиана " + ru_number(s.score.median, 1) +
                      ", ст. отклонение " + (s.score.has_sd ? ru_number(s.score.sd, 2) : std::string("—")) +
                      ", наименьшее " + whole(s.score.min) + ", наибольшее " + whole(s.score.max)
                : std::string("—"),
      "сколько вопросов сегодняшние ключи засчитывают; ветви задают разным студентам разное число вопросов, "
      "поэтому это число не мера подготовки");
  std::vector<double> points;
  for (const ReportRun& r : l.runs) points.push_back(r.points);
  Summary p = stats_summary(points);
  row("Записанные очки (2 за верный ответ, 1 по самооценке)",
      p.n ? "среднее " + ru_number(p.mean, 2) + ", медиана " + ru_number(p.median, 1) + ", наименьшие " +
                whole(p.min) + ", наибольшие " + whole(p.max)
          : std::string("—"),
      "как их посчитал tutor");
  std::string alpha;
  if (!s.enough || !s.has_alpha) {
    alpha = "<span class=\"few\">слишком мало данных</span> (нужно не меньше " + std::to_string(STATS_MIN_RUNS) +
            " прохождений и " + std::to_string(STATS_MIN_COMMON) + " вопросов, заданных каждому; здесь " +
            std::to_string(l.finished) + " и " + std::to_string(s.common) + ")";
  } else {
    alpha = "α Кронбаха " + ru_number(s.alpha, 2) + " (95 %: " + interval(s.alpha_ci, 2) + ") по " +
            std::to_string(s.alpha_items) + " вопросам, заданным каждому; сумма верных по ним: среднее " +
            ru_number(s.alpha_total.mean, 2) + " из " + std::to_string(s.alpha_items) + ", ошибка измерения " +
            (s.has_sem ? "± " + ru_number(s.sem, 2) + " верного ответа этой суммы" : std::string("не определена (α < 0)"));
  }
  if (!s.constant_common.empty()) {
    alpha += "; не вошли (все ответили одинаково):";
    for (int c : s.constant_common) alpha += " " + std::to_string(l.questions[size_t(c)].number);
  }
  row("Согласованность", alpha,
      "какая доля разброса суммы верных ответов — не случайность: 1 — вся, 0 — ничего; ошибка измерения — на "
      "сколько верных ответов сумма студента может отличаться от его «истинной» случайно");
  if (l.judged)
    row("Сегодняшние ключи оценили бы иначе, чем записано", std::to_string(l.regraded) + " из " + std::to_string(l.finished),
        "прохождений, у которых по сегодняшним ключам получилась бы другая оценка");
  else
    row("Оценки сегодняшними ключами", "не оценены", "файла занятия с вопросами нет: пересчитывать нечем");
  *out += "</tbody></table>";

  std::vector<SvgBar> score_bars;
  std::vector<int> by_score(size_t(l.max_score) + 1, 0);
  for (const ReportRun& r : l.runs)
    if (r.score >= 0 && r.score <= l.max_score) ++by_score[size_t(r.score)];
  for (size_t i = 0; i < by_score.size(); ++i) score_bars.push_back(SvgBar{std::to_string(i), by_score[i]});
  *out += "<figure class=\"hist-scores\">" + svg_bars(score_bars, 24, "Распределение верных ответов") +
          "<figcaption>Сколько прохождений набрали каждое число верных ответов</figcaption></figure>";

  int by_grade[GRADE_COUNT + 1] = {};
  for (const ReportRun& r : l.runs) {
    int g = GRADE_COUNT;
    for (int k = 0; k < GRADE_COUNT; ++k)
      if (same_dos_name(r.grade, grade_word(Grade(k)))) g = k;
    ++by_grade[g];
  }
  std::vector<SvgBar> grade_bars;
  for (int k = 0; k < GRADE_COUNT; ++k) grade_bars.push_back(SvgBar{GRADE_LABELS[k], by_grade[k]});
  if (by_grade[GRADE_COUNT]) grade_bars.push_back(SvgBar{"другая", by_grade[GRADE_COUNT]});
  *out += "<figure class=\"hist-grades\">" + svg_bars(grade_bars, 116, "Записанные оценки") +
          "<figcaption>Записанные оценки: сколько прохождений получили каждую</figcaption></figure>";

  if (l.regraded > 0) {
    *out += "<h4>Прохождения, которые сегодняшние ключи оценили бы иначе</h4>";
    *out += "<table><thead><tr><th>Файл<th>Фамилия<th>Записано<th>Сегодня<th>Что изменило оценку</thead><tbody>";
    int shown = 0;
    for (const ReportRun& r : l.runs) {
      if (!r.regraded) continue;
      if (++shown > REGRADED_SHOWN) break;
      *out += "<tr>";
      td(out, html_escape(r.file));
      td(out, esc(r.surname));
      td(out, r.grade.empty() ? "—" : esc(r.grade));
      td(out, esc(grade_word(r.today)));
      std::string why;
      for (const auto& [q, text] : r.changed_by)
        why += (why.empty() ? "" : "; ") + std::string("вопрос ") + std::to_string(q) + ", ответ <code>" +
               (text.empty() ? std::string("(пустой)") : esc(text)) + "</code>";
      td(out, why.empty() ? "<span class=\"few\">не одно отдельное изменение</span>" : "сегодня оценён иначе: " + why);
      *out += "</tr>";
    }
    *out += "</tbody></table>";
    if (l.regraded > REGRADED_SHOWN)
      *out += "<p class=\"note\">и ещё " + std::to_string(l.regraded - REGRADED_SHOWN) + " прохождений.</p>";
  }
}

// Where the runs that did not finish stopped.
void lesson_breaks(std::string* out, const LessonReport& l) {
  if (l.broken_off == 0) return;
  *out += "<h4>Где прохождения прерваны</h4><p class=\"note\">Последний вопрос, на который студент ответил перед "
          "тем, как занятие прервалось (выключили компьютер, закрыли окно).</p>";
  *out += "<table class=\"breaks\"><thead><tr><th>Вопрос<th>Прервано</thead><tbody>";
  if (l.broken_before_first)
    *out += "<tr><td>до первого ответа</td><td class=\"n\">" + std::to_string(l.broken_before_first) + "</td></tr>";
  for (const auto& [q, n] : l.broken_at) {
    std::string name = "Вопрос " + std::to_string(q);
    for (const ReportQuestion& rq : l.questions)
      if (rq.number == q) name = question_short_name(rq);
    *out += "<tr><td>" + name + "</td><td class=\"n\">" + std::to_string(n) + "</td></tr>";
  }
  *out += "</tbody></table>";
}

// ---------------------------------------------------------------------------
// The questions

void lesson_questions(std::string* out, const LessonReport& l) {
  *out += "<h3>Вопросы</h3>";
  std::vector<SvgPoint> points;
  std::vector<int> flat;
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ItemFigures& f = l.items[c];
    if (c < l.fit.items.size() && l.fit.items[c].fitted)
      points.push_back(SvgPoint{std::to_string(l.questions[c].number), f.facility, l.fit.items[c].a});
    else if (f.n > 0) flat.push_back(l.questions[c].number);
  }
  *out += "<figure class=\"scatter\">" + svg_scatter(points, "Лёгкость и различение вопросов") +
          "<figcaption>Лёгкость и различение: точка — вопрос (его номер). Закрашены полосы: лёгкость ниже 0,2 и "
          "выше 0,9, различение ниже 0,5.";
  if (!flat.empty()) {
    *out += " Без точки (все ответили одинаково, различение не определено):";
    for (int q : flat) *out += " " + std::to_string(q);
    *out += ".";
  }
  *out += "</figcaption></figure>";
  *out += "<table class=\"items\"><thead><tr><th>Вопрос<th>Задан<th>Верно<th>Лёгкость (95 %)"
          "<th>Различение (95 %)<th>Трудность (95 %)";
  if (l.same_questions) *out += "<th>r с остальными (95 %)";
  *out += "<th>Отметки</thead><tbody>";
  // A figure with its interval under it, or a dash.
  auto figure = [](bool has, double v, const Interval& i) {
    return has ? ru_number(v, 2) + "<br><span class=\"note\">" + interval(i, 2) + "</span>" : std::string("—");
  };
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ItemFigures& f = l.items[c];
    const IrtItem* it = c < l.fit.items.size() ? &l.fit.items[c] : nullptr;
    bool fitted = it && it->fitted;
    *out += "<tr>";
    td(out, question_short_name(l.questions[c]), "q");
    td(out, std::to_string(f.n), "n");
    td(out, std::to_string(f.right), "n");
    td(out, figure(f.n > 0, f.facility, f.facility_ci), "n");
    td(out, figure(fitted, fitted ? it->a : 0, fitted ? it->a_ci : Interval{}), "n");
    td(out, figure(fitted && it->has_b, fitted ? it->b : 0, fitted ? it->b_ci : Interval{}), "n");
    if (l.same_questions) td(out, figure(f.has_r, f.r, f.r_ci), "n");
    std::string flags;
    for (const std::string& t : report_question_flags(l, c))
      flags += (flags.empty() ? "" : "<br>") + std::string("<span class=\"flag\">") + html_escape(t) + "</span>";
    td(out, flags);
    *out += "</tr>";
  }
  *out += "</tbody></table>";
  *out += "<p class=\"note\"><b>Задан</b> — скольким завершённым прохождениям задан вопрос, <b>лёгкость</b> — доля "
          "верных среди них. <b>Различение</b> — насколько чаще отвечают верно более подготовленные студенты: 0 — "
          "ответ не зависит от подготовки, 1 и больше — хорошо различает, меньше 0 — сильные отвечают хуже слабых. "
          "<b>Трудность</b> — при какой подготовке половина отвечает верно (0 — средний студент этих прохождений, "
          "1 — на одно стандартное отклонение сильнее); не определена, если различение не отличается от нуля. "
          "Обе оценки учитывают, какие вопросы ветви задали каждому студенту.";
  if (!l.same_questions)
    *out += " Корреляция с остальными ответами (r) не показана: ветви задали студентам разные вопросы, и по ней "
            "вопросы сравнивать нельзя.";
  *out += "</p>";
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
  *out += "<h3>Ответы</h3><p class=\"note\">Все ответы завершённых прохождений, каждая попытка; одинаковые ответы "
          "(буква в букву) вместе. Группы (слабая, средняя, сильная треть) — по подготовке студента, оценённой по "
          "остальным вопросам.</p>";
  for (const ReportQuestion& q : l.questions) {
    *out += "<div class=\"question-head\"><h4>" + question_name(q) + "</h4><p class=\"keys\">Ключи, " +
            html_escape(l.lesson_file) + ":" + std::to_string(q.keys_line) + ": <code>" + keys_html(q.keys) +
            "</code></p></div>";
    *out += "<table class=\"answers\"><thead><tr><th>Ответ<th>Студентов<th>Сегодня<th>С первой попытки"
            "<th>С повторной<th>Слабая треть<th>Средняя<th>Сильная<th>Отметка</thead><tbody>";
    // Rows kept short (closing tags that HTML leaves optional left out): a
    // class answers hundreds of ways.
    int singles = 0, rest[3] = {0, 0, 0}, rest_count = 0;
    for (const ReportAnswer& a : q.answers) {
      if (a.runs == 1 && a.flag == ANSWER_FLAG_NONE && ++singles > SINGLE_ANSWERS_SHOWN) {
        ++rest_count;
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
        case VERDICT_NO_QUESTION: *out += "<td>—"; break;
      }
      *out += "<td>" + std::to_string(a.first) + "<td>" + std::to_string(a.later);
      for (int t = 0; t < 3; ++t) *out += "<td>" + std::to_string(a.thirds[t]);
      *out += a.flag == ANSWER_KEY_TOO_STRICT    ? "<td class=\"f\">ключ, возможно, слишком строгий"
              : a.flag == ANSWER_KEY_TOO_LENIENT ? "<td class=\"f\">ключ, возможно, слишком мягкий"
                                                  : "<td>";
      *out += "\n";
    }
    if (rest_count > 0)
      *out += "<tr><td class=\"few\" colspan=\"9\">и ещё " + std::to_string(rest_count) +
              " разных ответов, каждый от одного студента: верных " + std::to_string(rest[0]) + ", неверных " +
              std::to_string(rest[1]) + (rest[2] ? ", с ошибкой ключей " + std::to_string(rest[2]) : "") + "\n";
    *out += "</tbody></table>";
  }
}

// ---------------------------------------------------------------------------
// The paths

void lesson_paths(std::string* out, const LessonReport& l) {
  *out += "<h3>Пути</h3>";
  std::vector<int> order;
  for (const ReportQuestion& q : l.questions) order.push_back(q.number);
  for (int q : l.gone) order.push_back(q);
  std::vector<std::string> nodes{"начало"};
  std::map<int, int> node_of{{REPORT_START, 0}};
  for (int q : order) {
    node_of[q] = int(nodes.size());
    nodes.push_back("вопрос " + std::to_string(q));
  }
  node_of[REPORT_END] = int(nodes.size());
  nodes.push_back("конец");
  std::vector<SvgEdge> edges;
  for (const ReportTransition& t : l.transitions) edges.push_back(SvgEdge{node_of[t.from], node_of[t.to], t.runs});
  std::sort(edges.begin(), edges.end(), [](const SvgEdge& a, const SvgEdge& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  *out += "<figure class=\"flow\">" + svg_flow(nodes, edges, "Переходы между вопросами") +
          "<figcaption>Переходы между вопросами завершённых прохождений, в порядке ответов в файлах: стрелка вниз справа — "
          "вперёд, слева — назад, петля — тот же вопрос ещё раз; число — сколько раз прошли.</figcaption></figure>";
  *out += "<table class=\"paths\"><thead><tr><th>Откуда<th>Куда<th>Сколько раз</thead><tbody>";
  for (const SvgEdge& e : edges)
    *out += "<tr><td>" + html_escape(nodes[size_t(e.from)]) + "</td><td>" + html_escape(nodes[size_t(e.to)]) +
            "</td><td class=\"n\">" + std::to_string(e.count) + "</td></tr>";
  *out += "</tbody></table>";
}

const char METHODS[] =
    "<section class=\"methods\"><h2>Как считаются числа</h2><ul>"
    "<li>Файл результатов не хранит оценку каждого ответа, поэтому каждый записанный ответ оценивается заново "
    "сегодняшними ключами занятия, так же, как их проверяет tutor. В числах вопроса вопрос, заданный студенту "
    "несколько раз, учитывается один раз, по последнему ответу; в таблицах ответов видна каждая попытка.</li>"
    "<li>В расчёт входят только завершённые прохождения (в файле есть итоговые строки); идущие сейчас и прерванные "
    "считаются отдельно. Ни одно число не зависит от имён файлов и их порядка.</li>"
    "<li><b>Лёгкость</b> вопроса — доля верных среди n прохождений, в которых он был задан; 95 % интервал — "
    "интервал Уилсона.</li>"
    "<li><b>Подготовка, различение и трудность</b> — по двухпараметрической логистической модели: вероятность "
    "верного ответа 1/(1 + e<sup>−(a·θ + c)</sup>), подготовка θ студентов распределена нормально (среднее 0, "
    "стандартное отклонение 1). Модель подобрана методом максимального маргинального правдоподобия (шаги EM, "
    "затем шаги Ньютона; интеграл по θ — квадратура Гаусса–Эрмита по 21 узлу) с мягкими ограничениями "
    "a ~ N(1; 1) и c ~ N(0; 4²), чтобы оценки оставались конечными в маленьких группах. В правдоподобие "
    "прохождения входят только заданные ему вопросы: ветви выбирают вопрос по уже данным ответам, поэтому оценки "
    "не смещены ветвлением (а доли и корреляции по «заданным вопросам» смещены). Различение — a, трудность — "
    "−c/a; 95 % интервалы — ±1,96 стандартной ошибки из наблюдаемой информации (формула Луиса), для трудности — "
    "дельта-методом, и только когда интервал различения не содержит 0. Вопросы, на которые все ответили "
    "одинаково, в модель не входят. Подготовка студента — апостериорное среднее θ.</li>"
    "<li><b>r с остальными</b> — корреляция Пирсона между ответом на вопрос (верно 1, неверно 0) и числом верных "
    "ответов на остальные вопросы, с интервалом через z-преобразование Фишера; показывается только если каждому "
    "прохождению заданы одни и те же вопросы.</li>"
    "<li><b>Отметки вопросов</b> ставятся, только если вопрос задан не меньше чем в 20 завершённых прохождениях "
    "(иначе — «мало данных»), и только если 95 % интервал целиком за порогом: «слишком лёгкий» — интервал "
    "лёгкости выше 0,9; «слишком трудный» — ниже 0,2; «отрицательное различение» — интервал различения ниже 0; "
    "«слабое различение» — интервал различения между 0 и 0,5; «все ответили верно», «никто не ответил верно». "
    "«Ключи с ошибкой» ставится всегда: это не статистика.</li>"
    "<li><b>Трети</b>: студенты, которым задан вопрос, упорядочены по подготовке, оценённой по остальным "
    "вопросам; у равных — общий средний ранг, так что равные всегда в одной трети. Слабая треть — средний ранг "
    "не больше n/3 снизу, сильная — не больше n/3 сверху, остальные — средняя.</li>"
    "<li><b>Отметки ключей</b> (при том же минимуме в 20 прохождений): средняя подготовка давших ответ студентов "
    "(по остальным вопросам) сравнивается с серединой между средней подготовкой оценённых верно и оценённых "
    "неверно (давшие ответ в обе группы не входят). «Ключ, возможно, слишком строгий» — ответ оценён неверным, "
    "а 95 % интервал разности целиком выше 0: давшие его похожи на ответивших верно; «слишком мягкий» — ответ "
    "оценён верным, а интервал целиком ниже 0.</li>"
    "<li><b>С чего начать</b>: не больше 5 пунктов — сначала ключи с ошибкой, потом ответы с отметками ключей "
    "(больше студентов — выше), отрицательное различение, вопросы, на которые все или никто не ответили верно, "
    "слишком лёгкие и трудные, слабое различение; при равенстве — по номеру вопроса.</li>"
    "<li><b>α Кронбаха</b> — по вопросам, заданным каждому завершённому прохождению, кроме тех, на которые все "
    "ответили одинаково: k/(k−1)·(1 − Σ дисперсий вопросов / дисперсия их суммы); 95 % интервал по Фелдту. "
    "Ошибка измерения — ст. отклонение этой суммы · √(1 − α), в верных ответах той же суммы. Меньше 20 "
    "прохождений или меньше 3 общих вопросов — «слишком мало данных».</li>"
    "<li><b>Оценка сегодняшними ключами</b>: каждый заход на вопрос (ответы на него подряд) засчитывается по "
    "последнему ответу, как считает tutor: верный — 2 очка и засчитанный ответ; неверный — засчитанный ответ, "
    "если ключи запрещают самооценку (знак &amp;), и ничего, если после него занятие ушло по ветви N; записанные "
    "зачёты по самооценке (1 очко каждый) отдаются первым неверным заходам, где самооценка разрешена. Оценка — "
    "по доле очков, как в tutor. Что изменило оценку — ответы, которые, будучи оценены наоборот, дают "
    "записанную оценку. Без файла занятия ничего не пересчитывается.</li>"
    "<li><b>Пути</b> — переходы от каждого ответа к следующему в порядке записи в файле.</li>"
    "</ul></section>";

}  // namespace

std::string report_html(const ReportPage& page) {
  std::string out;
  out.reserve(64 << 10);
  std::string names;
  for (const LessonReport& l : page.lessons) names += (names.empty() ? "" : ", ") + u8(l.name);
  out += "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Отчёт о вопросах: " + html_escape(names) + "</title><style>" + STYLE + "</style></head><body>\n";
  out += "<h1>Как сработали вопросы занятий</h1>";
  out += "<p>Папка курса: <code>" + html_escape(page.folder) + "</code>. Прочитано файлов результатов: " +
         std::to_string(page.files) + (page.unnamed ? ", из них без темы занятия: " + std::to_string(page.unnamed) : "") +
         ". Все ответы оценены сегодняшними ключами; как считаются числа — в конце страницы.</p>";
  if (!page.skipped.empty()) {
    out += "<p class=\"flag\">Не прочитаны, в расчёт не вошли:</p><ul>";
    for (const ReadFailure& f : page.skipped)
      out += "<li><code>" + html_escape(f.file) + "</code>: " +
             html_escape(f.err == EFBIG ? "больше 16 МиБ — это не файл результатов tutor" : std::strerror(f.err)) + "</li>";
    out += "</ul>";
  }
  if (page.lessons.size() > 1) {
    out += "<nav><ul>";
    for (size_t i = 0; i < page.lessons.size(); ++i)
      out += "<li><a href=\"#" + anchor_of(i) + "\">" + esc(page.lessons[i].name) + "</a></li>";
    out += "</ul></nav>";
  }
  for (size_t i = 0; i < page.lessons.size(); ++i) {
    const LessonReport& l = page.lessons[i];
    out += "\n<section class=\"lesson\" id=\"" + anchor_of(i) + "\"><h2>Занятие " + esc(l.name) + "</h2>";
    out += "<p>Завершённых прохождений: " + std::to_string(l.finished) +
           ". Не вошли в расчёт: идут сейчас — " + std::to_string(l.under_way) + ", прерваны — " +
           std::to_string(l.broken_off) + ".</p>";
    if (!l.judged) {
      out += "<p class=\"flag\">Файл занятия " + esc(l.name) + ".alb " +
             (l.lesson_file.empty() ? "не прочитан (" + html_escape(l.lesson_error == ENOENT ? "его нет" : l.lesson_error ? std::strerror(l.lesson_error) : "нет вопросов") + ")"
                                    : std::string("без вопросов с ключами")) +
             ": ответы оценить нечем, " + std::to_string(l.finished) + " завершённых прохождений не оценены и не пересчитаны.</p>";
    }
    lesson_leads(&out, l);
    lesson_summary(&out, l);
    lesson_breaks(&out, l);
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

std::string report_csv(const std::vector<LessonReport>& lessons) {
  std::string out = "Занятие,Вопрос,n,Верных,Лёгкость,Лёгкость от,Лёгкость до,r,r от,r до,Различение,"
                    "Различение от,Различение до,Трудность,Трудность от,Трудность до,Отметки\r\n";
  auto num = [](bool has, double v) {
    if (!has) return std::string();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr);
  };
  for (const LessonReport& l : lessons) {
    for (size_t c = 0; c < l.questions.size(); ++c) {
      const ItemFigures& f = l.items[c];
      IrtItem none;
      const IrtItem& it = c < l.fit.items.size() ? l.fit.items[c] : none;
      bool r_holds = l.same_questions && f.has_r;
      std::string flags;
      for (const std::string& t : report_question_flags(l, c)) flags += (flags.empty() ? "" : "; ") + t;
      std::vector<std::string> cells = {u8(l.name),
                                        std::to_string(l.questions[c].number),
                                        std::to_string(f.n),
                                        std::to_string(f.right),
                                        num(f.n > 0, f.facility),
                                        num(f.facility_ci.has, f.facility_ci.low),
                                        num(f.facility_ci.has, f.facility_ci.high),
                                        num(r_holds, f.r),
                                        num(r_holds && f.r_ci.has, f.r_ci.low),
                                        num(r_holds && f.r_ci.has, f.r_ci.high),
                                        num(it.fitted, it.a),
                                        num(it.a_ci.has, it.a_ci.low),
                                        num(it.a_ci.has, it.a_ci.high),
                                        num(it.has_b, it.b),
                                        num(it.has_b, it.b_ci.low),
                                        num(it.has_b, it.b_ci.high),
                                        flags};
      for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csv_field(cells[i]);
      out += "\r\n";
    }
  }
  return out;
}
