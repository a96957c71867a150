// Writing the lesson report: the page head with its style sheets, one
// section per lesson (the whole lesson, the questions, their answers, the
// paths) and, once at the end, how every figure is computed.
#include "tutor-course/report_html.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/html_text.h"
#include "tutor-course/msg_text.h"
#include "tutor-course/report_flags.h"
#include "tutor-course/report_svg.h"
#include "tutor/files/lesson_counters.h"

namespace {

// Rows of runs graded otherwise, answers given in one run only shown per
// question (the rest summed up), and bytes (UTF-8, about 80 letters) of a
// question's text in "С чего начать".
enum { REGRADED_SHOWN = 50, SINGLE_ANSWERS_SHOWN = 20, LEAD_NAME_BYTES = 160 };

// The rules lean on what the functions below write: the class names, and for the answers table
// also the places of its columns. Cells after the first are set to the right, and columns 3
// (today's verdict) and 9 (the flag) back to the left, so moving a column there means changing
// nth-child here. In print the list of lessons is hidden and each further lesson starts a new
// page.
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

// u8 and esc are for the CP866 fields of the report, and esc also makes the text fit for HTML.
// Strings that are UTF-8 already, such as a lead's `why`, go through html_escape alone; sent
// through these they would be converted twice.
std::string u8(const std::string& cp866) { return msg_text(cp866); }
std::string esc(const std::string& cp866) { return html_escape(msg_text(cp866)); }

// A keys text's lines as lines of the page (its line breaks carry no
// meaning, but the teacher wrote them).
std::string keys_html(const std::string& cp866) {
  std::string out;
  size_t pos = 0;
  // The bound is <= so that an empty text and an empty last line still get their pass. "a", CR LF,
  // "b" is 4 bytes: the first pass takes byte 0 and moves pos to 3, the second finds no break,
  // takes "b" and moves pos to 6, which ends the loop.
  while (pos <= cp866.size()) {
    size_t end = cp866.find("\r\n", pos);
    if (end == std::string::npos) end = cp866.size();
    // The break is written before a line rather than after it, so none trails at the end. It shows
    // on the page only because the style sheet gives `code` the pre-wrap setting.
    if (pos) out += "\n";
    out += esc(cp866.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, as the cast cuts towards zero after
// the half is added or taken off. to_chars writes no terminating zero, hence the end pointer, and
// it ignores the locale; 32 bytes hold any long long.
std::string whole(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, (long long)(v < 0 ? v - 0.5 : v + 0.5));
  return std::string(buf, r.ptr);
}

// An interval without `has` becomes a dash here, so callers may pass one that was never computed.
std::string interval(const Interval& i, int decimals) {
  if (!i.has) return "—";
  return ru_number(i.low, decimals) + " … " + ru_number(i.high, decimals);
}

// Lessons are named in CP866 and may share every Latin letter and digit,
// so the anchors go by place.
std::string anchor_of(size_t i) { return "lesson-" + std::to_string(i + 1); }

// `html` goes in as it is: the caller has to escape it, which lets a cell carry markup such as a
// <br>. The class is left out when cls is null.
void td(std::string* out, const std::string& html, const char* cls = nullptr) {
  *out += cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
  *out += html;
  *out += "</td>";
}

// The grade words as the results files hold them: tutor's own.
const char* const GRADE_LABELS[] = {"отлично", "хорошо", "удовлетворительно", "плохо"};

// A question's text cut at a word to about LEAD_NAME_BYTES, for a line
// that names it in passing.
std::string short_text(const ReportQuestion& q) {
  // Length and cut are measured on the unescaped UTF-8 text, and escaping comes last. Otherwise a
  // cut could fall inside an entity such as &amp;, and escaped characters would use up the room.
  std::string t = u8(q.heading);
  if (t.size() <= LEAD_NAME_BYTES) return html_escape(t);
  // Finds the last blank at or before byte 160, so words stay whole where they can.
  size_t cut = t.rfind(' ', LEAD_NAME_BYTES);
  // A blank in the first half would throw away too much of the text: with the only blank at byte
  // 30 the cut goes to byte 160 instead, through the long word.
  if (cut == std::string::npos || cut < LEAD_NAME_BYTES / 2) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to where the
    // character begins. If byte 160 is the second byte of a Cyrillic letter, the cut lands at 159
    // and that letter is dropped whole. t[cut] exists, since longer texts only get here.
    cut = LEAD_NAME_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  }
  return html_escape(t.substr(0, cut)) + "…";
}

// The result is HTML already; escaping it once more would show the entities as text.
std::string question_name(const ReportQuestion& q) {
  return message_format("Вопрос %d. %s", q.number, esc(q.heading).c_str());
}

// The same, its text cut for a table row.
std::string question_short_name(const ReportQuestion& q) {
  return message_format("Вопрос %d. %s", q.number, short_text(q).c_str());
}

// ---------------------------------------------------------------------------
// Where to begin

void lesson_leads(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3>", "С чего начать");
  // Without verdicts an empty list of leads would read as "nothing stands out", so this case has
  // its own words and ends before the rules are asked.
  if (!l.judged) {
    *out += message_format("<p>%s</p>", "Ответы не оценены: файла занятия нет или в нём нет вопросов с ключами.");
    return;
  }
  // The list comes sorted and cut to LEADS_SHOWN; the numbering on the page is simply its order.
  std::vector<ReportLead> leads = report_leads(l);
  if (leads.empty()) {
    *out += "<p>" +
            message_format(
                "Ничего не выделяется: ни один вопрос и ни один ключ не отмечен по "
                "правилам, описанным в конце страницы (при %d завершённых "
                "прохождениях).",
                l.finished) +
            "</p>";
    return;
  }
  *out += "<ol class=\"leads\">";
  for (const ReportLead& lead : leads) {
    // A lead carries the question's number, not its column, so the heading has to be looked up. If
    // no question has that number, the line keeps the number alone.
    const ReportQuestion* q = nullptr;
    for (const ReportQuestion& rq : l.questions)
      if (rq.number == lead.question) q = &rq;
    *out += "<li><b>" + message_format("Вопрос %d", lead.question) + "</b>";
    if (q) *out += message_format(" («%s»)", short_text(*q).c_str());
    // An empty `answer` marks a lead about the whole question, which names no answer.
    if (!lead.answer.empty()) *out += message_format(", ответ <code>%s</code>", esc(lead.answer).c_str());
    *out += ": " + html_escape(lead.why) + "</li>";
  }
  *out += "</ol>";
}

// ---------------------------------------------------------------------------
// The whole lesson

void lesson_summary(std::string* out, const LessonReport& l) {
  const ScaleFigures& s = l.scale;
  *out += message_format("<h3>%s</h3>", "Занятие в целом");
  *out +=
      message_format("<table><thead><tr><th>%s<th>%s<th>%s</thead><tbody>", "Показатель", "Значение", "Что это значит");
  // All three strings are put in as HTML, unescaped: the value for the consistency row brings its
  // own span.
  auto row = [&](const std::string& k, const std::string& v, const std::string& means) {
    *out += "<tr><td>" + k + "</td><td>" + v + "</td><td class=\"note\">" + means + "</td></tr>";
  };
  row("Завершённых прохождений", std::to_string(l.finished),
      "студентов, дошедших до оценки (один студент мог пройти занятие "
      "несколько раз)");
  row(message_format("Верных ответов (из %d заданных хоть кому-то вопросов)", l.max_score),
      s.score.n ? message_format("среднее %s, медиана %s, ст. отклонение %s, наименьшее %s, наибольшее "
                                 "%s",
                                 ru_number(s.score.mean, 2).c_str(), ru_number(s.score.median, 1).c_str(),
                                 s.score.has_sd ? ru_number(s.score.sd, 2).c_str() : "—", whole(s.score.min).c_str(),
                                 whole(s.score.max).c_str())
                : std::string("—"),
      "сколько вопросов сегодняшние ключи засчитывают; ветви задают разным "
      "студентам разное число вопросов, поэтому это число не мера подготовки");
  // These are the points as recorded at the time, not today's verdicts: 7 right answers and 2
  // self-assessed ones stand as 16 points, whatever r.score says now. The summary is taken here
  // because the scale figures cover the score only.
  std::vector<double> points;
  for (const ReportRun& r : l.runs) points.push_back(r.points);
  Summary p = stats_summary(points);
  row("Записанные очки (2 за верный ответ, 1 по самооценке)",
      p.n ? message_format("среднее %s, медиана %s, наименьшие %s, наибольшие %s", ru_number(p.mean, 2).c_str(),
                           ru_number(p.median, 1).c_str(), whole(p.min).c_str(), whole(p.max).c_str())
          : std::string("—"),
      "как их посчитал tutor");
  std::string alpha;
  // Both conditions are needed: there may be runs and common questions enough and still no alpha
  // to show. The text names the two minimums and what this lesson has, so the reader sees which
  // one is short.
  if (!s.enough || !s.has_alpha) {
    alpha = message_format(
        "<span class=\"few\">слишком мало данных</span> (нужно не меньше %d "
        "прохождений и %d вопросов, заданных каждому; здесь %d и %d)",
        STATS_MIN_RUNS, STATS_MIN_COMMON, l.finished, s.common);
  } else {
    // The c_str() pointers, the one inside the conditional included, point into temporaries that
    // live until this whole assignment is done; moved into a variable of their own they would
    // dangle. The mean and the error of measurement belong to the sum over the alpha_items
    // questions, not to the full score in the row above.
    alpha = message_format(
        "α Кронбаха %s (95 %%: %s) по %d вопросам, заданным каждому; сумма "
        "верных по ним: среднее %s из %d, ошибка измерения %s",
        ru_number(s.alpha, 2).c_str(), interval(s.alpha_ci, 2).c_str(), s.alpha_items,
        ru_number(s.alpha_total.mean, 2).c_str(), s.alpha_items,
        s.has_sem ? message_format("± %s верного ответа этой суммы", ru_number(s.sem, 2).c_str()).c_str()
                  : "не определена (α < 0)");
  }
  // Added whether or not an alpha was shown. The entries are columns of the matrix, so they are
  // turned into question numbers through l.questions.
  if (!s.constant_common.empty()) {
    alpha += "; не вошли (все ответили одинаково):";
    for (int c : s.constant_common) alpha += " " + std::to_string(l.questions[size_t(c)].number);
  }
  row("Согласованность", alpha,
      "какая доля разброса суммы верных ответов — не случайность: 1 — вся, 0 "
      "— ничего; ошибка измерения — на сколько верных ответов сумма студента "
      "может отличаться от его «истинной» случайно");
  if (l.judged)
    row("Сегодняшние ключи оценили бы иначе, чем записано", message_format("%d из %d", l.regraded, l.finished),
        "прохождений, у которых по сегодняшним ключам получилась бы другая "
        "оценка");
  else
    row("Оценки сегодняшними ключами", "не оценены", "файла занятия с вопросами нет: пересчитывать нечем");
  *out += "</tbody></table>";

  std::vector<SvgBar> score_bars;
  // One place more than max_score, because a score of 0 counts too: 12 questions make 13 bars, 0
  // to 12.
  std::vector<int> by_score(size_t(l.max_score) + 1, 0);
  for (const ReportRun& r : l.runs)
    if (r.score >= 0 && r.score <= l.max_score) ++by_score[size_t(r.score)];
  // Scores that nobody reached keep their empty bar, so the axis has no gaps and the shape of the
  // distribution stays true.
  for (size_t i = 0; i < by_score.size(); ++i) score_bars.push_back(SvgBar{std::to_string(i), by_score[i]});
  *out +=
      "<figure class=\"hist-scores\">" + svg_bars(score_bars, 24, "Распределение верных ответов") +
      message_format("<figcaption>%s</figcaption></figure>", "Сколько прохождений набрали каждое число верных ответов");

  // The additional last slot takes recorded grades that match none of tutor's own words.
  int by_grade[GRADE_COUNT + 1] = {};
  for (const ReportRun& r : l.runs) {
    // Starts at the additional slot, so a grade that the loop does not recognise, an empty one for
    // instance, stays there.
    int g = GRADE_COUNT;
    for (int k = 0; k < GRADE_COUNT; ++k)
      if (dos_same_name(r.grade, grade_word(Grade(k)))) g = k;
    ++by_grade[g];
  }
  std::vector<SvgBar> grade_bars;
  for (int k = 0; k < GRADE_COUNT; ++k) grade_bars.push_back(SvgBar{GRADE_LABELS[k], by_grade[k]});
  // The bar for other grades appears only when a run has one; the regular grades keep their bars
  // even at 0.
  if (by_grade[GRADE_COUNT]) grade_bars.push_back(SvgBar{"другая", by_grade[GRADE_COUNT]});
  *out +=
      "<figure class=\"hist-grades\">" + svg_bars(grade_bars, 116, "Записанные оценки") +
      message_format("<figcaption>%s</figcaption></figure>", "Записанные оценки: сколько прохождений получили каждую");

  if (l.regraded > 0) {
    *out += message_format("<h4>%s</h4>", "Прохождения, которые сегодняшние ключи оценили бы иначе");
    *out += message_format("<table><thead><tr><th>%s<th>%s<th>%s<th>%s<th>%s</thead><tbody>", "Файл", "Фамилия",
                           "Записано", "Сегодня", "Что изменило оценку");
    // Counts the rows of regraded runs, not the runs passed over.
    int shown = 0;
    for (const ReportRun& r : l.runs) {
      if (!r.regraded) continue;
      // The 51st regraded run ends the loop before a row is begun, so the table stays well formed;
      // with 63 of them the note under it speaks of 13 more.
      if (++shown > REGRADED_SHOWN) break;
      *out += "<tr>";
      td(out, html_escape(r.file));
      td(out, esc(r.surname));
      td(out, r.grade.empty() ? "—" : esc(r.grade));
      td(out, esc(grade_word(r.today)));
      std::string why;
      // Each entry is an answer whose changed verdict would by itself give back the recorded
      // grade, so several entries are alternatives and not a sum of causes. When there is none,
      // the cell says that no single change explains the grade.
      for (const auto& [q, text] : r.changed_by)
        why += (why.empty() ? "" : "; ") +
               message_format("вопрос %d, ответ <code>%s</code>", q, text.empty() ? "(пустой)" : esc(text).c_str());
      td(out, why.empty() ? message_format("<span class=\"few\">%s</span>", "не одно отдельное изменение")
                          : message_format("сегодня оценён иначе: %s", why.c_str()));
      *out += "</tr>";
    }
    *out += "</tbody></table>";
    // Uses l.regraded, the full count, and must keep the same limit as the loop above for the two
    // numbers to add up.
    if (l.regraded > REGRADED_SHOWN)
      *out += "<p class=\"note\">" + message_format("и ещё %d прохождений.", l.regraded - REGRADED_SHOWN) + "</p>";
  }
}

// Where the runs that did not finish stopped.
void lesson_breaks(std::string* out, const LessonReport& l) {
  // Only runs broken off count here; those still under way do not make the section appear.
  if (l.broken_off == 0) return;
  *out += message_format("<h4>%s</h4><p class=\"note\">%s</p>", "Где прохождения прерваны",
                         "Последний вопрос, на который студент ответил перед тем, как занятие "
                         "прервалось (выключили компьютер, закрыли окно).");
  *out += message_format("<table class=\"breaks\"><thead><tr><th>%s<th>%s</thead><tbody>", "Вопрос", "Прервано");
  // These runs have no last question and so no place in broken_at; they get a row of their own in
  // front.
  if (l.broken_before_first)
    *out += message_format("<tr><td>%s</td><td class=\"n\">%d</td></tr>", "до первого ответа", l.broken_before_first);
  for (const auto& [q, n] : l.broken_at) {
    // The bare number is the fallback for a question that is not among today's; its heading is
    // known only when it is found in l.questions.
    std::string name = message_format("Вопрос %d", q);
    for (const ReportQuestion& rq : l.questions)
      if (rq.number == q) name = question_short_name(rq);
    *out += "<tr><td>" + name + "</td><td class=\"n\">" + std::to_string(n) + "</td></tr>";
  }
  *out += "</tbody></table>";
}

// ---------------------------------------------------------------------------
// The questions

void lesson_questions(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3>", "Вопросы");
  // Questions with a fitted item become points (facility across, discrimination up); the others
  // that were asked in a finished run are listed by number in the caption. One that no finished
  // run was asked appears in neither, but still has its row in the table.
  std::vector<SvgPoint> points;
  std::vector<int> flat;
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ItemFigures& f = l.items[c];
    if (c < l.fit.items.size() && l.fit.items[c].fitted)
      points.push_back(SvgPoint{std::to_string(l.questions[c].number), f.facility, l.fit.items[c].a});
    else if (f.n > 0) flat.push_back(l.questions[c].number);
  }
  *out += "<figure class=\"scatter\">" + svg_scatter(points, "Лёгкость и различение вопросов") + "<figcaption>" +
          "Лёгкость и различение: точка — вопрос (его номер). Закрашены полосы: "
          "лёгкость ниже 0,2 и выше 0,9, различение ниже 0,5.";
  if (!flat.empty()) {
    *out += " Без точки (все ответили одинаково, различение не определено):";
    for (int q : flat) *out += " " + std::to_string(q);
    *out += ".";
  }
  *out += "</figcaption></figure>";
  *out += message_format("<table class=\"items\"><thead><tr><th>%s<th>%s<th>%s<th>%s<th>%s<th>%s", "Вопрос", "Задан",
                         "Верно", "Лёгкость (95 %)", "Различение (95 %)", "Трудность (95 %)");
  // The column of item-rest correlations exists only when the runs are comparable. The same
  // condition guards its cell in the rows below; if the two differ, the flags slide under the
  // wrong heading.
  if (l.same_questions) *out += message_format("<th>%s", "r с остальными (95 %)");
  *out += message_format("<th>%s</thead><tbody>", "Отметки");
  // A figure with its interval under it, or a dash.
  auto figure = [](bool has, double v, const Interval& i) {
    // `has` speaks for the value alone: a value without an interval is still shown, with a dash
    // under it.
    return has ? ru_number(v, 2) + "<br><span class=\"note\">" + interval(i, 2) + "</span>" : std::string("—");
  };
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ItemFigures& f = l.items[c];
    // Null when the fit has no item for this column, so it is only read behind `fitted`.
    const IrtItem* it = c < l.fit.items.size() ? &l.fit.items[c] : nullptr;
    bool fitted = it && it->fitted;
    *out += "<tr>";
    td(out, question_short_name(l.questions[c]), "q");
    td(out, std::to_string(f.n), "n");
    td(out, std::to_string(f.right), "n");
    td(out, figure(f.n > 0, f.facility, f.facility_ci), "n");
    // The arguments are worked out before figure() looks at `has`, so passing false would not keep
    // a null `it` from being read; the conditionals inside the arguments do that.
    td(out, figure(fitted, fitted ? it->a : 0, fitted ? it->a_ci : Interval{}), "n");
    // Difficulty is -c/a and makes no sense where a may be 0, so a fitted item can still lack it:
    // has_b decides, and the cell is then a dash.
    td(out, figure(fitted && it->has_b, fitted ? it->b : 0, fitted ? it->b_ci : Interval{}), "n");
    if (l.same_questions) td(out, figure(f.has_r, f.r, f.r_ci), "n");
    std::string flags;
    // The rules and their words live in report_question_flags; here they are only escaped and
    // stacked, one per line. A question without flags gets an empty cell, which keeps the row
    // complete.
    for (const std::string& t : report_question_flags(l, c))
      flags += (flags.empty() ? "" : "<br>") + std::string("<span class=\"flag\">") + html_escape(t) + "</span>";
    td(out, flags);
    *out += "</tr>";
  }
  *out += "</tbody></table>";
  *out += std::string("<p class=\"note\">") +
          "<b>Задан</b> — скольким завершённым прохождениям задан вопрос, "
          "<b>лёгкость</b> — доля верных среди них. <b>Различение</b> — "
          "насколько чаще отвечают верно более подготовленные студенты: 0 — "
          "ответ не зависит от подготовки, 1 и больше — хорошо различает, меньше "
          "0 — сильные отвечают хуже слабых. <b>Трудность</b> — при какой "
          "подготовке половина отвечает верно (0 — средний студент этих "
          "прохождений, 1 — на одно стандартное отклонение сильнее); не "
          "определена, если различение не отличается от нуля. Обе оценки "
          "учитывают, какие вопросы ветви задали каждому студенту.";
  if (!l.same_questions)
    *out +=
        " Корреляция с остальными ответами (r) не показана: ветви задали "
        "студентам разные вопросы, и по ней вопросы сравнивать нельзя.";
  *out += "</p>";
  // Answers to questions that today's lesson cannot judge are left out of the figures, so their
  // numbers are named here; the paths below still include them.
  if (!l.gone.empty()) {
    *out += std::string("<p class=\"note\">") +
            "Ответы на вопросы, которых в сегодняшнем файле занятия нет (или у них "
            "нет знаков конца $ и #), в расчёт не вошли:";
    for (int q : l.gone) *out += " " + std::to_string(q);
    *out += ".</p>";
  }
}

