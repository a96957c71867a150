// The lesson report as a teacher sees it: the built tutor-course writes the
// page of a folder of made-up runs through the bundled lesson POLE, headless
// Chromium opens it (no console message: the page's own policy forbids
// every fetch, so a stray reference would say so there), every figure is in
// the page it read, and the page printed to PDF has the pages it should.
// Without a browser: the command's files, exit status and messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tests/tutor_course/report_runs.h"
#include "tutor-course/course_check.h"

namespace {

const char CHROMIUM[] = "/usr/bin/chromium";

using Outcome = RunOutcome;

Outcome run(const std::vector<std::string>& argv, const std::string& dir, int seconds = 60) {
  return run_to_end(argv, {"LC_ALL=C.UTF-8"}, dir, seconds);
}

// Headless Chromium with a fresh profile; the sandbox is left out only as
// root, where it cannot start.
Outcome chromium(const std::vector<std::string>& args, const std::string& dir) {
  TempDir profile;
  std::vector<std::string> argv{CHROMIUM,
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + profile.path};
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, dir, 120);
}

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + what.size())) ++n;
  return n;
}

// Pages of a PDF: its page objects ("/Type /Page", not "/Type /Pages").
int pdf_pages(const std::string& pdf) { return int(count(pdf, "/Type /Page") - count(pdf, "/Type /Pages")); }

// A folder with the lesson under each name and 60 made-up runs of each.
void make_folder(const TempDir& d, const std::vector<std::string>& lessons) {
  std::string pole = file_bytes(source_path("course/POLE.alb"));
  std::vector<PoolAnswer> pool = report_runs_pool(file_bytes(source_path("docs/report-demo/POLE-answers.txt")));
  ASSERT_FALSE(pole.empty());
  ASSERT_FALSE(pool.empty());
  std::string cwd(4096, '\0');
  ASSERT_TRUE(getcwd(cwd.data(), cwd.size()));
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  int first = 0;
  for (const std::string& l : lessons) {
    ASSERT_TRUE(d.write_file(l + ".alb", pole));
    RunsOptions o;
    o.topic = l;
    o.runs = 60;
    o.seed = 7;
    o.broken_off_percent = 8;
    o.first_number = first;
    first += 100;
    EXPECT_TRUE(report_runs_write(pole, pool, o));
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

class ReportBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(CHROMIUM, X_OK) != 0)
      GTEST_SKIP() << CHROMIUM << " is not installed (Debian's chromium, in deps/debian-test-packages.txt): "
                   << "the report page is not opened in a browser";
  }
};

TEST_F(ReportBrowser, OpensWithoutAConsoleMessageAndShowsEveryFigure) {
  TempDir d;
  make_folder(d, {"POLE"});
  Outcome r = run({TUTOR_COURSE_BINARY, "report", d.path, "-o", d.file("r.html")}, "");
  ASSERT_EQ(r.status, 0) << r.output;
  Outcome dom = chromium({"--enable-logging=stderr", "--v=0", "--dump-dom", "file://" + d.file("r.html")}, d.path);
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_EQ(dom.output.find(":CONSOLE"), std::string::npos) << dom.output;
  // What the browser read: the lesson, its four figures, the question
  // table, one answer table per question asked (POLE has 9) and the paths.
  EXPECT_NE(dom.output.find("<h2>Занятие POLE</h2>"), std::string::npos);
  EXPECT_EQ(count(dom.output, "<figure class=\"hist-scores\">"), 1u);
  EXPECT_EQ(count(dom.output, "<figure class=\"hist-grades\">"), 1u);
  EXPECT_EQ(count(dom.output, "<figure class=\"scatter\">"), 1u);
  EXPECT_EQ(count(dom.output, "<figure class=\"flow\">"), 1u);
  EXPECT_EQ(count(dom.output, "<svg "), 4u);
  EXPECT_EQ(count(dom.output, "<table class=\"items\">"), 1u);
  EXPECT_EQ(count(dom.output, "<table class=\"answers\">"), 9u);
  EXPECT_EQ(count(dom.output, "<table class=\"paths\">"), 1u);
  EXPECT_EQ(count(dom.output, "<circle class=\"point\""), 9u);  // every question has a discrimination here
  EXPECT_NE(dom.output.find("Как считаются числа"), std::string::npos);
}

