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

// The grade words as the results files hold them: tutor's own.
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
  return message_format(_("Question %d. %s"), q.number, esc(q.heading).c_str());
}

// The same, its text cut for a table row.
std::string question_short_name(const ReportQuestion& q) {
  return message_format(_("Question %d. %s"), q.number, short_text(q).c_str());
}

// ---------------------------------------------------------------------------
// Where to begin

void lesson_leads(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3>", _("Where to begin"));
  if (!l.judged) {
    *out += message_format("<p>%s</p>", _("The answers are not judged: there is no lesson file, or it has no "
                                          "questions with keys."));
    return;
  }
  std::vector<ReportLead> leads = report_leads(l);
  if (leads.empty()) {
    *out += "<p>" +
            message_format(_("Nothing stands out: no question and no key is flagged by the rules at the end of the "
                             "page (with %d finished runs)."),
                           l.finished) +
            "</p>";
    return;
  }
  *out += "<ol class=\"leads\">";
  for (const ReportLead& lead : leads) {
    const ReportQuestion* q = nullptr;
    for (const ReportQuestion& rq : l.questions)
      if (rq.number == lead.question) q = &rq;
    *out += "<li><b>" + message_format(_("Question %d"), lead.question) + "</b>";
    if (q) *out += message_format(_(" (\"%s\")"), short_text(*q).c_str());
    if (!lead.answer.empty()) *out += message_format(_(", answer <code>%s</code>"), esc(lead.answer).c_str());
    *out += ": " + html_escape(lead.why) + "</li>";
  }
  *out += "</ol>";
}

// ---------------------------------------------------------------------------
// The whole lesson

