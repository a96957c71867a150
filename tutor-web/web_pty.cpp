#include "tutor-web/web_pty.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/messages.h"

// What the child's environment takes over from the server's; everything
// else (the server's own settings, a proxy's secrets) stays behind.
static const char* const WEB_PTY_KEPT_ENV[] = {"PATH", "HOME", "USER", "LOGNAME", "TZ"};

static void web_pty_child_fail(const char* what, const std::string& name) {
  // stderr is the terminal now: the student's page shows this line.
  std::fprintf(stderr, "tutor-web: %s %s: %s\r\n", what, name.c_str(), strerror(errno));
  std::fflush(stderr);
  // _exit, not exit: the forked copy must not run the server's exit handlers.
  _exit(127);
}

[[noreturn]] static void web_pty_child(const std::string& program, const std::string& folder) {
  // Ignored and blocked signals survive exec: tutor gets the defaults.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  closefrom(3);  // the listening socket and the other sessions' terminals
  // Keys of a browser habit: Ctrl+S would stop the terminal's output with
  // no hint on the page (flow control is off: it reaches tutor as a key),
  // and Ctrl+\ must not leave a core file in the course folder.
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) == 0) {
    t.c_iflag &= ~tcflag_t(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);

  std::vector<std::string> env;
  for (const char* name : WEB_PTY_KEPT_ENV) {
    const char* v = getenv(name);
    if (v) env.push_back(std::string(name) + "=" + v);
  }
  env.push_back("TERM=xterm-256color");
  env.push_back("LANG=C.UTF-8");
  env.push_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  // Pointers are taken only after the last push_back, since growing env moves its strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  if (chdir(folder.c_str()) != 0) web_pty_child_fail("cannot enter the course folder", folder);
  char* argv[] = {const_cast<char*>("tutor"), nullptr};
  // No PATH search here, and a relative path would be resolved from the folder just entered.
  execve(program.c_str(), argv, envp.data());
  web_pty_child_fail("cannot start", program);
  _exit(127);
}

int web_pty_spawn(const std::string& program, const std::string& folder, pid_t* pid, std::string* error) {
  struct winsize ws;
  memset(&ws, 0, sizeof ws);
  ws.ws_col = WEB_PTY_COLS;
  ws.ws_row = WEB_PTY_ROWS;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child < 0) {
    *error = message_format(_("cannot open a pseudo-terminal: %s"), strerror(errno));
    return -1;
  }
  if (child == 0) web_pty_child(program, folder);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  *pid = child;
  return master;
}

std::string web_wait_status_text(int status) {
  if (WIFEXITED(status)) return message_format(_("exit %d"), WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    return message_format(_("signal %s"), name ? name : std::to_string(WTERMSIG(status)).c_str());
  }
  return message_format(_("status %d"), status);
}
