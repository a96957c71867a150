// The lesson report's question table as CSV.
#include "tutor-course/report_csv.h"

#include <charconv>

#include "platform/base/messages.h"
#include "tutor-course/csv_field.h"
#include "tutor-course/msg_text.h"
#include "tutor-course/report_flags.h"

std::string report_csv(const std::vector<LessonReport>& lessons) {
  // TRANSLATORS: the header row of the report's CSV, commas between the columns.
  std::string out = _("Lesson,Question,n,Right answers,Facility,Facility from,Facility to,r,r from,r to,"
                      "Discrimination,Discrimination from,Discrimination to,Difficulty,Difficulty from,"
                      "Difficulty to,Flags");
  out += "\r\n";
  // A figure that does not exist becomes an empty cell, so it cannot be taken for a real 0.
  // to_chars ignores the locale, so 0.5 is "0.5000" everywhere and never brings in a decimal
  // comma.
  auto num = [](bool has, double v) {
    if (!has) return std::string();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr);
  };
  for (const LessonReport& l : lessons) {
    for (size_t c = 0; c < l.questions.size(); ++c) {
      // items runs parallel to questions: both are indexed by the column of the run-by-question
      // table.
      const ItemFigures& f = l.items[c];
      IrtItem none;
      // Without a fit the list of items is empty, and the default item takes its place; its flags
      // are all false, so the discrimination and difficulty cells stay empty.
      const IrtItem& it = c < l.fit.items.size() ? l.fit.items[c] : none;
      // When runs were asked different questions, their rest scores are sums over different sets
      // and the correlation is left out.
      bool r_holds = l.same_questions && f.has_r;
      std::string flags;
      for (const std::string& t : report_question_flags(l, c)) flags += (flags.empty() ? "" : "; ") + t;
      // The cells must keep the order and number of the header's columns, 17 in all; a change to
      // one needs the same change to the other.
      std::vector<std::string> cells = {msg_text(l.name),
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
      // The commas between cells are added outside csv_field, so only the contents of a cell pass
      // through it.
      for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csv_field(cells[i]);
      out += "\r\n";
    }
  }
  return out;
}
