// The README's start commands around what setup.sh builds: start-tutor.sh
// builds the teacher's tools with the programs and names them; start-web.sh
// refuses root before building anything, builds tutor-web, makes the
// working course folder when missing and starts tutor-web there with the
// options given, and prints the address to open. setup.sh, tutor and
// tutor-web are stand-ins here that record how they were called.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"
#include "tutor/files/password_file.h"

namespace {

const char SETUP_STANDIN[] =
    "#!/bin/sh\nprintf '%s\\n' \"$BUILD_TARGETS\" > \"$REC/setup-targets\"\n"
    "printf '%s\\n' \"$OPTIONAL_TARGETS\" \"$OPTIONAL_PACKAGES\" \"$NPM_OMIT_DEV\" > \"$REC/setup-extras\"\n";
const char TUTOR_STANDIN[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> \"$REC/tutor-args\"\n"
    "if [ \"$1\" = --new-course ]; then mkdir \"$2\" && echo \"New course in $2\"; else echo \"tutor in $PWD\"; fi\n";
// Says where it listens as tutor-web does, then one line more.
const char WEB_STANDIN[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$REC/web-args\"\n"
    "listen=127.0.0.1:8080; prev=\n"
    "for a; do\n"
    "  [ \"$prev\" = --listen ] && listen=$a\n"
    "  case $a in --listen=*) listen=${a#--listen=} ;; esac\n"
    "  prev=$a; dir=$a\n"
    "done\n"
    "echo \"tutor-web: listening on http://$listen/ for the course in $dir (at most 40 sessions)\" >&2\n"
    "echo 'tutor-web: stopping' >&2\n";

// A copy of the scripts folder's start script with stand-ins for what it
// calls, a home folder and a folder for the stand-ins' records, all usable
// by the user the script runs as (nobody when the test runs as root).
struct StartTree {
  TempDir tree;
  bool ok = true;

  explicit StartTree(const char* script) {
    for (const char* d : {"scripts", "build", "build/tutor", "build/tutor-web", "home", "rec"})
      ok = ok && mkdir(tree.file(d).c_str(), 0755) == 0;
    ok = ok && put(std::string("scripts/") + script, file_bytes(source_path(std::string("scripts/") + script))) &&
         put("scripts/messages.sh", file_bytes(source_path("scripts/messages.sh"))) &&
         put("scripts/labs.sh", file_bytes(source_path("scripts/labs.sh"))) &&
         put("labs.txt", file_bytes(source_path("labs.txt")));
    ok = ok && put("scripts/setup.sh", SETUP_STANDIN) && put("build/tutor/tutor", TUTOR_STANDIN) &&
         put("build/tutor-web/tutor-web", WEB_STANDIN);
    ok = ok && chmod(tree.path.c_str(), 0755) == 0;
    if (getuid() == 0)
      for (const char* d : {"home", "rec"}) ok = ok && chown(tree.file(d).c_str(), 65534, 65534) == 0;
  }
  bool put(const std::string& name, const std::string& bytes) {
    return tree.write_file(name, bytes) && chmod(tree.file(name).c_str(), 0755) == 0;
  }
  // Runs the script with `args` (shell words) under a clean environment;
  // as_root: as this user when it is root, else not at all (status -1).
  int run(const char* script, const std::string& args, std::string* out, bool as_root = false,
          const std::string& lang = "C.UTF-8") {
    std::string user;
    if (as_root) {
      if (getuid() != 0) return -1;
    } else if (getuid() == 0) {
      user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    out->clear();
    return run_command({"sh", "-c",
                        user + "env -i PATH=/usr/bin:/bin HOME=\"$1/home\" REC=\"$1/rec\" LANG=" + lang + " bash \"$1/scripts/" +
                            script + "\" " + args + " </dev/null 2>&1",
                        "sh", tree.path},
                       out);
  }
  std::string rec(const char* name) const { return file_bytes(tree.file(std::string("rec/") + name)); }
};

TEST(StartTutorScript, BuildsTheTeachersToolsWithTheProgramsAndNamesThem) {
  StartTree t("start-tutor.sh");
  ASSERT_TRUE(t.ok);
  std::string out;
  ASSERT_EQ(t.run("start-tutor.sh", "", &out), 0) << out;
  EXPECT_EQ(t.rec("setup-targets"), "tutor pathlab scanlab tutor-course\n");
  const std::string work = t.tree.file("home/tutor-course");
  const std::string tool = t.tree.file("build/tutor-course/tutor-course");
  EXPECT_NE(out.find("    " + tool + " check " + work + "\n    " + tool + " --help\n"), std::string::npos) << out;
  EXPECT_EQ(t.rec("tutor-args"), "--new-course " + work + "\n\n");
  EXPECT_NE(out.find("tutor in " + work + "\n"), std::string::npos) << out;
  // The first run names the teacher's password of the sample course, as
  // its PAROL.AOS holds it, and how it is changed.
  std::string password;
  ASSERT_EQ(password_parse(file_bytes(source_path("course/PAROL.AOS")), &password), PASSWORD_OK);
  EXPECT_NE(out.find("The teacher's password of this course is " + password + ".\n"), std::string::npos) << out;
  EXPECT_NE(out.find("then Д to \"ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н)\".\n"), std::string::npos) << out;
  // A later run keeps the course and says nothing of it.
  ASSERT_EQ(t.run("start-tutor.sh", "", &out), 0) << out;
  EXPECT_EQ(out.find("password"), std::string::npos) << out;
}

struct WebCase {
  const char* name;
  const char* args;      // after the script's name; DIR stands for a course folder that exists
  const char* web_args;  // what tutor-web got, one a line; DIR as above, WORK for ~/tutor-course
  const char* open;      // the line with the address
};

void PrintTo(const WebCase& c, std::ostream* os) { *os << c.name; }

struct StartWebScript : ::testing::TestWithParam<WebCase> {};

std::string with_dirs(std::string s, const std::string& dir, const std::string& work) {
  for (size_t at; (at = s.find("DIR")) != std::string::npos;) s.replace(at, 3, dir);
  for (size_t at; (at = s.find("WORK")) != std::string::npos;) s.replace(at, 4, work);
  return s;
}

TEST_P(StartWebScript, BuildsTutorWebAndStartsItOnTheCourseFolder) {
  const WebCase& c = GetParam();
  StartTree t("start-web.sh");
  ASSERT_TRUE(t.ok);
  const std::string dir = t.tree.file("home/kurs");
  const std::string work = t.tree.file("home/tutor-course");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  std::string out;
  ASSERT_EQ(t.run("start-web.sh", with_dirs(c.args, dir, work), &out), 0) << out;
  // tutor-web, and the labs' pages when emscripten is there or can be
  // installed; no npm package of the tests.
  EXPECT_EQ(t.rec("setup-targets"), "tutor-web\n");
  EXPECT_EQ(t.rec("setup-extras"), "web_labs\nemscripten\n1\n");
  EXPECT_EQ(t.rec("web-args"), with_dirs(c.web_args, dir, work)) << out;
  // The course folder is made only when it is missing.
  bool made = t.rec("web-args").find(work) != std::string::npos;
  EXPECT_EQ(t.rec("tutor-args"), made ? "--new-course " + work + "\n" : "") << out;
  // tutor-web's own lines are passed on, the address after its listening line.
  size_t listening = out.find("tutor-web: listening on http://");
  size_t open = out.find(std::string(c.open) + "\n");
  ASSERT_NE(listening, std::string::npos) << out;
  ASSERT_NE(open, std::string::npos) << out;
  EXPECT_LT(listening, open) << out;
  EXPECT_NE(out.find("tutor-web: stopping\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWebScript,
    ::testing::Values(
        WebCase{"NoArguments", "", "WORK\n", "Open http://127.0.0.1:8080/ in a browser."},
        WebCase{"FolderAndOptions", "DIR --listen 0.0.0.0:8081 --max-sessions 5",
                "--listen\n0.0.0.0:8081\n--max-sessions\n5\nDIR\n",
                "Open http://THIS-SERVER'S-ADDRESS:8081/ in a browser (on this machine http://127.0.0.1:8081/)."},
        WebCase{"OptionsOnly", "--listen=127.0.0.1:9000", "--listen=127.0.0.1:9000\nWORK\n",
                "Open http://127.0.0.1:9000/ in a browser."}),
    [](const ::testing::TestParamInfo<WebCase>& i) { return std::string(i.param.name); });

TEST(StartWebScript, AsRootRefusesBeforeBuildingAndSaysHowToRunIt) {
  StartTree t("start-web.sh");
  ASSERT_TRUE(t.ok);
  std::string out;
  int status = t.run("start-web.sh", "", &out, true);
  if (status == -1) GTEST_SKIP() << "needs root";
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out.rfind("start-web.sh: refusing to run as root: tutor-web gives every browser tab a tutor with the "
                      "rights of the user who started it, and a student's tab must not have root's.\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("    useradd -m -s /bin/bash tutorweb\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    git clone '" + t.tree.path + "' /home/tutorweb/switching-course\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("    su - tutorweb -c 'switching-course/scripts/start-web.sh'\n"), std::string::npos) << out;
  EXPECT_FALSE(t.tree.exists("rec/setup-targets")) << "it went on to set up and build";
  EXPECT_FALSE(t.tree.exists("rec/web-args"));
  EXPECT_FALSE(t.tree.exists("home/tutor-course"));
}

// Under a Russian locale the same refusal is Russian, also before the first
// build has made the catalogue (the lines come from po/ru.po then).
TEST(StartWebScript, AsRootRefusesInTheLocalesLanguage) {
  StartTree t("start-web.sh");
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(mkdir(t.tree.file("po").c_str(), 0755), 0);
  ASSERT_TRUE(t.put("po/ru.po", file_bytes(source_path("po/ru.po"))));
  std::string out;
  int status = t.run("start-web.sh", "", &out, true, "ru_RU.UTF-8");
  if (status == -1) GTEST_SKIP() << "needs root";
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out.rfind("start-web.sh: отказ работать от имени root: ", 0), 0u) << out;
  EXPECT_NE(out.find("\n    useradd -m -s /bin/bash tutorweb\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("refusing"), std::string::npos) << out;
}

}  // namespace
