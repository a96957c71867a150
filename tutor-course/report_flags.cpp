// The flag rules and the ranking of "С чего начать".
#include "tutor-course/report_flags.h"

#include <algorithm>

#include "platform/base/messages.h"
#include "tutor-course/html_text.h"
#include "tutor-course/msg_text.h"

namespace {

const ReportAnswer* keys_fault(const ReportQuestion& q) {
  for (const ReportAnswer& a : q.answers)
    if (a.verdict == VERDICT_FAULT) return &a;
  return nullptr;
}

std::string runs_word(int n) { return message_format(P_("%d student", "%d students", n), n); }

}  // namespace

std::vector<std::string> report_question_flags(const LessonReport& l, size_t c) {
  std::vector<std::string> flags;
  const ItemFigures& f = l.items[c];
  if (const ReportAnswer* a = keys_fault(l.questions[c])) flags.push_back(message_format(_("faulty keys: %s"), msg_text(a->message).c_str()));
  if (f.n < STATS_MIN_RUNS) {
    flags.push_back(message_format(_("too few data (n < %d)"), STATS_MIN_RUNS));
    return flags;
  }
  if (f.right == f.n) flags.push_back(_("everyone answered right"));
  else if (f.right == 0) flags.push_back(_("nobody answered right"));
  else if (f.facility_ci.has && f.facility_ci.low > FLAG_EASY)
    // xgettext:no-c-format
    flags.push_back(_("too easy (the 95 % interval of the facility lies above 0.9)"));
  else if (f.facility_ci.has && f.facility_ci.high < FLAG_HARD)
    // xgettext:no-c-format
    flags.push_back(_("too hard (the 95 % interval of the facility lies below 0.2)"));
  const IrtItem* it = c < l.fit.items.size() ? &l.fit.items[c] : nullptr;
  if (it && it->fitted && it->a_ci.has) {
    // xgettext:no-c-format
    if (it->a_ci.high < 0) flags.push_back(_("negative discrimination (the 95 % interval of the discrimination lies below 0)"));
    else if (it->a_ci.low > 0 && it->a_ci.high < FLAG_WEAK_A)
      // xgettext:no-c-format
      flags.push_back(_("weak discrimination (the 95 % interval of the discrimination lies between 0 and 0.5)"));
  }
  return flags;
}

std::vector<ReportLead> report_leads(const LessonReport& l) {
  std::vector<ReportLead> leads;
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ReportQuestion& q = l.questions[c];
    const ItemFigures& f = l.items[c];
    if (const ReportAnswer* a = keys_fault(q)) {
      leads.push_back(ReportLead{LEAD_KEYS_FAULT, q.number, {}, f.n,
                                 message_format(_("faulty keys (\"%s\"): tutor cannot judge any answer."),
                                                msg_text(a->message).c_str())});
      continue;
    }
    for (const ReportAnswer& a : q.answers) {
      if (a.flag == ANSWER_KEY_TOO_STRICT)
        leads.push_back(ReportLead{LEAD_TOO_STRICT, q.number, a.text, a.runs,
                                   message_format(_("the keys refuse an answer that strong students give (%s): it "
                                                    "may be right, and the keys may need to accept it."),
                                                  runs_word(a.runs).c_str())});
      if (a.flag == ANSWER_KEY_TOO_LENIENT)
        leads.push_back(ReportLead{LEAD_TOO_LENIENT, q.number, a.text, a.runs,
                                   message_format(_("the keys accept an answer that weak students give (%s): it may "
                                                    "be wrong, and the keys may need to refuse it."),
                                                  runs_word(a.runs).c_str())});
    }
    if (f.n < STATS_MIN_RUNS) continue;
    const IrtItem* it = c < l.fit.items.size() ? &l.fit.items[c] : nullptr;
    if (it && it->fitted && it->a_ci.has && it->a_ci.high < 0)
      leads.push_back(ReportLead{LEAD_NEGATIVE, q.number, {}, f.n,
                                 _("strong students answer it worse than weak ones, and not by chance: check its "
                                   "wording and its keys.")});
    else if (it && it->fitted && it->a_ci.has && it->a < 0 && it->a_ci.high < FLAG_WEAK_A)
      leads.push_back(ReportLead{LEAD_NEGATIVE_LIKELY, q.number, {}, f.n,
                                 message_format(_("strong students seem to answer it worse than weak ones "
                                                  "(discrimination %s, 95 %% interval %s … %s): check its wording and "
                                                  "its keys."),
                                                ru_number(it->a, 2).c_str(), ru_number(it->a_ci.low, 2).c_str(),
                                                ru_number(it->a_ci.high, 2).c_str())});
    else if (f.right == f.n || f.right == 0)
      leads.push_back(ReportLead{LEAD_CONSTANT, q.number, {}, f.n,
                                 f.right ? message_format(_("all %d answered right: the question tells nobody apart."), f.n)
                                         : message_format(_("none of %d answered right: check the question and its keys."),
                                                          f.n)});
    else if (f.facility_ci.low > FLAG_EASY || f.facility_ci.high < FLAG_HARD)
      leads.push_back(ReportLead{LEAD_EASY_OR_HARD, q.number, {}, f.n,
                                 f.facility_ci.low > FLAG_EASY ? _("almost everyone answers right: the question tells "
                                                                   "little apart.")
                                                               : _("almost nobody answers right: the question may be "
                                                                   "too hard, or its keys too strict.")});
    else if (it && it->fitted && it->a_ci.has && it->a_ci.low > 0 && it->a_ci.high < FLAG_WEAK_A)
      leads.push_back(ReportLead{LEAD_WEAK, q.number, {}, f.n,
                                 _("its answers hardly depend on how well the student is prepared.")});
  }
  std::stable_sort(leads.begin(), leads.end(), [](const ReportLead& a, const ReportLead& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.runs != b.runs) return a.runs > b.runs;
    if (a.question != b.question) return a.question < b.question;
    return a.answer < b.answer;
  });
  if (leads.size() > LEADS_SHOWN) leads.resize(LEADS_SHOWN);
  return leads;
}
