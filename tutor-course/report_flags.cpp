// The flag rules and the ranking of "С чего начать".
#include "tutor-course/report_flags.h"

#include <algorithm>

#include "platform/base/messages.h"
#include "tutor-course/html_text.h"
#include "tutor-course/msg_text.h"

namespace {

// The first answer with VERDICT_FAULT speaks for the whole question, since a keys message means no
// answer to it is judged. The pointer leads into q.answers, so it holds only while the report
// does; a question without such an answer, or without answers at all, gives nullptr.
const ReportAnswer* keys_fault(const ReportQuestion& q) {
  for (const ReportAnswer& a : q.answers)
    if (a.verdict == VERDICT_FAULT) return &a;
  return nullptr;
}

// "1 студент", "3 студента", "5 студентов": the page is Russian whatever the
// locale of the command's messages.
std::string runs_word(int n) {
  // The ending goes by the last digit, except that 11 to 14 take the plural of "many": 21 gives
  // "студент", 22 "студента", 25 "студентов", but 12 and 112 give "студентов", because n % 100 is
  // 12 for both.
  int tens = n % 100, ones = n % 10;
  const char* word = (tens >= 11 && tens <= 14) || ones == 0 || ones >= 5 ? "студентов"
                     : ones == 1                                          ? "студент"
                                                                          : "студента";
  return std::to_string(n) + " " + word;
}

}  // namespace

std::vector<std::string> report_question_flags(const LessonReport& l, size_t c) {
  std::vector<std::string> flags;
  // items runs parallel to questions: column c is the same question in both, so c must be below
  // the size of each.
  const ItemFigures& f = l.items[c];
  // Checked before the minimum of runs, as faulty keys are a fact and not an estimate; this flag
  // can stand next to "мало данных".
  if (const ReportAnswer* a = keys_fault(l.questions[c]))
    flags.push_back(message_format("ключи с ошибкой: %s", msg_text(a->message).c_str()));
  if (f.n < STATS_MIN_RUNS) {
    flags.push_back(message_format("мало данных (n < %d)", STATS_MIN_RUNS));
    return flags;
  }
  // n is at least STATS_MIN_RUNS here, so right == n cannot mean 0 of 0. The two constant cases
  // come first because the interval alone would not show them reliably: 20 right of 20 has a
  // Wilson interval from about 0.84, which is not above 0.9.
  if (f.right == f.n)
    flags.push_back("все ответили верно");
  else if (f.right == 0)
    flags.push_back("никто не ответил верно");
  else if (f.facility_ci.has && f.facility_ci.low > FLAG_EASY)
    flags.push_back("слишком лёгкий (95 % интервал лёгкости выше 0,9)");
  else if (f.facility_ci.has && f.facility_ci.high < FLAG_HARD)
    flags.push_back("слишком трудный (95 % интервал лёгкости ниже 0,2)");
  // The fit can hold fewer items than there are questions, or none at all, so the column is
  // checked before its item is taken.
  const IrtItem* it = c < l.fit.items.size() ? &l.fit.items[c] : nullptr;
  if (it && it->fitted && it->a_ci.has) {
    // The discrimination flag comes on top of a facility flag, not instead of it. An interval that
    // contains 0, say -0.2 to 0.4, gives neither text: the sign is not settled.
    if (it->a_ci.high < 0)
      flags.push_back("отрицательное различение (95 % интервал различения ниже 0)");
    else if (it->a_ci.low > 0 && it->a_ci.high < FLAG_WEAK_A)
      flags.push_back("слабое различение (95 % интервал различения между 0 и 0,5)");
  }
  return flags;
}