// ---------------------------------------------------------------------------
// The answers

void lesson_answers(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3><p class=\"note\">%s</p>", "Ответы",
                         "Все ответы завершённых прохождений, каждая попытка; одинаковые ответы "
                         "(буква в букву) вместе. Группы (слабая, средняя, сильная треть) — по "
                         "подготовке студента, оценённой по остальным вопросам.");
  // One table per question, headed by its full text and the place of its keys as file:line, so
  // that the teacher can go straight to the line to edit.
  for (const ReportQuestion& q : l.questions) {
    *out += "<div class=\"question-head\"><h4>" + question_name(q) + "</h4><p class=\"keys\">" + "Ключи, " +
            html_escape(l.lesson_file) + ":" + std::to_string(q.keys_line) + ": <code>" + keys_html(q.keys) +
            "</code></p></div>";
    *out += message_format(
        "<table class=\"answers\"><thead><tr><th>%s<th>%s<th>%s<th>%s<th>%s<th>%s<th>%s<th>%s<th>%s"
        "</thead><tbody>",
        "Ответ", "Студентов", "Сегодня", "С первой попытки", "С повторной", "Слабая треть", "Средняя", "Сильная",
        "Отметка");
    // Rows kept short (closing tags that HTML leaves optional left out): a
    // class answers hundreds of ways.
    int singles = 0, rest[3] = {0, 0, 0}, rest_count = 0;
    // The answers come sorted with the wrong ones first and the frequent ones first among them, so
    // the limit on single answers is used up by the wrong ones before the right ones get a turn.
    for (const ReportAnswer& a : q.answers) {
      // The && order matters: the counter moves only for an unflagged answer of a single run.
      // Flagged answers and those of several runs are shown however long the table is. With 27
      // such single answers, 20 get rows and 7 go into the closing line.
      if (a.runs == 1 && a.flag == ANSWER_FLAG_NONE && ++singles > SINGLE_ANSWERS_SHOWN) {
        ++rest_count;
        // Slot 0 takes right answers, slot 1 wrong ones, slot 2 whatever has neither verdict;
        // together they make up rest_count.
        ++rest[a.verdict == VERDICT_RIGHT ? 0 : a.verdict == VERDICT_WRONG ? 1 : 2];
        continue;
      }
      *out += "<tr><td class=\"a\">";
      *out += a.text.empty() ? message_format("<span class=\"few\">%s</span>", "(пустой ответ)") : esc(a.text);
      *out += "<td>" + std::to_string(a.runs);
      // The cells are opened and not closed, as the next <td> or <tr> closes them in HTML. Each
      // branch has to open exactly one cell, or the later columns and the style rules by column
      // number shift.
      switch (a.verdict) {
        case VERDICT_RIGHT:
          *out += std::string("<td class=\"r\">") + "верно";
          break;
        case VERDICT_WRONG:
          *out += std::string("<td class=\"w\">") + "неверно";
          break;
        case VERDICT_FAULT:
          *out += "<td class=\"f\">" + message_format("ошибка ключей: %s", esc(a.message).c_str());
          break;
        case VERDICT_NO_QUESTION: *out += "<td>—"; break;
      }
      *out += "<td>" + std::to_string(a.first) + "<td>" + std::to_string(a.later);
      // thirds runs from the lower to the upper third, the order of the three headings above.
      for (int t = 0; t < 3; ++t) *out += "<td>" + std::to_string(a.thirds[t]);
      *out += a.flag == ANSWER_KEY_TOO_STRICT ? std::string("<td class=\"f\">") + "ключ, возможно, слишком строгий"
              : a.flag == ANSWER_KEY_TOO_LENIENT ? std::string("<td class=\"f\">") + "ключ, возможно, слишком мягкий"
                                                 : std::string("<td>");
      *out += "\n";
    }
    // A single cell across all 9 columns; the colspan has to follow the number of headings.
    if (rest_count > 0)
      *out += "<tr><td class=\"few\" colspan=\"9\">" +
              message_format(
                  "и ещё %d разных ответов, каждый от одного студента: верных %d, "
                  "неверных %d",
                  rest_count, rest[0], rest[1]) +
              (rest[2] ? message_format(", с ошибкой ключей %d", rest[2]) : "") + "\n";
    *out += "</tbody></table>";
  }
}