void lesson_summary(std::string* out, const LessonReport& l) {
  const ScaleFigures& s = l.scale;
  *out += message_format("<h3>%s</h3>", _("The whole lesson"));
  *out += message_format("<table><thead><tr><th>%s<th>%s<th>%s</thead><tbody>", _("Figure"), _("Value"),
                         _("What it means"));
  auto row = [&](const std::string& k, const std::string& v, const std::string& means) {
    *out += "<tr><td>" + k + "</td><td>" + v + "</td><td class=\"note\">" + means + "</td></tr>";
  };
  row(_("Finished runs"), std::to_string(l.finished),
      _("students who reached a grade (one student may have run the lesson more than once)"));
  row(message_format(_("Right answers (of %d questions asked of anyone)"), l.max_score),
      s.score.n ? message_format(_("mean %s, median %s, standard deviation %s, lowest %s, highest %s"),
                                 ru_number(s.score.mean, 2).c_str(), ru_number(s.score.median, 1).c_str(),
                                 s.score.has_sd ? ru_number(s.score.sd, 2).c_str() : "—", whole(s.score.min).c_str(),
                                 whole(s.score.max).c_str())
                : std::string("—"),
      _("how many questions today's keys count as right; the branches ask different students different numbers "
        "of questions, so this number is no measure of preparation"));
  std::vector<double> points;
  for (const ReportRun& r : l.runs) points.push_back(r.points);
  Summary p = stats_summary(points);
  row(_("Recorded points (2 for a right answer, 1 by self-assessment)"),
      p.n ? message_format(_("mean %s, median %s, lowest %s, highest %s"), ru_number(p.mean, 2).c_str(),
                           ru_number(p.median, 1).c_str(), whole(p.min).c_str(), whole(p.max).c_str())
          : std::string("—"),
      _("as tutor counted them"));
  std::string alpha;
  if (!s.enough || !s.has_alpha) {
    alpha = message_format(_("<span class=\"few\">too few data</span> (at least %d runs and %d questions asked of "
                             "everyone are needed; here %d and %d)"),
                           STATS_MIN_RUNS, STATS_MIN_COMMON, l.finished, s.common);
  } else {
    alpha = message_format(_("Cronbach's α %s (95 %%: %s) over %d questions asked of everyone; the sum of right "
                             "answers over them: mean %s of %d, error of measurement %s"),
                           ru_number(s.alpha, 2).c_str(), interval(s.alpha_ci, 2).c_str(), s.alpha_items,
                           ru_number(s.alpha_total.mean, 2).c_str(), s.alpha_items,
                           s.has_sem ? message_format(_("± %s right answers of this sum"), ru_number(s.sem, 2).c_str()).c_str()
                                     : _("undefined (α < 0)"));
  }
  if (!s.constant_common.empty()) {
    alpha += _("; left out (everyone answered alike):");
    for (int c : s.constant_common) alpha += " " + std::to_string(l.questions[size_t(c)].number);
  }
  row(_("Consistency"), alpha,
      _("how much of the spread of the sums of right answers is no chance: 1 all of it, 0 none; the error of "
        "measurement is by how many right answers a student's sum may differ from the \"true\" one by chance"));
  if (l.judged)
    row(_("Today's keys would grade otherwise than recorded"), message_format(_("%d of %d"), l.regraded, l.finished),
        _("runs that today's keys would give another grade"));
  else
    row(_("Grades by today's keys"), _("not judged"), _("there is no lesson file with questions: nothing to grade again with"));
  *out += "</tbody></table>";

  std::vector<SvgBar> score_bars;
  std::vector<int> by_score(size_t(l.max_score) + 1, 0);
  for (const ReportRun& r : l.runs)
    if (r.score >= 0 && r.score <= l.max_score) ++by_score[size_t(r.score)];
  for (size_t i = 0; i < by_score.size(); ++i) score_bars.push_back(SvgBar{std::to_string(i), by_score[i]});
  *out += "<figure class=\"hist-scores\">" + svg_bars(score_bars, 24, _("Spread of the right answers")) +
          message_format("<figcaption>%s</figcaption></figure>", _("How many runs got each number of right answers"));

  int by_grade[GRADE_COUNT + 1] = {};
  for (const ReportRun& r : l.runs) {
    int g = GRADE_COUNT;
    for (int k = 0; k < GRADE_COUNT; ++k)
      if (dos_same_name(r.grade, grade_word(Grade(k)))) g = k;
    ++by_grade[g];
  }
  std::vector<SvgBar> grade_bars;
  for (int k = 0; k < GRADE_COUNT; ++k) grade_bars.push_back(SvgBar{GRADE_LABELS[k], by_grade[k]});
  if (by_grade[GRADE_COUNT]) grade_bars.push_back(SvgBar{_("other"), by_grade[GRADE_COUNT]});
  *out += "<figure class=\"hist-grades\">" + svg_bars(grade_bars, 116, _("Recorded grades")) +
          message_format("<figcaption>%s</figcaption></figure>", _("Recorded grades: how many runs got each"));

  if (l.regraded > 0) {
    *out += message_format("<h4>%s</h4>", _("Runs that today's keys would grade otherwise"));
    *out += message_format("<table><thead><tr><th>%s<th>%s<th>%s<th>%s<th>%s</thead><tbody>", _("File"), _("Surname"),
                           _("Recorded"), _("Today"), _("What changed the grade"));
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
        why += (why.empty() ? "" : "; ") +
               message_format(_("question %d, answer <code>%s</code>"), q, text.empty() ? _("(empty)") : esc(text).c_str());
      td(out, why.empty() ? message_format("<span class=\"few\">%s</span>", _("no single change"))
                          : message_format(_("judged otherwise today: %s"), why.c_str()));
      *out += "</tr>";
    }
    *out += "</tbody></table>";
    if (l.regraded > REGRADED_SHOWN)
      *out += "<p class=\"note\">" + message_format(_("and %d runs more."), l.regraded - REGRADED_SHOWN) + "</p>";
  }
}

