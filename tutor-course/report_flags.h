// The flags of the lesson report and its first section, "С чего начать":
// each a rule over the figures of report_data, with the rule's words for
// the page. A flag stands only where its 95 % interval lies wholly beyond
// its threshold, and no statistical flag stands on a question asked in
// fewer than STATS_MIN_RUNS finished runs.
#pragma once
#include <string>
#include <vector>

#include "tutor-course/report_data.h"

// Thresholds of the question flags.
constexpr double FLAG_EASY = 0.9;   // facility interval above: too easy
constexpr double FLAG_HARD = 0.2;   // facility interval below: too hard
constexpr double FLAG_WEAK_A = 0.5; // discrimination interval below (and above 0): weak
enum { LEADS_SHOWN = 5 };

// The flags of question column `c`, each with its rule (UTF-8).
std::vector<std::string> report_question_flags(const LessonReport& l, size_t c);

enum LeadKind {
  LEAD_KEYS_FAULT,     // the keys give a message: no answer is judged
  LEAD_TOO_STRICT,     // an answer of strong runs refused
  LEAD_TOO_LENIENT,    // an answer of weak runs accepted
  LEAD_NEGATIVE,       // the stronger answer it worse, beyond doubt
  LEAD_NEGATIVE_LIKELY,  // estimated below 0, its interval reaching only a little above
  LEAD_CONSTANT,       // nobody or everybody right
  LEAD_EASY_OR_HARD,
  LEAD_WEAK,
};

struct ReportLead {
  LeadKind kind;
  int question;
  std::string answer;  // CP866; empty for a lead about the whole question
  int runs;            // the runs behind it
  std::string why;     // UTF-8, one sentence
};

// The few questions and keys most worth a look, most important first (by
// kind, then by how many runs are behind it, then by question number),
// at most LEADS_SHOWN; empty when nothing stands out.
std::vector<ReportLead> report_leads(const LessonReport& l);
