// The lesson report on a simulated class whose truth is known: 60 students
// of normal ability through the bundled lesson POLE by the runner's own
// rules (branches, repetitions, self-assessment, broken-off runs), each
// question known by a two-parameter response model, two key faults planted
// in question 2 (the right "двенадцать" refused, the wrong "120" accepted)
// and question 7 generated with a negative discrimination. What a teacher
// acts on must follow the truth: flags, "С чего начать", the groups of the
// answers table, the regrade; and the fitted figures must be those an
// independent program computes from the same table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/in_temp_dir.h"
#include "tests/tutor_course/report_runs.h"
#include "tutor-course/course_check.h"
#include "tutor-course/report_data.h"
#include "tutor-course/report_flags.h"
#include "tutor-course/report_html.h"

namespace {

enum { CLASS_RUNS = 60, NEGATIVE_QUESTION = 7, KEYS_QUESTION = 2 };

std::vector<std::string> cp(std::initializer_list<const char*> texts) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(utf8_to_cp866(t));
  return out;
}

// Each question's generating discrimination a and difficulty b, and what a
// student who knows it or does not types (all judged as meant by POLE's
// keys, except the two planted texts of question 2; "120" twice, so that
// half the students who do not know question 2 type it).
std::vector<TruthQuestion> pole_truth() {
  return {
      {1, 1.5, -1.0, cp({"звенья A и B, соединены ПЛ", "два звена и промежуточные линии"}), cp({"коммутаторы", "два звена"})},
      {2, 2.0, -0.3, cp({"12", "4x3=12", "двенадцать"}), cp({"7", "4+3", "120", "120"})},
      {3, 1.8, 0.0, cp({"5", "пять"}), cp({"15", "4"})},
      {4, 2.0, 0.3, cp({"свободны ПЛ и выход", "свободна ПЛ и выход к КПН"}), cp({"не знаю", "есть выход"})},
      {5, 1.5, 0.0, cp({"логическое И", "конъюнкция"}), cp({"ИЛИ", "сложение"})},
      {6, 1.8, 0.5, cp({"0, 2, 3", "2 3 0"}), cp({"1, 2", "0 1 2 3"})},
      {7, -1.5, 0.0, cp({"свободна", "линия свободна"}), cp({"занята", "не свободна"})},
      {8, 1.8, 0.2, cp({"обнулить ПЛ и выход", "сбросить биты ПЛ и выхода"}), cp({"ничего", "установить 1"})},
      {9, 1.2, 0.8, cp({"один", "одна ПЛ"}), cp({"два", "12"})},
  };
}

double generating_a(int q) {
  for (const TruthQuestion& t : pole_truth())
    if (t.question == q) return t.a;
  return 0;
}

class ReportClass : public InTempDir {
 protected:
  std::string pole = file_bytes(source_path("course/POLE.alb"));
  std::vector<double> abilities;

  void make_class(unsigned seed) {
    RunsOptions o;
    o.topic = "POLE";
    o.runs = CLASS_RUNS;
    o.seed = seed;
    o.broken_off_percent = 8;
    ASSERT_TRUE(report_class_write(pole, pole_truth(), o, &abilities));
  }
  LessonReport report(const std::string* lesson) {
    ReportLogs logs;
    std::vector<ReadFailure> failures;
    report_log_folder(&logs, &failures);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(logs.lessons.size(), 1u);
    return report_lesson(logs.lessons.at(0), "POLE.alb", lesson, lesson ? 0 : ENOENT);
  }
  std::string page(const LessonReport& r) { return report_html(ReportPage{".", CLASS_RUNS, 0, {r}, {}}); }
};

const ReportAnswer* answer_of(const LessonReport& r, int q, const char* utf8) {
  for (const ReportQuestion& rq : r.questions)
    if (rq.number == q)
      for (const ReportAnswer& a : rq.answers)
        if (a.text == utf8_to_cp866(utf8)) return &a;
  return nullptr;
}

