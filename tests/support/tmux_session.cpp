// tmux sessions for end-to-end tests.
#include "tests/support/tmux_session.h"
#include "tests/support/screen_rows.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

int run_command(const std::vector<std::string>& argv, std::string* out) {
  // An empty argv would leave args[0] null, with no program to run.
  if (argv.empty()) return -1;
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    // Without out the child's output is dropped into /dev/null, as its error output always is.
    dup2(out ? fds[1] : devnull, 1);
    dup2(devnull, 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit leaves alone the stdio buffers that fork copied from the parent, which exit would
    // write out a second time. A program that is not found thus gives 127, not -1.
    _exit(127);
  }
  // The parent's own write end has to be closed before reading, or read would never see the end of
  // the output.
  close(fds[1]);
  char buf[4096];
  // The pipe is emptied before waitpid, because a child blocked on a full pipe would never exit.
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out) out->append(buf, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static void nap_ms(int ms) {
  struct timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

TmuxSession::TmuxSession() {
  static std::atomic<int> counter{0};
  // In process 4242 the names run course-test-4242-0, course-test-4242-1, so two sessions of one
  // process have separate servers.
  socket = "course-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

TmuxSession::~TmuxSession() {
  if (running) run_command({"tmux", "-L", socket, "kill-server"});
}

bool TmuxSession::start(const std::string& dir, const std::string& shell_command, int cols, int rows) {
  // A failed cd ends the chain, so the command never runs in the wrong folder.
  std::string cmd = "cd '" + dir + "' && export LANG=C.UTF-8 LC_ALL=C.UTF-8 && " + shell_command;
  // With /dev/null as its configuration file, tmux takes no settings from the user's own.
  int rc = run_command({"tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols),
                        "-y", std::to_string(rows), "-s", "t", "sh", "-c", cmd});
  running = rc == 0;
  // Without remain-on-exit the pane would close with its command and take the last screen along.
  if (running) run_command({"tmux", "-L", socket, "set-option", "-t", "t", "remain-on-exit", "on"});
  return running;
}

bool TmuxSession::start_program(const std::string& dir, const std::string& binary, int cols, int rows) {
  return start(dir, "'" + binary + "'; echo \"EXIT=$?\"; sleep 60", cols, rows);
}

std::string TmuxSession::capture(bool escapes) {
  std::string out;
  std::vector<std::string> argv = {"tmux", "-L", socket, "capture-pane", "-p", "-t", "t"};
  if (escapes) argv.push_back("-e");
  run_command(argv, &out);
  return out;
}

std::string TmuxSession::row(int r) {
  std::string all = capture();
  size_t start = 0;
  // Each pass steps over one newline: row(3) skips two. A capture with too few of them gives "".
  for (int i = 1; i < r; ++i) {
    size_t nl = all.find('\n', start);
    if (nl == std::string::npos) return "";
    start = nl + 1;
  }
  size_t end = all.find('\n', start);
  return without_trailing_blanks(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

bool TmuxSession::wait_for(const std::string& text, int timeout_ms) {
  // Only the naps count as waiting, so the time tmux takes comes on top. A timeout of 0 still
  // looks once, one of 100 up to six times.
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    if (capture().find(text) != std::string::npos) return true;
    nap_ms(20);
  }
  return false;
}

bool TmuxSession::wait_gone(const std::string& text, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    if (capture().find(text) == std::string::npos) return true;
    nap_ms(20);
  }
  return false;
}

void TmuxSession::keys(const std::vector<std::string>& key_names) {
  std::vector<std::string> argv = {"tmux", "-L", socket, "send-keys", "-t", "t"};
  argv.insert(argv.end(), key_names.begin(), key_names.end());
  run_command(argv);
}

void TmuxSession::text(const std::string& utf8) {
  // With -l tmux does not look for key names, so "Enter" here types five letters.
  run_command({"tmux", "-L", socket, "send-keys", "-t", "t", "-l", utf8});
}

std::string TmuxSession::display(const std::string& format) {
  std::string out;
  run_command({"tmux", "-L", socket, "display-message", "-p", "-t", "t", format}, &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxSession::resize(int cols, int rows) {
  return run_command({"tmux", "-L", socket, "resize-window", "-t", "t", "-x", std::to_string(cols), "-y",
                      std::to_string(rows)}) == 0;
}