TEST_F(ReportBrowser, PrintsEachLessonFromANewPage) {
  TempDir one, two;
  make_folder(one, {"POLE"});
  make_folder(two, {"POLE", "POLF"});
  // The Russian page, as a Russian teacher prints it (its length sets the
  // pages counted below).
  const std::vector<std::string> russian = {"LC_ALL=C.UTF-8", "LANGUAGE=ru"};
  ASSERT_EQ(run_to_end({TUTOR_COURSE_BINARY, "report", one.path, "-o", one.file("r.html")}, russian, "", 60).status, 0);
  ASSERT_EQ(run_to_end({TUTOR_COURSE_BINARY, "report", two.path, "-o", two.file("r.html")}, russian, "", 60).status, 0);
  Outcome a = chromium({"--no-pdf-header-footer", "--print-to-pdf=" + one.file("r.pdf"), "file://" + one.file("r.html")},
                       one.path);
  Outcome b = chromium({"--no-pdf-header-footer", "--print-to-pdf=" + two.file("r.pdf"), "file://" + two.file("r.html")},
                       two.path);
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_EQ(b.status, 0) << b.output;
  std::string pdf_one = file_bytes(one.file("r.pdf")), pdf_two = file_bytes(two.file("r.pdf"));
  ASSERT_EQ(pdf_one.rfind("%PDF-", 0), 0u);
  ASSERT_EQ(pdf_two.rfind("%PDF-", 0), 0u);
  // One lesson of nine questions: six pages of figures and tables, then the
  // computations on two pages of their own. A second lesson of the same
  // runs starts on a new page and takes as many pages again.
  EXPECT_EQ(pdf_pages(pdf_one), 6 + 2);
  EXPECT_EQ(pdf_pages(pdf_two), 2 * 6 + 2);
}

// The page is a Russian document whatever the locale of the command's
// messages: a teacher on a server left at C.UTF-8 gets the same page as one
// with a Russian locale, not English headings around Russian answers.
TEST(ReportCommand, ThePageIsRussianInEveryLocale) {
  TempDir d;
  make_folder(d, {"POLE"});
  ASSERT_EQ(run_to_end({TUTOR_COURSE_BINARY, "report", d.path, "-o", d.file("c.html")}, {"LC_ALL=C.UTF-8"}, "", 60).status,
            0);
  ASSERT_EQ(run_to_end({TUTOR_COURSE_BINARY, "report", d.path, "-o", d.file("ru.html")},
                       {"LC_ALL=C.UTF-8", "LANGUAGE=ru"}, "", 60)
                .status,
            0);
  std::string c = file_bytes(d.file("c.html"));
  EXPECT_EQ(c, file_bytes(d.file("ru.html")));
  for (const char* russian : {"<h2>Занятие POLE</h2>", "С чего начать", "Как считаются числа"})
    EXPECT_NE(c.find(russian), std::string::npos) << russian;
  for (const char* english : {"Lesson POLE", "Where to begin", "How the figures", "Question 1"})
    EXPECT_EQ(c.find(english), std::string::npos) << english;
}

// Needs no browser.
TEST(ReportCommand, WritesThePageAndTheCsvAndSaysWhatIsMissing) {
  TempDir d;
  make_folder(d, {"POLE"});
  Outcome r = run({TUTOR_COURSE_BINARY, "report", "POLE", "--csv", "q.csv"}, d.path);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(d.exists("report.html"));
  std::string csv = file_bytes(d.file("q.csv"));
  EXPECT_EQ(count(csv, "\r\n"), 10u) << csv;  // the header and nine questions
  EXPECT_EQ(csv.rfind("Lesson,Question,n,", 0), 0u);
  Outcome missing = run({TUTOR_COURSE_BINARY, "report", "NOSUCH"}, d.path);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("no results file of the lesson NOSUCH"), std::string::npos) << missing.output;
  EXPECT_EQ(run({TUTOR_COURSE_BINARY, "report", "-o"}, d.path).status, 2);
}

// The faults a teacher meets: a CSV named as a folder is refused before the
// page is written; a folder that is not there is named as such; a results
// file too big to be one is named on the page with the reason, and the
// rest are still reported.
TEST(ReportCommand, RefusesBeforeWritingAndNamesWhatItSkipped) {
  TempDir d;
  make_folder(d, {"POLE"});
  ASSERT_EQ(mkdir(d.file("out").c_str(), 0755), 0);
  Outcome to_folder = run({TUTOR_COURSE_BINARY, "report", "--csv", "out"}, d.path);
  EXPECT_EQ(to_folder.status, 1);
  EXPECT_NE(to_folder.output.find("out: is a folder; nothing was written"), std::string::npos) << to_folder.output;
  EXPECT_FALSE(d.exists("report.html"));  // nothing at all
  Outcome no_folder = run({TUTOR_COURSE_BINARY, "report", d.file("nosuch")}, d.path);
  EXPECT_EQ(no_folder.status, 1);
  EXPECT_NE(no_folder.output.find("nosuch: No such file or directory; no such course folder"), std::string::npos)
      << no_folder.output;
  EXPECT_EQ(no_folder.output.find("lesson name"), std::string::npos);
  // 17 MiB of one line: over the limit of a results file.
  ASSERT_TRUE(d.write_file("OT999999.stu", std::string(17 << 20, 'x')));
  Outcome big = run({TUTOR_COURSE_BINARY, "report"}, d.path);
  EXPECT_EQ(big.status, 1);
  EXPECT_NE(big.output.find("OT999999.stu: cannot be read: File too large; left out of the report"), std::string::npos)
      << big.output;
  std::string page = file_bytes(d.file("report.html"));
  EXPECT_NE(page.find("<code>OT999999.stu</code>: больше 16 МиБ"), std::string::npos);
  EXPECT_NE(page.find("<h2>Занятие POLE</h2>"), std::string::npos);
}

}  // namespace