// Over eight classes (seeds 1 to 8): a question of positive generating
// discrimination is never flagged negative; the planted faults and the
// question of negative discrimination are found in most classes (each
// class is a sample of 60, and in some the sample does not show them: the
// rules then stay silent rather than guess); answers judged as meant carry
// a key flag by chance about once a class at most (a 95 % rule over some 30
// answers).
TEST_F(ReportClass, FlagsAndTheFirstSectionFollowTheTruth) {
  enum { CLASSES = 8, FOUND_AT_LEAST = 6, ACCEPTED_AT_LEAST = 5 };
  int negative_found = 0, refused_found = 0, refused_leads = 0, accepted_found = 0, chance = 0;
  for (unsigned seed = 1; seed <= CLASSES; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const std::string& n : dos_list("*.STU")) unlink(n.c_str());
    make_class(seed);
    LessonReport r = report(&pole);
    ASSERT_TRUE(r.fit.fitted);
    ASSERT_EQ(r.questions.size(), 9u);
    std::vector<ReportLead> first = report_leads(r);
    for (size_t c = 0; c < r.questions.size(); ++c) {
      int q = r.questions[c].number;
      bool negative = false;
      for (const std::string& f : report_question_flags(r, c)) negative = negative || f.find("отрицательное") != std::string::npos;
      if (generating_a(q) > 0) {
        EXPECT_FALSE(negative) << "question " << q;
      }
      bool leads_it = false;
      for (const ReportLead& l : first) leads_it = leads_it || (l.question == q && l.answer.empty());
      if (q == NEGATIVE_QUESTION) negative_found += negative || leads_it;
    }
    const ReportAnswer* refused = answer_of(r, KEYS_QUESTION, "двенадцать");
    const ReportAnswer* accepted = answer_of(r, KEYS_QUESTION, "120");
    ASSERT_TRUE(refused && accepted);
    EXPECT_EQ(refused->verdict, VERDICT_WRONG);
    EXPECT_EQ(accepted->verdict, VERDICT_RIGHT);
    refused_found += refused->flag == ANSWER_KEY_TOO_STRICT;
    accepted_found += accepted->flag == ANSWER_KEY_TOO_LENIENT;
    for (const ReportLead& l : first) refused_leads += l.answer == utf8_to_cp866("двенадцать");
    // The answers of the question of negative discrimination are left out:
    // its strong students' answers are the refused ones, and may show.
    for (const ReportQuestion& rq : r.questions)
      for (const ReportAnswer& a : rq.answers)
        chance += a.flag != ANSWER_FLAG_NONE && rq.number != NEGATIVE_QUESTION && &a != refused && &a != accepted;
  }
  EXPECT_GE(negative_found, FOUND_AT_LEAST);
  EXPECT_GE(refused_found, FOUND_AT_LEAST);
  EXPECT_EQ(refused_leads, refused_found);  // found, it is among the first things to look at
  // The accepted wrong answer shows less often: its students make up much
  // of those judged right, and so pull that group towards themselves.
  EXPECT_GE(accepted_found, ACCEPTED_AT_LEAST);
  EXPECT_LE(chance, 1);
  printf("of %d classes: negative question found %d, refused answer %d, accepted answer %d; chance flags %d\n", CLASSES,
         negative_found, refused_found, accepted_found, chance);
}

// The estimates follow the generating abilities; the raw score need not.
TEST_F(ReportClass, AbilitiesFollowTheGeneratingOnes) {
  make_class(1);
  LessonReport r = report(&pole);
  // The runs in the report are in the order of what they hold: find each
  // one's generating ability by its surname ("Студент N").
  std::vector<double> est, truth;
  for (const ReportRun& run : r.runs) {
    int n = std::atoi(cp866_to_utf8(run.surname).substr(std::string("Студент ").size()).c_str());
    ASSERT_GE(n, 1);
    truth.push_back(abilities[size_t(n - 1)]);
    est.push_back(run.ability);
  }
  double corr = 0;
  ASSERT_TRUE(stats_pearson(est, truth, &corr));
  EXPECT_GT(corr, 0.6);
}

// POLE with question 2's keys mended to accept "двенадцать" and refuse
// "120": the class's runs that typed them are graded otherwise today.
std::string mended_pole(std::string pole) {
  std::string from = utf8_to_cp866("\"12\" &"), to = utf8_to_cp866("(\"12\" V \"двенадц\") И -\"120\" &");
  size_t at = pole.find(from);
  if (at != std::string::npos) pole.replace(at, from.size(), to);
  return pole;
}

// Renaming the files (their order reversed), answers unchanged, changes
// nothing on the page but the names themselves (with keys mended, so that
// the table of regraded runs is there too).
TEST_F(ReportClass, RenamingTheFilesChangesNothing) {
  make_class(2);
  std::string mended = mended_pole(pole);
  auto masked = [](std::string html) { return std::regex_replace(html, std::regex("OT[0-9A-Z]{6}\\.stu"), "FILE"); };
  LessonReport first = report(&mended);
  ASSERT_GT(first.regraded, 1);
  std::string before = masked(page(first));
  std::vector<std::string> names = dos_list("*.STU");
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(rename(names[i].c_str(), ("X" + names[i]).c_str()), 0);
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(rename(("X" + names[i]).c_str(), names[names.size() - 1 - i].c_str()), 0);
  EXPECT_EQ(masked(page(report(&mended))), before);
}

