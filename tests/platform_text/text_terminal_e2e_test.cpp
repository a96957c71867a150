// The terminal backend for real: text_probe inside tmux.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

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

// Bytes written to the pane as they are, as a terminal sends them
// ("1b 5b 31 7e").
void send_hex(TmuxSession& tm, const std::string& hex) {
  std::vector<std::string> argv = {"tmux", "-L", tm.socket, "send-keys", "-t", "t", "-H"};
  std::istringstream in(hex);
  for (std::string b; in >> b;) argv.push_back(b);
  run_command(argv);
}

struct SequenceCase {
  const char* name;
  const char* bytes;  // hex
  const char* keys;   // what the probe logs for them ("" when dropped)
};

// The keys of xterm, VT220, rxvt, PuTTY, the Linux console and tmux, in
// every form they come in; sequences that name no DOS key are dropped
// whole, so the "." after each case is the next thing read.
const SequenceCase SEQUENCES[] = {
    {"CsiUp", "1b 5b 41", "[0,72]"},
    {"CsiDown", "1b 5b 42", "[0,80]"},
    {"CsiRight", "1b 5b 43", "[0,77]"},
    {"CsiLeft", "1b 5b 44", "[0,75]"},
    {"Ss3Up", "1b 4f 41", "[0,72]"},
    {"Ss3Down", "1b 4f 42", "[0,80]"},
    {"Ss3Right", "1b 4f 43", "[0,77]"},
    {"Ss3Left", "1b 4f 44", "[0,75]"},
    {"CsiHome", "1b 5b 48", "[0,71]"},
    {"CsiEnd", "1b 5b 46", "[0,79]"},
    {"Ss3Home", "1b 4f 48", "[0,71]"},
    {"Ss3End", "1b 4f 46", "[0,79]"},
    {"Vt220Home", "1b 5b 31 7e", "[0,71]"},
    {"Vt220End", "1b 5b 34 7e", "[0,79]"},
    {"RxvtHome", "1b 5b 37 7e", "[0,71]"},
    {"RxvtEnd", "1b 5b 38 7e", "[0,79]"},
    {"Insert", "1b 5b 32 7e", "[0,82]"},
    {"Delete", "1b 5b 33 7e", "[0,83]"},
    {"PageUp", "1b 5b 35 7e", "[0,73]"},
    {"PageDown", "1b 5b 36 7e", "[0,81]"},
    {"Ss3F1", "1b 4f 50", "[0,59]"},
    {"Ss3F2", "1b 4f 51", "[0,60]"},
    {"Ss3F4", "1b 4f 53", "[0,62]"},
    {"Vt220F1", "1b 5b 31 31 7e", "[0,59]"},
    {"Vt220F2", "1b 5b 31 32 7e", "[0,60]"},
    {"F5", "1b 5b 31 35 7e", "[0,63]"},
    {"F6", "1b 5b 31 37 7e", "[0,64]"},
    {"F10", "1b 5b 32 31 7e", "[0,68]"},
    {"LinuxF1", "1b 5b 5b 41", "[0,59]"},
    {"LinuxF2", "1b 5b 5b 42", "[0,60]"},
    {"LinuxF5", "1b 5b 5b 45", "[0,63]"},
    {"ShiftTab", "1b 5b 5a", "[0,15]"},
    {"CtrlUp", "1b 5b 31 3b 35 41", "[0,72]"},
    {"ShiftEnd", "1b 5b 31 3b 32 46", "[0,79]"},
    {"CtrlDelete", "1b 5b 33 3b 35 7e", "[0,83]"},
    {"ShiftF1", "1b 5b 31 3b 32 50", "[0,59]"},
    {"OldXtermCtrlUp", "1b 4f 35 41", "[0,72]"},
    {"RxvtShiftInsert", "1b 5b 32 24", "[0,82]"},
    {"RxvtCtrlPageDown", "1b 5b 36 5e", "[0,81]"},
    {"KeypadEnter", "1b 4f 4d", "[13,0]"},
    {"KeypadZero", "1b 4f 70", "[48,0]"},
    {"KeypadNine", "1b 4f 79", "[57,0]"},
    {"KeypadPlus", "1b 4f 6b", "[43,0]"},
    {"EightBitCsiUp", "c2 9b 41", "[0,72]"},
    {"EscThenASequence", "1b 1b 5b 41", "[27,0][0,72]"},
    {"EscThenEnter", "1b 0d", "[27,0][13,0]"},
    {"EscThenBackspace", "1b 7f", "[27,0][8,0]"},
    {"UnknownCsiDropped", "1b 5b 39 39 7a", ""},
    {"UnknownTildeDropped", "1b 5b 31 36 7e", ""},
    {"KeypadFiveDropped", "1b 5b 45", ""},
    {"Ss3KeypadFiveDropped", "1b 4f 45", ""},
    {"PrivateCsiDropped", "1b 5b 3f 31 3b 32 63", ""},
    {"IntermediateDropped", "1b 5b 32 20 71", ""},
    {"LongCsiDropped", "1b 5b 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 3b 31 32 33 7e", ""},
    {"PasteBracketsDropped", "1b 5b 32 30 30 7e 78 1b 5b 32 30 31 7e", "[120,0]"},
    {"AltLetterDropped", "1b 78", ""},
    {"AltCyrillicDropped", "1b d0 b6", ""},
    {"BrokenCsiKeepsEnter", "1b 5b 31 0d", "[13,0]"},
    {"StrayEightBitByteAlone", "9b 41", "[65,0]"},
};

class TerminalKeyTable : public Terminal, public ::testing::WithParamInterface<const char*> {};

