// The terminal backend for real: text_probe inside tmux.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"

namespace {

const std::string PROBE = TEXT_PROBE_PATH;

// The probe run from a shell that saves the terminal settings before and
// after it, then shows the probe's exit status and stays.
std::string probe_command(const std::string& env = "") {
  return "ulimit -c 0; trap : INT; stty -g > stty.before; " + env + " '" + PROBE +
         "' 2>probe.err; rc=$?; stty -g > stty.after; echo \"EXIT=$rc\"; sleep 600";
}

class Terminal : public ::testing::Test {
 protected:
  TempDir dir;
  TmuxSession tm;

  void start_probe(const std::string& env = "") { ASSERT_TRUE(tm.start(dir.path, probe_command(env))); }
  void start_ready() {
    start_probe();
    ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  }
  int probe_pid() {
    std::string s;
    EXPECT_TRUE(dir.read_file("probe.pid", &s));
    return atoi(s.c_str());
  }
  // After the probe ended: the shell's line shows, the terminal is as before.
  void expect_restored(const char* exit_line) {
    ASSERT_TRUE(tm.wait_for(exit_line)) << tm.capture();
    std::string before, after;
    ASSERT_TRUE(dir.read_file("stty.before", &before));
    ASSERT_TRUE(dir.read_file("stty.after", &after));
    EXPECT_EQ(before, after);
    EXPECT_EQ(tm.display("#{alternate_on}"), "0");
    EXPECT_EQ(tm.display("#{cursor_flag}"), "1");
    EXPECT_EQ(tm.capture().find("ready"), std::string::npos);
  }
};

TEST_F(Terminal, ShowsControlBytesAsPcGlyphsAndCyrillic) {
  start_ready();
  EXPECT_EQ(tm.row(1), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ |");
  EXPECT_EQ(tm.row(2), "Привет, мир! Ёё ░▒▓█ ═║╔╗");
  EXPECT_EQ(tm.row(3), "0123456789ABCDEF err");
}

struct ColourCase {
  const char* name;
  const char* env;        // the terminal type the probe runs under
  const char* yellow_e;   // how DOS 14 (yellow) shows on it
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class TerminalColours : public Terminal, public ::testing::WithParamInterface<ColourCase> {};

// Row 3 holds the digits 0-F in the DOS colour of their value on DOS 1, then
// " err " in 15 on 4.
TEST_P(TerminalColours, DosColourNumbersMapByName) {
  start_probe(GetParam().env);
  ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  std::string all = tm.capture(true);
  size_t p = 0;
  for (int i = 0; i < 2; ++i) p = all.find('\n', p) + 1;
  std::string line3 = all.substr(p, all.find('\n', p) - p);
  // DOS 1 is blue (SGR 34/44), 2 green, 3 cyan, 4 red (31/41), 6 brown (33).
  for (const char* want : {"44m", "34m1", "32m2", "36m3", "31m4", "33m6", "41m err"})
    EXPECT_NE(line3.find(want), std::string::npos) << want << " in " << line3;
  EXPECT_NE(line3.find(GetParam().yellow_e), std::string::npos) << line3;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalColours,
    ::testing::Values(ColourCase{"SixteenColours", "TERM=xterm-256color", "93mE"},
                      ColourCase{"EightColoursAndBold", "TERM=screen", "\x1b[1m\x1b[30m8"}),
    [](const ::testing::TestParamInfo<ColourCase>& i) { return std::string(i.param.name); });

TEST_F(Terminal, KeysBecomeTheDosPair) {
  start_ready();
  tm.keys({"Down", "Up", "Left", "Right", "Home", "End", "NPage", "IC", "DC", "F1", "F2", "BTab"});
  ASSERT_TRUE(tm.wait_for("[0,15]")) << tm.capture();
  tm.keys({"Tab", "Enter", "BSpace", "C-h", "C-j"});
  ASSERT_TRUE(tm.wait_for("[10,0]")) << tm.capture();
  tm.text("жЁ€z");  // the euro sign has no CP866 code
  ASSERT_TRUE(tm.wait_for("[122,0]")) << tm.capture();
  tm.keys({"Escape"});
  ASSERT_TRUE(tm.wait_for("[27,0]", 2000)) << tm.capture();
  std::string log = tm.row(5) + tm.row(6) + tm.row(7);
  EXPECT_EQ(log,
            "[0,80][0,72][0,75][0,77][0,71][0,79][0,81][0,82][0,83][0,59][0,60][0,15]"
            "[9,0][13,0][8,0][8,0][10,0][166,0][240,0][122,0][27,0]");
}

TEST_F(Terminal, EscapeAloneArrivesAtOnce) {
  start_ready();
  tm.keys({"Escape"});
  // Without a short escape delay ncurses holds a lone Esc for a second,
  // waiting for the rest of a key sequence.
  EXPECT_TRUE(tm.wait_for("[27,0]", 900)) << tm.capture();
}

TEST_F(Terminal, BeepReachesTheTerminal) {
  start_ready();
  EXPECT_EQ(tm.display("#{window_bell_flag}"), "0");
  tm.text("b");
  ASSERT_TRUE(tm.wait_for("[98,0]")) << tm.capture();
  std::string flag;
  for (int i = 0; i < 100 && (flag = tm.display("#{window_bell_flag}")) != "1"; ++i) usleep(20000);
  EXPECT_EQ(flag, "1");
}

TEST_F(Terminal, SecondPageIsShownAndLeft) {
  start_ready();
  tm.text("p");
  ASSERT_TRUE(tm.wait_for("page one")) << tm.capture();
  EXPECT_EQ(tm.capture().find("ready"), std::string::npos);
  tm.text("x");
  ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  EXPECT_EQ(tm.capture().find("page one"), std::string::npos);
}

TEST_F(Terminal, SmallWindowShowsANoticeUntilEnlarged) {
  start_ready();
  ASSERT_TRUE(tm.resize(60, 20));
  ASSERT_TRUE(tm.wait_for("80x25")) << tm.capture();
  EXPECT_EQ(tm.capture().find("ready"), std::string::npos);
  tm.text("z");  // typed while the page cannot be seen: not taken
  ASSERT_TRUE(tm.resize(80, 25));
  ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  EXPECT_EQ(tm.row(1), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ |");
  tm.text("y");
  ASSERT_TRUE(tm.wait_for("[121,0]")) << tm.capture();
  EXPECT_EQ(tm.row(5), "[121,0]");
}

TEST_F(Terminal, NormalEndRestoresTheTerminal) {
  start_ready();
  tm.text("q");
  expect_restored("EXIT=0");
}

struct SignalCase {
  const char* name;
  int sig;
  const char* exit_line;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class TerminalSignal : public Terminal, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignal, RestoresTheTerminal) {
  const SignalCase& c = GetParam();
  start_ready();
  if (c.sig == SIGINT) tm.keys({"C-c"});  // the terminal's own interrupt key
  else if (c.sig == SIGABRT) tm.text("a");  // the probe aborts itself
  else ASSERT_EQ(kill(probe_pid(), c.sig), 0);
  expect_restored(c.exit_line);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, "EXIT=143"},
                                           SignalCase{"SIGHUP", SIGHUP, "EXIT=129"},
                                           SignalCase{"SIGINT", SIGINT, "EXIT=130"},
                                           SignalCase{"SIGABRT", SIGABRT, "EXIT=134"}),
                         [](const ::testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

TEST_F(Terminal, LocaleWithoutUtf8IsRefusedBeforeTheScreenIsTouched) {
  start_probe("LANG=C LC_ALL=C");
  ASSERT_TRUE(tm.wait_for("EXIT=1")) << tm.capture();
  std::string err;
  ASSERT_TRUE(dir.read_file("probe.err", &err));
  EXPECT_NE(err.find("not UTF-8"), std::string::npos) << err;
  EXPECT_FALSE(dir.exists("probe.pid"));
  EXPECT_EQ(tm.row(1), "EXIT=1");
}

TEST(TerminalStart, NoTerminalIsRefused) {
  TempDir dir;
  std::string out;
  int status = run_in_child(dir.path.c_str(), [&] {
    execl(PROBE.c_str(), PROBE.c_str(), (char*)nullptr);
    _exit(127);
  }, &out);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("must be a terminal"), std::string::npos) << out;
}

}  // namespace