// With the lesson file gone nothing is judged, so nothing is regraded.
TEST_F(ReportClass, ADeletedLessonRegradesNothing) {
  make_class(3);
  LessonReport r = report(nullptr);
  EXPECT_FALSE(r.judged);
  EXPECT_EQ(r.regraded, 0);
  for (const ReportRun& run : r.runs) EXPECT_FALSE(run.regraded);
  std::string html = page(r);
  EXPECT_EQ(html.find("оценили бы иначе"), std::string::npos);
  EXPECT_NE(html.find("не оценены"), std::string::npos);
}

// Keys mended to accept "двенадцать": the runs that typed it as their
// counted answer are regraded, each naming question 2 and that answer.
TEST_F(ReportClass, ARegradedRunNamesTheAnswerThatChangedIt) {
  make_class(1);
  std::string mended = mended_pole(pole);
  ASSERT_NE(mended, pole);
  LessonReport r = report(&mended);
  ASSERT_GT(r.regraded, 0);
  for (const ReportRun& run : r.runs) {
    if (!run.regraded) continue;
    ASSERT_FALSE(run.changed_by.empty()) << run.file;
    bool q2 = false;
    for (const auto& [q, text] : run.changed_by)
      q2 = q2 || (q == KEYS_QUESTION && (text == utf8_to_cp866("двенадцать") || text == utf8_to_cp866("120")));
    EXPECT_TRUE(q2) << run.file;
  }
  EXPECT_NE(page(r).find("двенадцать"), std::string::npos);
}

// The fitted figures against an independent program: the report's table of
// runs by questions goes to tests/tutor_course/item_response_reference.py
// (plain Python: its own Hermite nodes, Newton steps with a numerical
// Hessian), which prints a, c, their standard errors and every run's EAP.
TEST_F(ReportClass, FittedFiguresMatchAnIndependentComputation) {
  if (system("python3 -c 1 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  make_class(1);
  LessonReport r = report(&pole);
  ASSERT_TRUE(r.fit.fitted);
  FILE* f = fopen("matrix.txt", "w");
  ASSERT_TRUE(f);
  for (int run = 0; run < r.matrix.runs; ++run) {
    for (int q = 0; q < r.matrix.questions; ++q) {
      int v = r.matrix.at(run, q);
      fputc(v == ITEM_NOT_ASKED ? '-' : char('0' + v), f);
    }
    fputc('\n', f);
  }
  fclose(f);
  std::string cmd = "python3 " + source_path("tests/tutor_course/item_response_reference.py") + " matrix.txt > out.txt";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::string out = file_bytes("out.txt");
  std::map<std::string, std::vector<double>> rows;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    std::vector<double>& v = rows[line.substr(0, sp)];
    const char* p = line.c_str() + sp;
    char* next;
    for (double x = strtod(p, &next); next != p; x = strtod(p, &next)) {
      v.push_back(x);
      p = next;
    }
  }
  ASSERT_EQ(rows["item"].size(), size_t(5 * r.matrix.questions)) << out;
  for (int q = 0; q < r.matrix.questions; ++q) {
    const double* w = &rows["item"][size_t(5 * q)];
    const IrtItem& it = r.fit.items[size_t(q)];
    ASSERT_EQ(it.fitted, w[0] != 0) << "column " << q;
    if (!it.fitted) continue;
    EXPECT_NEAR(it.a, w[1], 1e-4) << "a of column " << q;
    EXPECT_NEAR(it.c, w[2], 1e-4) << "c of column " << q;
    EXPECT_NEAR(it.se_a, w[3], 1e-3) << "se of a, column " << q;
    EXPECT_NEAR(it.se_c, w[4], 1e-3) << "se of c, column " << q;
  }
  ASSERT_EQ(rows["ability"].size(), size_t(r.matrix.runs));
  for (int run = 0; run < r.matrix.runs; ++run)
    EXPECT_NEAR(r.fit.ability[size_t(run)], rows["ability"][size_t(run)], 1e-4) << "run " << run;
  ASSERT_EQ(rows["loglik"].size(), 1u);
  EXPECT_NEAR(r.fit.log_lik, rows["loglik"][0], 1e-6);
}

}  // namespace
