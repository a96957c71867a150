// The lesson report's reading of results files: arbitrary bytes as a lesson
// and results files (pieces split at "\xFF\xFF": the lesson first, then one
// results file each; with no split, a fixed lesson), gathered, judged and
// written as the page and the CSV. The counts must add up and the page must
// hold nothing of the files unescaped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tutor-course/report_csv.h"
#include "tutor-course/report_data.h"
#include "tutor-course/report_html.h"

namespace {

const char LESSON[] =
    "[1] 2V 3N 1P\r\nQ1 $\r\nA #\r\n\"a\" V \"b\"\r\n[2] 3V 2T\r\nQ2 $\r\nA #\r\n\"c\" &\r\n[3]\r\nQ3 $\r\nA #\r\n-\"d\"\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  for (size_t pos = 0;;) {
    size_t cut = in.find("\xFF\xFF", pos);
    pieces.push_back(in.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos));
    if (cut == std::string_view::npos) break;
    pos = cut + 2;
  }
  std::string lesson = pieces.size() > 1 ? std::string(pieces[0]) : std::string(LESSON);
  ReportLogs logs;
  for (size_t i = pieces.size() > 1 ? 1 : 0; i < pieces.size(); ++i)
    report_log_file(&logs, "OT" + std::to_string(i) + ".stu", pieces[i], i % 3 == 2);
  ReportPage page;
  page.files = int(pieces.size());
  for (const LessonLog& log : logs.lessons) {
    LessonReport r = report_lesson(log, "L.alb", &lesson, 0);
    FUZZ_CHECK(r.finished + r.under_way + r.broken_off == int(log.runs.size()));
    FUZZ_CHECK(r.items.size() == r.questions.size());
    FUZZ_CHECK(r.regraded <= r.finished);
    for (size_t c = 0; c < r.questions.size(); ++c) {
      const ItemFigures& f = r.items[c];
      FUZZ_CHECK(f.n <= r.finished && f.right <= f.n);
      FUZZ_CHECK(f.facility >= 0 && f.facility <= 1);
      FUZZ_CHECK(!f.has_r || (f.r >= -1 && f.r <= 1));
      int runs = 0;
      for (const ReportAnswer& a : r.questions[c].answers) {
        FUZZ_CHECK(a.runs > 0 && a.thirds[0] + a.thirds[1] + a.thirds[2] == a.runs);
        FUZZ_CHECK(a.first + a.later >= a.runs);
        runs += a.runs;
      }
      FUZZ_CHECK(runs >= f.n);  // every run asked the question gave at least one answer
    }
    for (const ReportRun& run : r.runs) FUZZ_CHECK(run.score >= 0 && run.score <= r.max_score);
    page.lessons.push_back(std::move(r));
  }
  std::string html = report_html(page);
  FUZZ_CHECK(html.find("<script") == std::string::npos);
  FUZZ_CHECK(html.find('\0') == std::string::npos);
  std::string csv = report_csv(page.lessons);
  FUZZ_CHECK(csv.size() >= 2 && csv.compare(csv.size() - 2, 2, "\r\n") == 0);
  return 0;
}