// ---------------------------------------------------------------------------
// The paths

void lesson_paths(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3>", "Пути");
  // The order of the boxes: today's questions as the report lists them, then those today's lesson
  // no longer has. The latter must be included, because runs passed through them too.
  std::vector<int> order;
  for (const ReportQuestion& q : l.questions) order.push_back(q.number);
  for (int q : l.gone) order.push_back(q);
  std::vector<std::string> nodes{"начало"};
  // Turns a question number into its place in `nodes`, with the two ends under REPORT_START and
  // REPORT_END. With 3 questions and 1 that is gone, the start is 0, the questions are 1 to 4 and
  // the end is 5.
  std::map<int, int> node_of{{REPORT_START, 0}};
  for (int q : order) {
    // The size is read before the push, which makes it the index the new name is about to get.
    node_of[q] = int(nodes.size());
    nodes.push_back(message_format("вопрос %d", q));
  }
  // The end goes in last so that a run's way to it always leads down the picture, as the caption
  // explains the arrows.
  node_of[REPORT_END] = int(nodes.size());
  nodes.push_back("конец");
  std::vector<SvgEdge> edges;
  // Both ends of a transition need an entry in node_of: operator[] gives a number it does not know
  // the index 0, which is the start.
  for (const ReportTransition& t : l.transitions) edges.push_back(SvgEdge{node_of[t.from], node_of[t.to], t.runs});
  // Sorted by place in the picture, not by question number, so that picture and table share one
  // order and the table reads from the start downwards.
  std::sort(edges.begin(), edges.end(), [](const SvgEdge& a, const SvgEdge& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  *out += "<figure class=\"flow\">" + svg_flow(nodes, edges, "Переходы между вопросами") +
          message_format("<figcaption>%s</figcaption></figure>",
                         "Переходы между вопросами завершённых прохождений, в порядке ответов в "
                         "файлах: стрелка вниз справа — вперёд, слева — назад, петля — тот же "
                         "вопрос ещё раз; число — сколько раз прошли.");
  *out += message_format("<table class=\"paths\"><thead><tr><th>%s<th>%s<th>%s</thead><tbody>", "Откуда", "Куда",
                         "Сколько раз");
  // The names come from `nodes`, so the table calls a question just what its box does.
  for (const SvgEdge& e : edges)
    *out += "<tr><td>" + html_escape(nodes[size_t(e.from)]) + "</td><td>" + html_escape(nodes[size_t(e.to)]) +
            "</td><td class=\"n\">" + std::to_string(e.count) + "</td></tr>";
  *out += "</tbody></table>";
}

// The limits are spelled out in this text (20 runs, 3 common questions, 5 items, 0,9, 0,2 and 0,5)
// rather than formatted from the constants, so a change of STATS_MIN_RUNS, STATS_MIN_COMMON,
// LEADS_SHOWN or a FLAG_ threshold, or of a rule itself, has to be made here as well. The text is
// appended as it stands and not passed through message_format, hence the single percent signs and
// the ready-made tags.
const char* const METHODS =
    "<section class=\"methods\"><h2>Как считаются числа</h2><ul><li>Файл результатов не хранит оценку "
    "каждого ответа, поэтому каждый записанный ответ оценивается заново сегодняшними ключами занятия, "
    "так же, как их проверяет tutor. В числах вопроса вопрос, заданный студенту несколько раз, "
    "учитывается один раз, по последнему ответу; в таблицах ответов видна каждая попытка.</li><li>В "
    "расчёт входят только завершённые прохождения (в файле есть итоговые строки); идущие сейчас и "
    "прерванные считаются отдельно. Ни одно число не зависит от имён файлов и их "
    "порядка.</li><li><b>Лёгкость</b> вопроса — доля верных среди n прохождений, в которых он был задан; "
    "95 % интервал — интервал Уилсона.</li><li><b>Подготовка, различение и трудность</b> — по "
    "двухпараметрической логистической модели: вероятность верного ответа 1/(1 + e<sup>−(a·θ + "
    "c)</sup>), подготовка θ студентов распределена нормально (среднее 0, стандартное отклонение 1). "
    "Модель подобрана методом максимального маргинального правдоподобия (шаги EM, затем шаги Ньютона; "
    "интеграл по θ — квадратура Гаусса–Эрмита по 21 узлу) с мягкими ограничениями a ~ N(1; 1) и c ~ N(0; "
    "4²), чтобы оценки оставались конечными в маленьких группах. В правдоподобие прохождения входят "
    "только заданные ему вопросы: ветви выбирают вопрос по уже данным ответам, поэтому оценки не смещены "
    "ветвлением (а доли и корреляции по «заданным вопросам» смещены). Различение — a, трудность — −c/a; "
    "95 % интервалы — ±1,96 стандартной ошибки из наблюдаемой информации (формула Луиса), для трудности "
    "— дельта-методом, и только когда интервал различения не содержит 0. Вопросы, на которые все "
    "ответили одинаково, в модель не входят. Подготовка студента — апостериорное среднее θ.</li><li><b>r "
    "с остальными</b> — корреляция Пирсона между ответом на вопрос (верно 1, неверно 0) и числом верных "
    "ответов на остальные вопросы, с интервалом через z-преобразование Фишера; показывается только если "
    "каждому прохождению заданы одни и те же вопросы.</li><li><b>Отметки вопросов</b> ставятся, только "
    "если вопрос задан не меньше чем в 20 завершённых прохождениях (иначе — «мало данных»), и только "
    "если 95 % интервал целиком за порогом: «слишком лёгкий» — интервал лёгкости выше 0,9; «слишком "
    "трудный» — ниже 0,2; «отрицательное различение» — интервал различения ниже 0; «слабое различение» — "
    "интервал различения между 0 и 0,5; «все ответили верно», «никто не ответил верно». «Ключи с "
    "ошибкой» ставится всегда: это не статистика.</li><li><b>Трети</b>: студенты, которым задан вопрос, "
    "упорядочены по подготовке, оценённой по остальным вопросам; у равных — общий средний ранг, так что "
    "равные всегда в одной трети. Слабая треть — средний ранг не больше n/3 снизу, сильная — не больше "
    "n/3 сверху, остальные — средняя.</li><li><b>Отметки ключей</b> (при том же минимуме в 20 "
    "прохождений): средняя подготовка давших ответ студентов (по остальным вопросам) сравнивается с "
    "серединой между средней подготовкой оценённых верно и оценённых неверно (давшие ответ в обе группы "
    "не входят). «Ключ, возможно, слишком строгий» — ответ оценён неверным, а 95 % интервал разности "
    "целиком выше 0: давшие его похожи на ответивших верно; «слишком мягкий» — ответ оценён верным, а "
    "интервал целиком ниже 0.</li><li><b>С чего начать</b>: не больше 5 пунктов — сначала ключи с "
    "ошибкой, потом ответы с отметками ключей (больше студентов — выше), отрицательное различение, "
    "вопросы, на которые все или никто не ответили верно, слишком лёгкие и трудные, слабое различение; "
    "при равенстве — по номеру вопроса.</li><li><b>α Кронбаха</b> — по вопросам, заданным каждому "
    "завершённому прохождению, кроме тех, на которые все ответили одинаково: k/(k−1)·(1 − Σ дисперсий "
    "вопросов / дисперсия их суммы); 95 % интервал по Фелдту. Ошибка измерения — ст. отклонение этой "
    "суммы · √(1 − α), в верных ответах той же суммы. Меньше 20 прохождений или меньше 3 общих вопросов "
    "— «слишком мало данных».</li><li><b>Оценка сегодняшними ключами</b>: каждый заход на вопрос (ответы "
    "на него подряд) засчитывается по последнему ответу, как считает tutor: верный — 2 очка и "
    "засчитанный ответ; неверный — засчитанный ответ, если ключи запрещают самооценку (знак &amp;), и "
    "ничего, если после него занятие ушло по ветви N; записанные зачёты по самооценке (1 очко каждый) "
    "отдаются первым неверным заходам, где самооценка разрешена. Оценка — по доле очков, как в tutor. "
    "Что изменило оценку — ответы, которые, будучи оценены наоборот, дают записанную оценку. Без файла "
    "занятия ничего не пересчитывается.</li><li><b>Пути</b> — переходы от каждого ответа к следующему в "
    "порядке записи в файле.</li></ul></section>";

}  // namespace

// The page is built as one string with its styles inside, and the policy in its head admits
// nothing but inline styles: a script, a linked style sheet or an image file added later would be
// blocked by the browser. The figures therefore have to be part of the page itself.
std::string report_html(const ReportPage& page) {
  std::string out;
  // Room for 64 KiB at the start, to spare the many small appends some copying; it is no limit.
  out.reserve(64 << 10);
  std::string names;
  // Joined as plain UTF-8 and escaped once, when the title is put together.
  for (const LessonReport& l : page.lessons) names += (names.empty() ? "" : ", ") + u8(l.name);
  // TRANSLATORS: the language of the report page, as HTML names it.
  out += std::string("<!DOCTYPE html>\n<html lang=\"") + "ru" +
         "\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         message_format("Отчёт о вопросах: %s", html_escape(names).c_str()) + "</title><style>" + STYLE +
         "</style></head><body>\n";
  out += message_format("<h1>%s</h1>", "Как сработали вопросы занятий");
  out += "<p>" +
         message_format(page.unnamed ? "Папка курса: <code>%s</code>. Прочитано файлов результатов: %d, из "
                                       "них без темы занятия: %d. Все ответы оценены сегодняшними ключами; "
                                       "как считаются числа — в конце страницы."
                                     : "Папка курса: <code>%s</code>. Прочитано файлов результатов: %d. Все "
                                       "ответы оценены сегодняшними ключами; как считаются числа — в конце "
                                       "страницы.",
                        html_escape(page.folder).c_str(), page.files, page.unnamed) +
         "</p>";
  // Files that could not be read are named at the top, since the figures below lack them and the
  // reader should know it before trusting a count.
  if (!page.skipped.empty()) {
    out += message_format("<p class=\"flag\">%s</p><ul>", "Не прочитаны, в расчёт не вошли:");
    // EFBIG gets words of its own, which say what the limit is; the other codes use the system's
    // text, escaped like any other string.
    for (const ReadFailure& f : page.skipped)
      out += "<li><code>" + html_escape(f.file) + "</code>: " +
             html_escape(f.err == EFBIG ? "больше 16 МиБ — это не файл результатов tutor" : std::strerror(f.err)) +
             "</li>";
    out += "</ul>";
  }
  // With a single lesson there is nothing to choose from, so the list of links is left out.
  if (page.lessons.size() > 1) {
    out += "<nav><ul>";
    // Link and section take their anchor from the same index i, so both loops have to go through
    // page.lessons in the same order.
    for (size_t i = 0; i < page.lessons.size(); ++i)
      out += "<li><a href=\"#" + anchor_of(i) + "\">" + esc(page.lessons[i].name) + "</a></li>";
    out += "</ul></nav>";
  }
  for (size_t i = 0; i < page.lessons.size(); ++i) {
    const LessonReport& l = page.lessons[i];
    out += "\n<section class=\"lesson\" id=\"" + anchor_of(i) + "\"><h2>" +
           message_format("Занятие %s", esc(l.name).c_str()) + "</h2>";
    out += "<p>" +
           message_format(
               "Завершённых прохождений: %d. Не вошли в расчёт: идут сейчас — %d, "
               "прерваны — %d.",
               l.finished, l.under_way, l.broken_off) +
           "</p>";
    // Separates a lesson file that was not read (it is not there, another error, or no error code
    // at all) from one that was read but has no questions with keys. lesson_file is empty only in
    // the first case. The sections below are written all the same, for the counts and paths that
    // need no verdicts.
    if (!l.judged) {
      std::string why =
          l.lesson_file.empty()
              ? message_format("не прочитан (%s)", html_escape(l.lesson_error == ENOENT ? "его нет"
                                                               : l.lesson_error         ? std::strerror(l.lesson_error)
                                                                                        : "нет вопросов")
                                                       .c_str())
              : std::string("без вопросов с ключами");
      out += "<p class=\"flag\">" +
             message_format(
                 "Файл занятия %s.alb %s: ответы оценить нечем, %d завершённых "
                 "прохождений не оценены и не пересчитаны.",
                 esc(l.name).c_str(), why.c_str(), l.finished) +
             "</p>";
    }
    // From the advice down to the details: the leads come first, then the figures they rest on.
    // The functions only append to `out` and share nothing else, but the headings and the tags
    // they leave behind make up one section, closed after the last.
    lesson_leads(&out, l);
    lesson_summary(&out, l);
    lesson_breaks(&out, l);
    lesson_questions(&out, l);
    lesson_answers(&out, l);
    lesson_paths(&out, l);
    out += "</section>";
  }
  out += "\n";
  // Once for the whole page, after the last lesson, as the explanations are the same for all of
  // them; the texts above refer to it as the end of the page.
  out += METHODS;
  out += "\n</body></html>\n";
  return out;
}