// Where the runs that did not finish stopped.
void lesson_breaks(std::string* out, const LessonReport& l) {
  if (l.broken_off == 0) return;
  *out += message_format("<h4>%s</h4><p class=\"note\">%s</p>", _("Where runs broke off"),
                         _("The last question the student answered before the lesson broke off (the computer "
                           "switched off, the window closed)."));
  *out += message_format("<table class=\"breaks\"><thead><tr><th>%s<th>%s</thead><tbody>", _("Question"),
                         _("Broken off"));
  if (l.broken_before_first)
    *out += message_format("<tr><td>%s</td><td class=\"n\">%d</td></tr>", _("before the first answer"),
                           l.broken_before_first);
  for (const auto& [q, n] : l.broken_at) {
    std::string name = message_format(_("Question %d"), q);
    for (const ReportQuestion& rq : l.questions)
      if (rq.number == q) name = question_short_name(rq);
    *out += "<tr><td>" + name + "</td><td class=\"n\">" + std::to_string(n) + "</td></tr>";
  }
  *out += "</tbody></table>";
}

// ---------------------------------------------------------------------------
// The questions

void lesson_questions(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3>", _("Questions"));
  std::vector<SvgPoint> points;
  std::vector<int> flat;
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ItemFigures& f = l.items[c];
    if (c < l.fit.items.size() && l.fit.items[c].fitted)
      points.push_back(SvgPoint{std::to_string(l.questions[c].number), f.facility, l.fit.items[c].a});
    else if (f.n > 0) flat.push_back(l.questions[c].number);
  }
  *out += "<figure class=\"scatter\">" + svg_scatter(points, _("Facility and discrimination of the questions")) +
          "<figcaption>" +
          _("Facility and discrimination: a point is a question (its number). Shaded bands: facility below 0.2 and "
            "above 0.9, discrimination below 0.5.");
  if (!flat.empty()) {
    *out += _(" No point (everyone answered alike, the discrimination is undefined):");
    for (int q : flat) *out += " " + std::to_string(q);
    *out += ".";
  }
  *out += "</figcaption></figure>";
  *out += message_format("<table class=\"items\"><thead><tr><th>%s<th>%s<th>%s<th>%s<th>%s<th>%s", _("Question"),
                         _("Asked"), _("Answered right"), _("Facility (95 %)"), _("Discrimination (95 %)"),
                         _("Difficulty (95 %)"));
  if (l.same_questions) *out += message_format("<th>%s", _("r with the rest (95 %)"));
  *out += message_format("<th>%s</thead><tbody>", _("Flags"));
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
  *out += std::string("<p class=\"note\">") +
          _("<b>Asked</b>: of how many finished runs the question was asked; <b>facility</b>: the share of right "
            "answers among them. <b>Discrimination</b>: how much more often better prepared students answer right: "
            "0, the answer does not depend on preparation; 1 and more, it tells them apart well; below 0, strong "
            "students answer worse than weak ones. <b>Difficulty</b>: at what preparation half of the students "
            "answer right (0 is the mean student of these runs, 1 one standard deviation stronger); undefined when "
            "the discrimination does not differ from zero. Both take into account which questions the branches "
            "asked of each student.");
  if (!l.same_questions)
    *out += _(" The correlation with the other answers (r) is not shown: the branches asked the students "
              "different questions, and it cannot compare questions then.");
  *out += "</p>";
  if (!l.gone.empty()) {
    *out += std::string("<p class=\"note\">") +
            _("Answers to questions that today's lesson file does not have (or that lack their end marks $ and #) "
              "are left out:");
    for (int q : l.gone) *out += " " + std::to_string(q);
    *out += ".</p>";
  }
}

// ---------------------------------------------------------------------------
// The answers

