// The real scanlab binary: its console title and graphics failure in a
// terminal (tmux), and its window under Xvfb driven by xdotool through a
// whole exercise, compared with the headless run of the same keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/gfx_backend.h"
#include "scan_screen.h"
#include "scan_script.h"
#include "tests/support/child_run.h"

#ifndef SCANLAB_BINARY
#error SCANLAB_BINARY must name the scanlab executable
#endif

namespace {

using namespace std::chrono_literals;

// Captures standard output only, so a command whose error text matters must redirect it itself. If
// popen fails, the result is empty and `status` keeps its old value; a command ended by a signal
// reports -1.
std::string shell_output(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Polls until `done` holds or the time is up.
template <class F>
bool wait_for(F done, std::chrono::milliseconds limit) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  // One last check catches a condition that came true during the final sleep.
  return done();
}

// Exit status of a child, waiting at most `limit`; -1 if it is still running.
int wait_child(pid_t pid, std::chrono::milliseconds limit) {
  int st = 0;
  // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has been reaped.
  // wait_for stops at the first true result, so `st` is not overwritten afterwards.
  bool ended = wait_for([&] { return waitpid(pid, &st, WNOHANG) == pid; }, limit);
  if (!ended) return -1;
  // Death by signal is negative to stay apart from exit codes 0 to 255: SIGSEGV gives -11.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

// ---------------------------------------------------------------------------
// tmux

struct Tmux {
  // The process id in the socket name gives each test process its own tmux server, so the
  // kill-server in the destructor ends no one else's sessions. The empty config file keeps user
  // settings out.
  std::string socket = "scanlab-e2e-" + std::to_string(getpid());
  std::string cmd(const std::string& args) const { return "tmux -u -L " + socket + " -f /dev/null " + args; }
  std::string capture() const { return shell_output(cmd("capture-pane -p -t t 2>/dev/null")); }
  ~Tmux() { shell_output(cmd("kill-server 2>/dev/null")); }
};

}  // namespace

TEST(ScanlabE2E, ConsoleTitleAndNoDisplay) {
  TempDir dir;
  // Declared after `dir`, so it is destroyed first and the server is told to quit before the
  // directory object goes.
  Tmux t;
  // No display to reach. The driver is named because SDL's evdev driver
  // starts without any display and shows nothing, and the platform does not
  // refuse it yet.
  std::string run = "cd '" + dir.path + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 LANG=C.UTF-8 '" +
                    std::string(SCANLAB_BINARY) + "'; echo status=\\$?; sleep 60";
  int st = 0;
  // `run` sits inside double quotes for the shell that popen starts, so \$? reaches the session's
  // shell as $? and is expanded only after the program exits. The trailing sleep keeps the pane
  // open for capture.
  shell_output(t.cmd("new-session -d -s t -x 100 -y 50 \"" + run + "\""), &st);
  ASSERT_EQ(st, 0);
  ASSERT_TRUE(wait_for([&] { return t.capture().find("Нажмите  любую  клавишу") != std::string::npos; }, 10s))
      << t.capture();
  std::string screen = t.capture();
  // The entry with line breaks also fixes the layout: exactly one blank line between the first box
  // and the next.
  const char* lines[] = {
      "   ╒══════════════════════════════════════════════════╕",
      "   │   Л а б о р а т о р н а я   р а б о т а  N%  1   │",
      "   │                   по   курсу                     │",
      "   │           Ц И Ф Р О В Ы Е   С И С Т Е М          │",
      "   │                    Часть  2.                     │",
      "   │                    < ТЕМА >                      │",
      "   │              Программная  организация            │",
      "   │                  процесса  ввода                 │",
      "   ╘══════════════════════════════════════════════════╛\n\n   ╒═",
      "   │            Нажмите  любую  клавишу               │",
  };
  for (const char* l : lines) EXPECT_NE(screen.find(l), std::string::npos) << l << "\n" << screen;
  EXPECT_EQ(screen.find("Graphics error"), std::string::npos);  // still waiting for the key

  shell_output(t.cmd("send-keys -t t a"));
  ASSERT_TRUE(wait_for([&] { return t.capture().find("Press any key to halt.") != std::string::npos; }, 10s))
      << t.capture();
  screen = t.capture();
  // The second box must be closed directly under the prompt, and the error must follow after a
  // blank line. The message after the colon is left unchecked; only the code -2 is fixed.
  EXPECT_NE(screen.find("клавишу               │\n   ╘═"), std::string::npos);
  EXPECT_NE(screen.find("\n\nGraphics error: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nError code =-2\nPress any key to halt.\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("status="), std::string::npos);  // waits for the key

  shell_output(t.cmd("send-keys -t t q"));
  EXPECT_TRUE(wait_for([&] { return t.capture().find("status=1") != std::string::npos; }, 10s)) << t.capture();
}

// ---------------------------------------------------------------------------
// Xvfb

namespace {

// Owns one virtual X server process. `display` and env() are meaningful only after start() has
// returned true; the destructor ends the server.
struct Xvfb {
  pid_t pid = -1;
  int display = -1;
  bool start() {
    // Starting from the process id spreads parallel runs over different displays: pid 12345 begins
    // at 200 + 345 = 545. A number whose lock file exists is skipped but still uses up one of the
    // 50 tries.
    for (int n = 200 + getpid() % 3000, tries = 0; tries < 50; ++n, ++tries) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      struct stat sb;
      if (stat(lock.c_str(), &sb) == 0) continue;
      pid = fork();
      if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::string d = ":" + std::to_string(n);
        execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
        // Reached only if exec fails. _exit skips the exit handlers and stream flushing inherited
        // from the test process.
        _exit(127);
      }
      display = n;
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      // Ends early if the server dies, for example because another process took the number. A true
      // result therefore covers both outcomes, and the second stat tells them apart.
      bool up = wait_for([&] {
        struct stat s2;
        return stat(sock.c_str(), &s2) == 0 || waitpid(pid, nullptr, WNOHANG) == pid;
      }, 10s);
      struct stat s3;
      if (up && stat(sock.c_str(), &s3) == 0) return true;
      stop();
    }
    return false;
  }
  std::string env() const { return "DISPLAY=:" + std::to_string(display) + " "; }
  void stop() {
    // The guard matters: kill with pid -1 would signal every process this user may signal.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~Xvfb() { stop(); }
};

// The xdotool name of a key in a script.
std::string xdotool_name(Key k) {
  // Punctuation and control keys need their X keysym names; letters and digits are their own
  // names.
  switch (k.ch) {
    case '\r': return "Return";
    case ' ': return "space";
    case '.': return "period";
    case ',': return "comma";
    default: return std::string(1, char(k.ch));
  }
}

}  // namespace

TEST(ScanlabE2E, WindowThroughTheWorkedExercise) {
  ScanScript s = scan_script("0.5", 2, 3);
  // Index of the first key that belongs to the summary; the keys before it lead up to that screen,
  // where both runs are compared.
  size_t summary = s.marks.at("summary");

  // The headless run of the same keys, up to the summary.
  TempDir dir;
  ScanScreen headless = run_scanlab(Script(s.keys.begin(), s.keys.begin() + long(summary)));
  ASSERT_TRUE(headless.have_dump);
  std::string expected_png = dir.file("headless.png");
  ASSERT_TRUE(gfx_write_png(expected_png.c_str()));

  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  pid_t lab = fork();
  if (lab == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);  // no terminal: the title wait passes
    setenv("DISPLAY", (":" + std::to_string(x.display)).c_str(), 1);
    // An inherited driver choice or Wayland display could take the window away from the Xvfb
    // server.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    execl(SCANLAB_BINARY, SCANLAB_BINARY, (char*)nullptr);
    _exit(127);
  }
  ASSERT_GT(lab, 0);
  std::string id;
  wait_for([&] {
    // Prints one id per line and nothing until the window is visible, so an empty string means
    // keep polling.
    id = shell_output(x.env() + "xdotool search --onlyvisible --name '^scanlab$' 2>/dev/null");
    return !id.empty();
  }, 15s);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  if (id.find('\n') != std::string::npos) id = id.substr(0, id.find('\n'));
  ASSERT_FALSE(id.empty()) << "no scanlab window";
  // Keys sent without a window id go to whichever window has the focus, so focus must be settled
  // before typing.
  shell_output(x.env() + "xdotool windowfocus --sync " + id + " 2>/dev/null");

  // The title key is skipped: with no terminal the title wait returns at once.
  std::string keys;
  for (size_t i = 1; i < summary; ++i) keys += " " + xdotool_name(s.keys[i].key);
  int st = -1;
  shell_output(x.env() + "xdotool key --delay 30" + keys, &st);
  ASSERT_EQ(st, 0);

  std::string shot = dir.file("window.png");
  std::string diff;
  // The program may still be drawing after the last key, so a fresh shot is taken on each poll.
  // `compare` writes its count of differing pixels to stderr, hence the redirect; an error message
  // is not "0" either, so a failed shot is simply retried.
  bool same = wait_for([&] {
    shell_output(x.env() + "import -window " + id + " '" + shot + "' 2>/dev/null");
    diff = shell_output("compare -metric AE '" + shot + "' '" + expected_png + "' null: 2>&1");
    return diff == "0";
  }, 15s);
  EXPECT_TRUE(same) << "pixels differing from the headless run: " << diff;

  // This is the key the headless run left out: it dismisses the summary, after which the program
  // should exit with 0.
  shell_output(x.env() + "xdotool key space");
  int status = wait_child(lab, 10s);
  if (status == -1) {
    // A program that is still running is killed and reaped so it does not outlive the test;
    // `status` stays -1 and the check below fails.
    kill(lab, SIGKILL);
    waitpid(lab, nullptr, 0);
  }
  EXPECT_EQ(status, 0);
}
