// Reading a results file back line by line, in the order its writer wrote it.
#include "tutor/files/results_read.h"

#include "platform/base/dosfile.h"
#include "tutor/files/results_lines.h"
#include "tutor/files/number_text.h"

enum ReaderState {
  READ_LOG,     // between answers (the surname and topic lines come first)
  READ_ANSWER,  // the line after a question line: the answer
  READ_REST,    // more lines of an answer that held a line feed, up to the rule
};

static bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A line that begins with a label ("Фамилия: "); a line that lost the
// blank after the colon counts as well.
static bool labelled(std::string_view line, std::string_view label, std::string* value) {
  std::string_view bare = label.substr(0, label.size() - 1);
  if (!starts_with(line, bare)) return false;
  std::string_view rest = line.substr(bare.size());
  if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  *value = std::string(rest);
  return true;
}

void results_reader_start(ResultsReader* r, ResultsRecord* out) {
  *out = ResultsRecord{};
  r->out = out;
  r->state = READ_LOG;
  r->open = nullptr;
}

// "Вопрос N 5   время: 14:30:02": the question number and the time.
static bool question_line(std::string_view line, ResultsAnswer* a) {
  if (!starts_with(line, RESULTS_QUESTION)) return false;
  std::string_view rest = line.substr(RESULTS_QUESTION.size());
  size_t used = 0;
  double n = number_read(rest, &used);
  size_t at = rest.find(RESULTS_TIME, used);
  if (used == 0 || at == std::string_view::npos) return false;
  a->question = int(n);
  a->time = std::string(rest.substr(at + RESULTS_TIME.size()));
  a->text.clear();
  return true;
}

// A summary line: its label and number, or the grade word.
static void summary_line(ResultsRecord* rec, std::string_view line) {
  if (starts_with(line, RESULTS_GRADE)) {
    rec->has_totals = true;
    rec->grade = std::string(line.substr(RESULTS_GRADE.size()));
  } else if (starts_with(line, RESULTS_RIGHT)) {
    rec->right = number_read(line.substr(RESULTS_RIGHT.size()));
  } else if (starts_with(line, RESULTS_SELF)) {
    rec->self_assessed = number_read(line.substr(RESULTS_SELF.size()));
  } else if (starts_with(line, RESULTS_WRONG)) {
    rec->wrong = number_read(line.substr(RESULTS_WRONG.size()));
  } else if (starts_with(line, RESULTS_MINUTES)) {
    rec->has_minutes = true;
    rec->minutes = number_read(line.substr(RESULTS_MINUTES.size()));
  }
}

void results_reader_line(ResultsReader* r, std::string_view line) {
  ResultsRecord* rec = r->out;
  switch (r->state) {
    case READ_ANSWER:
      r->open->text = std::string(line);
      r->state = READ_REST;
      return;
    case READ_REST:
      if (line == RESULTS_RULE) {
        r->state = READ_LOG;
        r->open = nullptr;
      } else {
        r->open->text += '\n';
        r->open->text += line;
      }
      return;
    default: break;
  }
  ResultsAnswer a;
  if (question_line(line, &a)) {
    rec->answers.push_back(std::move(a));
    r->open = &rec->answers.back();
    r->state = READ_ANSWER;
  } else if (!rec->has_surname && rec->answers.empty() && labelled(line, RESULTS_SURNAME, &rec->surname)) {
    rec->has_surname = true;
  } else if (!rec->has_topic && rec->answers.empty() && labelled(line, RESULTS_TOPIC, &rec->topic)) {
    rec->has_topic = true;
  } else {
    summary_line(rec, line);
  }
}

void results_parse(std::string_view text, ResultsRecord* out) {
  ResultsReader r;
  results_reader_start(&r, out);
  size_t end = text.find(DOS_EOF_BYTE);
  if (end != std::string_view::npos) text = text.substr(0, end);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t stop = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, stop - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    results_reader_line(&r, line);
    pos = stop + 1;
  }
}