void lesson_answers(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3><p class=\"note\">%s</p>", _("Answers"),
                         _("Every answer of the finished runs, every try; the same answers (letter for letter) "
                           "together. The groups (weak, middle, strong third) go by the student's preparation as "
                           "the other questions show it."));
  for (const ReportQuestion& q : l.questions) {
    *out += "<div class=\"question-head\"><h4>" + question_name(q) + "</h4><p class=\"keys\">" + _("Keys, ") +
            html_escape(l.lesson_file) + ":" + std::to_string(q.keys_line) + ": <code>" + keys_html(q.keys) +
            "</code></p></div>";
    *out += message_format("<table class=\"answers\"><thead><tr><th>%s<th>%s<th>%s<th>%s<th>%s<th>%s<th>%s<th>%s<th>%s"
                           "</thead><tbody>",
                           _("Answer"), _("Students"), _("Today"), _("At the first try"), _("At a later one"),
                           _("Weak third"), _("Middle"), _("Strong"), _("Flag"));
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
      *out += a.text.empty() ? message_format("<span class=\"few\">%s</span>", _("(empty answer)")) : esc(a.text);
      *out += "<td>" + std::to_string(a.runs);
      switch (a.verdict) {
        case VERDICT_RIGHT: *out += std::string("<td class=\"r\">") + _("right"); break;
        case VERDICT_WRONG: *out += std::string("<td class=\"w\">") + _("wrong"); break;
        case VERDICT_FAULT: *out += "<td class=\"f\">" + message_format(_("keys fault: %s"), esc(a.message).c_str()); break;
        case VERDICT_NO_QUESTION: *out += "<td>—"; break;
      }
      *out += "<td>" + std::to_string(a.first) + "<td>" + std::to_string(a.later);
      for (int t = 0; t < 3; ++t) *out += "<td>" + std::to_string(a.thirds[t]);
      *out += a.flag == ANSWER_KEY_TOO_STRICT    ? std::string("<td class=\"f\">") + _("the key may be too strict")
              : a.flag == ANSWER_KEY_TOO_LENIENT ? std::string("<td class=\"f\">") + _("the key may be too lenient")
                                                  : std::string("<td>");
      *out += "\n";
    }
    if (rest_count > 0)
      *out += "<tr><td class=\"few\" colspan=\"9\">" +
              message_format(_("and %d different answers more, each from one student: %d right, %d wrong"), rest_count,
                             rest[0], rest[1]) +
              (rest[2] ? message_format(_(", %d with faulty keys"), rest[2]) : "") + "\n";
    *out += "</tbody></table>";
  }
}

// ---------------------------------------------------------------------------
// The paths

