// Helpers for runs of the real scanlab binary: shell commands, polling,
// waiting for a child, and a private Xvfb display.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>

std::string shell_output(const std::string& cmd, int* status = nullptr);
// prefix, the decimal number, suffix: "/tmp/.X" 12 "-lock".
std::string numbered(const char* prefix, long n, const char* suffix = "");

// Polls until `done` holds or the time is up.
template <class F>
bool wait_for(F done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// Exit status of a child, waiting at most `limit`; -1 if it is still running.
int wait_child(pid_t pid, std::chrono::milliseconds limit);

// An Xvfb server on a display number of its own (derived from the pid, the
// next free one), 1024x768x24.
struct Xvfb {
  pid_t pid = -1;
  int display = -1;
  bool start();
  std::string env() const;  // "DISPLAY=:n " for a shell command
  void stop();
  ~Xvfb() { stop(); }
};

// Starts the scanlab binary in `dir` on the Xvfb display, standard input and
// output on /dev/null (so the title wait passes at once).
pid_t start_scanlab_on(const Xvfb& x, const char* binary, const char* dir);
// The id of the visible scanlab window, or "" after `limit`.
std::string find_scanlab_window(const Xvfb& x, std::chrono::milliseconds limit);
// CPU time used so far by a running process, in nanoseconds.
long long process_cpu_ns(pid_t pid);
