// Runs the menu child on a pseudo-terminal of 80x25 and measures what the
// terminal backend sends and how fast it leaves on Esc.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

struct PtyChild {
  int fd = -1;
  pid_t pid = -1;
};

bool pty_spawn(PtyChild* c) {
  struct winsize ws = {25, 80, 0, 0};
  c->pid = forkpty(&c->fd, nullptr, nullptr, &ws);
  if (c->pid < 0) return false;
  if (c->pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(TEXT_MENU_CHILD, TEXT_MENU_CHILD, (char*)nullptr);
    _exit(127);
  }
  return true;
}

// Reads what the child writes until it has been quiet for quiet_ms.
long pty_drain(const PtyChild& c, int quiet_ms) {
  long total = 0;
  char buf[8192];
  for (;;) {
    struct pollfd p = {c.fd, POLLIN, 0};
    int r = poll(&p, 1, quiet_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return total;
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n <= 0) return total;
    total += long(n);
  }
}

// Starts the child and waits until its first screen is out.
bool pty_spawn_ready(PtyChild* c, benchmark::State& state, long* first_screen = nullptr) {
  if (!pty_spawn(c)) {
    state.SkipWithError("forkpty failed");
    return false;
  }
  long n = pty_drain(*c, 200);
  if (first_screen) *first_screen = n;
  return true;
}

void pty_end(PtyChild* c) {
  if (c->pid > 0) {
    kill(c->pid, SIGKILL);
    waitpid(c->pid, nullptr, 0);
  }
  if (c->fd >= 0) close(c->fd);
  c->pid = -1;
  c->fd = -1;
}

double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Bytes sent for one move of a 23-character highlight (goal: at most about
// 150; a full redraw of the screen costs thousands).
void BM_HighlightMoveBytes(benchmark::State& state) {
  PtyChild c;
  long first_screen = 0;
  if (!pty_spawn_ready(&c, state, &first_screen)) return;
  long moves = 0, bytes = 0;
  for (auto _ : state) {
    if (write(c.fd, "j", 1) != 1) break;
    bytes += pty_drain(c, 50);
    ++moves;
  }
  pty_end(&c);
  state.counters["first_screen_bytes"] = double(first_screen);
  state.counters["bytes_per_move"] = moves ? double(bytes) / double(moves) : 0.0;
}
BENCHMARK(BM_HighlightMoveBytes)->Iterations(20)->Unit(benchmark::kMillisecond);

// From the Esc byte on the terminal to the end of the process (goal: well
// under 50 ms).
void BM_EscToExit(benchmark::State& state) {
  for (auto _ : state) {
    PtyChild c;
    if (!pty_spawn_ready(&c, state)) return;
    double start = now_seconds();
    if (write(c.fd, "\x1b", 1) != 1) break;
    // The pty must be read while the child restores the terminal, or it
    // could block on a full buffer.
    int status = 0;
    while (waitpid(c.pid, &status, WNOHANG) == 0) pty_drain(c, 1);
    state.SetIterationTime(now_seconds() - start);
    c.pid = -1;
    pty_end(&c);
  }
}
BENCHMARK(BM_EscToExit)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time (user + system, in ms) of a process, from /proc.
double process_cpu_ms(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char line[1024];
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  const char* p = strrchr(line, ')');  // the name may hold blanks
  if (!p) return -1;
  unsigned long utime = 0, stime = 0;
  // Fields after the name: state is 3rd, utime 14th, stime 15th.
  if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
  return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU used while waiting for a key for two seconds (goal: none to speak of).
void BM_IdleCpu(benchmark::State& state) {
  double idle_ms = 0;
  for (auto _ : state) {
    PtyChild c;
    if (!pty_spawn_ready(&c, state)) return;
    double before = process_cpu_ms(c.pid);
    pty_drain(c, 2000);
    idle_ms = process_cpu_ms(c.pid) - before;
    pty_end(&c);
  }
  state.counters["idle_cpu_ms_per_2s"] = idle_ms;
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