std::vector<ReportLead> report_leads(const LessonReport& l) {
  std::vector<ReportLead> leads;
  for (size_t c = 0; c < l.questions.size(); ++c) {
    const ReportQuestion& q = l.questions[c];
    const ItemFigures& f = l.items[c];
    if (const ReportAnswer* a = keys_fault(q)) {
      leads.push_back(ReportLead{LEAD_KEYS_FAULT,
                                 q.number,
                                 {},
                                 f.n,
                                 message_format("ключи с ошибкой («%s»): tutor не может оценить ни один ответ.",
                                                msg_text(a->message).c_str())});
      // With faulty keys no verdict exists to build the other leads on, so the question gets this
      // single lead.
      continue;
    }
    // One question can give several leads here, one per flagged answer, and one more from the
    // chain below. These carry the runs that gave the answer, the question leads carry f.n.
    for (const ReportAnswer& a : q.answers) {
      if (a.flag == ANSWER_KEY_TOO_STRICT)
        leads.push_back(ReportLead{LEAD_TOO_STRICT, q.number, a.text, a.runs,
                                   message_format("ключи не принимают ответ, который дают сильные студенты (%s): "
                                                  "возможно, это верный ответ, и ключи стоит расширить.",
                                                  runs_word(a.runs).c_str())});
      if (a.flag == ANSWER_KEY_TOO_LENIENT)
        leads.push_back(ReportLead{LEAD_TOO_LENIENT, q.number, a.text, a.runs,
                                   message_format("ключи принимают ответ, который дают слабые студенты (%s): возможно, "
                                                  "это неверный ответ, и ключи стоит сузить.",
                                                  runs_word(a.runs).c_str())});
    }
    // From here on the leads rest on statistics. The chain gives at most one per question, the
    // first that fits in the order of LeadKind, while report_question_flags may show two for the
    // same figures.
    if (f.n < STATS_MIN_RUNS) continue;
    const IrtItem* it = c < l.fit.items.size() ? &l.fit.items[c] : nullptr;
    // Two degrees of the same finding: an interval of -1.2 to -0.1 is LEAD_NEGATIVE; an estimate
    // of -0.4 with -0.9 to 0.3 is only LEAD_NEGATIVE_LIKELY, as it reaches above 0 but stays below
    // FLAG_WEAK_A.
    if (it && it->fitted && it->a_ci.has && it->a_ci.high < 0)
      leads.push_back(ReportLead{LEAD_NEGATIVE,
                                 q.number,
                                 {},
                                 f.n,
                                 "сильные студенты отвечают на него хуже слабых, и это не случайность: "
                                 "проверьте формулировку и ключи."});
    else if (it && it->fitted && it->a_ci.has && it->a < 0 && it->a_ci.high < FLAG_WEAK_A)
      leads.push_back(ReportLead{LEAD_NEGATIVE_LIKELY,
                                 q.number,
                                 {},
                                 f.n,
                                 message_format("сильные студенты, по-видимому, отвечают на него хуже слабых "
                                                "(различение %s, 95 %% интервал %s … %s): проверьте формулировку и "
                                                "ключи.",
                                                ru_number(it->a, 2).c_str(), ru_number(it->a_ci.low, 2).c_str(),
                                                ru_number(it->a_ci.high, 2).c_str())});
    else if (f.right == f.n || f.right == 0)
      leads.push_back(ReportLead{LEAD_CONSTANT,
                                 q.number,
                                 {},
                                 f.n,
                                 f.right
                                     ? message_format("все %d ответили верно: вопрос ничего не различает.", f.n)
                                     : message_format("никто из %d не ответил верно: проверьте вопрос и ключи.", f.n)});
    else if (f.facility_ci.low > FLAG_EASY || f.facility_ci.high < FLAG_HARD)
      leads.push_back(ReportLead{LEAD_EASY_OR_HARD,
                                 q.number,
                                 {},
                                 f.n,
                                 f.facility_ci.low > FLAG_EASY
                                     ? "почти все отвечают верно: вопрос мало что различает."
                                     : "почти никто не отвечает верно: вопрос, возможно, слишком труден или "
                                       "ключи слишком строги."});
    else if (it && it->fitted && it->a_ci.has && it->a_ci.low > 0 && it->a_ci.high < FLAG_WEAK_A)
      leads.push_back(
          ReportLead{LEAD_WEAK, q.number, {}, f.n, "ответ на него почти не зависит от подготовки студента."});
  }
  // The kind outweighs the number of runs: a strict key seen in 3 runs stands before a constant
  // question asked in 40. The answer text, compared by its bytes, settles the last tie, so the
  // order does not hang on how the answers were gathered.
  std::stable_sort(leads.begin(), leads.end(), [](const ReportLead& a, const ReportLead& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.runs != b.runs) return a.runs > b.runs;
    if (a.question != b.question) return a.question < b.question;
    return a.answer < b.answer;
  });
  // Cut only after sorting, so that what drops out is the least important; five faulty keys leave
  // no room for anything else.
  if (leads.size() > LEADS_SHOWN) leads.resize(LEADS_SHOWN);
  return leads;
}