void lesson_paths(std::string* out, const LessonReport& l) {
  *out += message_format("<h3>%s</h3>", _("Paths"));
  std::vector<int> order;
  for (const ReportQuestion& q : l.questions) order.push_back(q.number);
  for (int q : l.gone) order.push_back(q);
  std::vector<std::string> nodes{_("start")};
  std::map<int, int> node_of{{REPORT_START, 0}};
  for (int q : order) {
    node_of[q] = int(nodes.size());
    nodes.push_back(message_format(_("question %d"), q));
  }
  node_of[REPORT_END] = int(nodes.size());
  nodes.push_back(_("end"));
  std::vector<SvgEdge> edges;
  for (const ReportTransition& t : l.transitions) edges.push_back(SvgEdge{node_of[t.from], node_of[t.to], t.runs});
  std::sort(edges.begin(), edges.end(), [](const SvgEdge& a, const SvgEdge& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  *out += "<figure class=\"flow\">" + svg_flow(nodes, edges, _("Moves between the questions")) +
          message_format("<figcaption>%s</figcaption></figure>",
                         _("Moves between the questions of the finished runs, in the order of the answers in the "
                           "files: an arrow down on the right goes forward, on the left back, a loop is the same "
                           "question again; the number says how many times."));
  *out += message_format("<table class=\"paths\"><thead><tr><th>%s<th>%s<th>%s</thead><tbody>", _("From"), _("To"),
                         _("Times"));
  for (const SvgEdge& e : edges)
    *out += "<tr><td>" + html_escape(nodes[size_t(e.from)]) + "</td><td>" + html_escape(nodes[size_t(e.to)]) +
            "</td><td class=\"n\">" + std::to_string(e.count) + "</td></tr>";
  *out += "</tbody></table>";
}

const char* const METHODS = N_(
    // xgettext:no-c-format
    "<section class=\"methods\"><h2>How the figures are computed</h2><ul><li>A results file does not keep "
    "the verdict of each answer, so every recorded answer is judged again with today's keys of the "
    "lesson, as tutor judges them. In a question's figures a question asked of a student more than once "
    "counts once, by its last answer; the tables of answers show every try.</li><li>Only finished runs "
    "count (the file has the closing lines); runs under way and broken off are counted apart. No figure "
    "depends on the names of the files or their order.</li><li>A question's <b>facility</b> is the share "
    "of right answers among the n runs that were asked it; the 95 % interval is the Wilson "
    "interval.</li><li><b>Preparation, discrimination and difficulty</b> come from the two-parameter "
    "logistic model: the probability of a right answer is 1/(1 + e<sup>−(a·θ + c)</sup>), and the "
    "students' preparation θ is normally distributed (mean 0, standard deviation 1). The model is fitted "
    "by maximum marginal likelihood (EM steps, then Newton steps; the integral over θ by Gauss–Hermite "
    "quadrature on 21 nodes) with soft limits a ~ N(1; 1) and c ~ N(0; 4²), so that the estimates stay "
    "finite in small groups. The likelihood of a run takes only the questions it was asked: the branches "
    "choose a question by the answers already given, so the estimates are not biased by the branching "
    "(while shares and correlations over \"the questions asked\" are). The discrimination is a, the "
    "difficulty −c/a; the 95 % intervals are ±1.96 standard errors from the observed information "
    "(Louis's formula), for the difficulty by the delta method, and only when the interval of the "
    "discrimination does not hold 0. Questions everyone answered alike are left out of the model. A "
    "student's preparation is the posterior mean of θ.</li><li><b>r with the rest</b> is the Pearson "
    "correlation between the answer to the question (right 1, wrong 0) and the number of right answers "
    "to the other questions, with its interval through Fisher's z transformation; it is shown only when "
    "every run was asked the same questions.</li><li><b>Flags of the questions</b> are set only when the "
    "question was asked in at least 20 finished runs (otherwise \"too few data\"), and only when the 95 % "
    "interval lies wholly beyond the threshold: \"too easy\", the interval of the facility above 0.9; \"too "
    "hard\", below 0.2; \"negative discrimination\", the interval of the discrimination below 0; \"weak "
    "discrimination\", the interval of the discrimination between 0 and 0.5; \"everyone answered right\", "
    "\"nobody answered right\". \"Faulty keys\" is always set: it is no statistic.</li><li><b>Thirds</b>: "
    "the students who were asked the question are ordered by their preparation as the other questions "
    "show it; equal ones share their mean rank, so equal ones are always in one third. The weak third "
    "has a mean rank of at most n/3 from the bottom, the strong one at most n/3 from the top, the rest "
    "are the middle.</li><li><b>Flags of the keys</b> (with the same minimum of 20 runs): the mean "
    "preparation of the students who gave the answer (by the other questions) is compared with the "
    "middle between the mean preparation of those judged right and of those judged wrong (the ones who "
    "gave the answer are in neither group). \"The key may be too strict\": the answer is judged wrong, and "
    "the 95 % interval of the difference lies wholly above 0: those who gave it are like those who "
    "answered right; \"too lenient\": the answer is judged right, and the interval lies wholly below "
    "0.</li><li><b>Where to begin</b>: at most 5 points, first faulty keys, then answers with flags of "
    "the keys (more students higher), negative discrimination, questions that everyone or nobody "
    "answered right, too easy and too hard ones, weak discrimination; on a tie by the number of the "
    "question.</li><li><b>Cronbach's α</b> is taken over the questions asked of every finished run, but "
    "those everyone answered alike: k/(k−1)·(1 − Σ variances of the questions / variance of their sum); "
    "the 95 % interval by Feldt. The error of measurement is the standard deviation of this sum · √(1 − "
    "α), in right answers of the same sum. Fewer than 20 runs or fewer than 3 common questions give \"too "
    "few data\".</li><li><b>The grade by today's keys</b>: every turn at a question (its answers in a "
    "row) counts by its last answer, as tutor counts: a right one gives 2 points and a counted answer; a "
    "wrong one a counted answer when the keys forbid self-assessment (the sign &amp;), and nothing when "
    "the lesson went on along its N branch after it; the recorded credits by self-assessment (1 point "
    "each) go to the first wrong turns where self-assessment is allowed. The grade goes by the share of "
    "the points, as in tutor. What changed the grade: the answers that, judged the other way, give the "
    "recorded grade. Without the lesson file nothing is graded again.</li><li><b>Paths</b> are the moves "
    "from each answer to the next in the order the file records them.</li></ul></section>");

}  // namespace

std::string report_html(const ReportPage& page) {
  std::string out;
  out.reserve(64 << 10);
  std::string names;
  for (const LessonReport& l : page.lessons) names += (names.empty() ? "" : ", ") + u8(l.name);
  // TRANSLATORS: the language of the report page, as HTML names it.
  out += std::string("<!DOCTYPE html>\n<html lang=\"") + _("en") + "\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + message_format(_("Report on the questions: %s"), html_escape(names).c_str()) + "</title><style>" +
         STYLE + "</style></head><body>\n";
  out += message_format("<h1>%s</h1>", _("How the questions of the lessons worked"));
  out += "<p>" +
         message_format(page.unnamed ? _("Course folder: <code>%s</code>. Results files read: %d, %d of them without a "
                                         "lesson topic. Every answer is judged with today's keys; how the figures are "
                                         "computed is at the end of the page.")
                                     : _("Course folder: <code>%s</code>. Results files read: %d. Every answer is "
                                         "judged with today's keys; how the figures are computed is at the end of the "
                                         "page."),
                        html_escape(page.folder).c_str(), page.files, page.unnamed) +
         "</p>";
  if (!page.skipped.empty()) {
    out += message_format("<p class=\"flag\">%s</p><ul>", _("Not read, left out:"));
    for (const ReadFailure& f : page.skipped)
      out += "<li><code>" + html_escape(f.file) + "</code>: " +
             html_escape(f.err == EFBIG ? _("larger than 16 MiB: no results file of tutor") : std::strerror(f.err)) +
             "</li>";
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
    out += "\n<section class=\"lesson\" id=\"" + anchor_of(i) + "\"><h2>" +
           message_format(_("Lesson %s"), esc(l.name).c_str()) + "</h2>";
    out += "<p>" +
           message_format(_("Finished runs: %d. Left out: under way %d, broken off %d."), l.finished, l.under_way,
                          l.broken_off) +
           "</p>";
    if (!l.judged) {
      std::string why = l.lesson_file.empty()
                            ? message_format(_("not read (%s)"),
                                             html_escape(l.lesson_error == ENOENT ? _("there is none")
                                                         : l.lesson_error         ? std::strerror(l.lesson_error)
                                                                                  : _("no questions"))
                                                 .c_str())
                            : std::string(_("without questions with keys"));
      out += "<p class=\"flag\">" +
             message_format(_("The lesson file %s.alb %s: nothing to judge the answers with, %d finished runs are "
                              "not judged and not graded again."),
                            esc(l.name).c_str(), why.c_str(), l.finished) +
             "</p>";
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
  out += _(METHODS);
  out += "\n</body></html>\n";
  return out;
}