// The same keys whatever TERM names: the whole table under each type.
TEST_P(TerminalKeyTable, EverySequenceGivesItsDosKey) {
  start_probe(std::string("TERM=") + GetParam());
  ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  int round = 0;
  for (const SequenceCase& c : SEQUENCES) {
    SCOPED_TRACE(c.name);
    tm.text("#");
    ASSERT_TRUE(tm.wait_for("ready " + std::to_string(++round))) << tm.capture();
    send_hex(tm, std::string(c.bytes) + " 2e");
    ASSERT_TRUE(tm.wait_for("[46,0]", 3000)) << c.name << "\n" << tm.capture();
    EXPECT_EQ(tm.row(5), std::string(c.keys) + "[46,0]") << c.name << " (" << c.bytes << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalKeyTable,
                         ::testing::Values("xterm-256color", "screen", "tmux-256color", "linux", "vt220", "rxvt"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// ESCDELAY, as ncurses programs read it: how long a lone Esc waits for the
// rest of a sequence. With a long one, a Page Down split in transit by
// 150 ms is still Page Down, and a lone Esc takes that long to count.
TEST_F(Terminal, EscDelayFromTheEnvironment) {
  start_probe("ESCDELAY=1500");
  ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  send_hex(tm, "1b");
  usleep(150000);
  send_hex(tm, "5b 36 7e 2e");
  ASSERT_TRUE(tm.wait_for("[46,0]")) << tm.capture();
  EXPECT_EQ(tm.row(5), "[0,81][46,0]");
  tm.text("#");
  ASSERT_TRUE(tm.wait_for("ready 1")) << tm.capture();
  send_hex(tm, "1b");
  usleep(700000);
  EXPECT_EQ(tm.row(5), "");  // still waiting for more
  ASSERT_TRUE(tm.wait_for("[27,0]", 5000)) << tm.capture();
}

// The default stays short whatever else ESCDELAY holds.
TEST_F(Terminal, EscDelayNotANumberKeepsTheShortDefault) {
  start_probe("ESCDELAY=soon");
  ASSERT_TRUE(tm.wait_for("ready")) << tm.capture();
  tm.keys({"Escape"});
  EXPECT_TRUE(tm.wait_for("[27,0]", 900)) << tm.capture();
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
  bool hang = false;  // the probe is caught in a busy loop, not waiting for a key
  int times = 1;      // how often the signal comes
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class TerminalSignal : public Terminal, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignal, RestoresTheTerminal) {
  const SignalCase& c = GetParam();
  start_ready();
  if (c.hang) {
    tm.text("h");
    ASSERT_TRUE(tm.wait_for("hanging")) << tm.capture();
  }
  if (c.sig == SIGINT) {
    // The terminal's own interrupt key; pressed twice, both arrive at once,
    // the second while the first is being handled.
    tm.keys(std::vector<std::string>(size_t(c.times), "C-c"));
  } else if (c.sig == SIGABRT) {
    tm.text("a");  // the probe aborts itself
  } else {
    int pid = probe_pid();
    for (int i = 0; i < c.times; ++i) kill(pid, c.sig);  // a second one may find the probe gone
  }
  expect_restored(c.exit_line);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, "EXIT=143"},
                                           SignalCase{"SIGHUP", SIGHUP, "EXIT=129"},
                                           SignalCase{"SIGINT", SIGINT, "EXIT=130"},
                                           SignalCase{"SIGQUIT", SIGQUIT, "EXIT=131"},
                                           SignalCase{"SIGUSR1", SIGUSR1, "EXIT=138"},
                                           SignalCase{"SIGABRT", SIGABRT, "EXIT=134"},
                                           SignalCase{"CtrlCDuringAHang", SIGINT, "EXIT=130", true, 1},
                                           SignalCase{"TwoCtrlCDuringAHang", SIGINT, "EXIT=130", true, 2},
                                           SignalCase{"SIGTERMDuringAHang", SIGTERM, "EXIT=143", true, 1},
                                           SignalCase{"TwoSIGHUPDuringAHang", SIGHUP, "EXIT=129", true, 2}),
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

struct RefusedTermCase {
  const char* name;
  const char* env;
  const char* message;
};

void PrintTo(const RefusedTermCase& c, std::ostream* os) { *os << c.name; }

class TerminalRefused : public Terminal, public ::testing::WithParamInterface<RefusedTermCase> {};

// A terminal type the screen cannot be drawn on ends the start with one line
// on standard error and status 1, the terminal as it was.
TEST_P(TerminalRefused, WithOneLineAndTheTerminalUntouched) {
  const RefusedTermCase& c = GetParam();
  ASSERT_TRUE(tm.start(dir.path, "stty -g > stty.before; " + std::string(c.env) + " '" + PROBE +
                                     "' 2>probe.err; rc=$?; stty -g > stty.after; echo \"EXIT=$rc\"; sleep 600"));
  ASSERT_TRUE(tm.wait_for("EXIT=1")) << tm.capture();
  std::string err, before, after;
  ASSERT_TRUE(dir.read_file("probe.err", &err));
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(dir.exists("probe.pid"));
  EXPECT_EQ(tm.row(1), "EXIT=1");
  ASSERT_TRUE(dir.read_file("stty.before", &before));
  ASSERT_TRUE(dir.read_file("stty.after", &after));
  EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Types, TerminalRefused,
    ::testing::Values(RefusedTermCase{"Dumb", "TERM=dumb", "\"dumb\" cannot place the cursor"},
                      RefusedTermCase{"Unknown", "TERM=no-such-terminal", "\"no-such-terminal\" is not known"},
                      RefusedTermCase{"Unset", "env -u TERM", "TERM is empty"}),
    [](const ::testing::TestParamInfo<RefusedTermCase>& i) { return std::string(i.param.name); });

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
