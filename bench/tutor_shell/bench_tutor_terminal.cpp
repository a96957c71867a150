// tutor on a pseudo-terminal of 80x25: bytes sent for one Down key in the
// main menu, time from start to the finished title screen, time from Esc at
// the title to the end of the process, peak memory and idle CPU at the
// menu. Where Debian's whiptail is installed, its first menu screen is
// measured in the same run as a reference.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char TITLE_DONE[] = "КЛАВИШУ";                    // last text of the title screen
const char MENU_DONE[] = "-выбор пункта меню";            // last text of the main menu
const char KEY_DOWN[] = "\x1bOB";                         // Down in keypad-transmit mode
const char WHIPTAIL[] = "/usr/bin/whiptail";

struct Term {
  int fd = -1;
  pid_t pid = -1;
  std::string out;  // everything read so far
};

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each run gets an empty folder of its own as the current folder.
std::string make_folder() {
  const char* tmp = getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tutor-bench-XXXXXX";
  if (!mkdtemp(path.data())) return "";
  return path;
}

bool term_spawn(Term* t, const char* const* argv, const std::string& folder) {
  winsize ws = {25, 80, 0, 0};
  t->pid = forkpty(&t->fd, nullptr, nullptr, &ws);
  if (t->pid < 0) return false;
  if (t->pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  return true;
}

// Reads for at most timeout_ms; returns the bytes read.
long term_read(Term* t, int timeout_ms) {
  char buf[8192];
  pollfd p = {t->fd, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0) return 0;
  ssize_t n = read(t->fd, buf, sizeof buf);
  if (n <= 0) return -1;
  t->out.append(buf, size_t(n));
  return long(n);
}

// Reads until `text` has appeared in the output; false after timeout_ms.
bool term_wait_for(Term* t, const char* text, int timeout_ms = 5000) {
  double end = now_s() + timeout_ms / 1000.0;
  while (t->out.find(text) == std::string::npos) {
    if (now_s() > end) return false;
    if (term_read(t, 10) < 0) return false;
  }
  return true;
}

// Reads until the terminal has been quiet for quiet_ms; returns the bytes.
long term_drain(Term* t, int quiet_ms) {
  long total = 0;
  for (;;) {
    long n = term_read(t, quiet_ms);
    if (n <= 0) return total;
    total += n;
  }
}

void term_end(Term* t) {
  if (t->pid > 0) {
    kill(t->pid, SIGKILL);
    waitpid(t->pid, nullptr, 0);
  }
  if (t->fd >= 0) close(t->fd);
  t->pid = -1;
  t->fd = -1;
}

void remove_folder(const std::string& folder) {
  if (!folder.empty()) rmdir(folder.c_str());  // tutor writes nothing before a sign-in
}

// tutor started and shown up to the main menu.
bool tutor_at_menu(Term* t, const std::string& folder, benchmark::State& state) {
  const char* argv[] = {TUTOR_BINARY, nullptr};
  if (!term_spawn(t, argv, folder) || !term_wait_for(t, TITLE_DONE)) {
    state.SkipWithError("tutor did not show its title");
    return false;
  }
  term_drain(t, 100);
  if (write(t->fd, "x", 1) != 1 || !term_wait_for(t, MENU_DONE)) {
    state.SkipWithError("tutor did not show its menu");
    return false;
  }
  term_drain(t, 100);
  return true;
}

long proc_status_kb(pid_t pid, const char* field) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", int(pid));
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t len = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, len) == 0 && line[len] == ':') kb = atol(line + len + 1);
  fclose(f);
  return kb;
}

double proc_cpu_ms(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char line[1024];
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  const char* p = strrchr(line, ')');
  unsigned long utime = 0, stime = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
  return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

const char* WHIPTAIL_ARGV[] = {WHIPTAIL, "--menu", "Choose", "15", "40", "5", "1", "Training", "5", "End", nullptr};

bool have_whiptail() { return access(WHIPTAIL, X_OK) == 0; }

// Bytes sent for one Down key in the main menu (goal: at most 150; a full
// redraw of the screen is about 4,500).
void BM_MenuDownBytes(benchmark::State& state) {
  std::string folder = make_folder();
  Term t;
  if (!tutor_at_menu(&t, folder, state)) return term_end(&t), remove_folder(folder);
  long bytes = 0, keys = 0;
  for (auto _ : state) {
    if (write(t.fd, KEY_DOWN, sizeof KEY_DOWN - 1) != long(sizeof KEY_DOWN - 1)) break;
    bytes += term_drain(&t, 50);
    ++keys;
  }
  term_end(&t);
  remove_folder(folder);
  state.counters["bytes_per_down"] = keys ? double(bytes) / double(keys) : 0;
}
BENCHMARK(BM_MenuDownBytes)->Iterations(20)->Unit(benchmark::kMillisecond);

// Times a program from its start to `done` on the terminal, once per
// iteration.
void time_to_first_screen(benchmark::State& state, const char* const* argv, const char* done) {
  std::string folder = make_folder();
  for (auto _ : state) {
    Term t;
    double start = now_s();
    if (!term_spawn(&t, argv, folder) || !term_wait_for(&t, done)) {
      state.SkipWithError("no first screen");
      term_end(&t);
      break;
    }
    state.SetIterationTime(now_s() - start);
    term_end(&t);
  }
  remove_folder(folder);
}

// From the start of the process to the last text of the title screen.
void BM_StartToTitle(benchmark::State& state) {
  const char* argv[] = {TUTOR_BINARY, nullptr};
  time_to_first_screen(state, argv, TITLE_DONE);
}
BENCHMARK(BM_StartToTitle)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same for whiptail --menu to its first screen, as a reference.
void BM_WhiptailStartToMenu(benchmark::State& state) {
  if (!have_whiptail()) {
    state.SkipWithError("whiptail is not installed: no reference figure");
    return;
  }
  time_to_first_screen(state, WHIPTAIL_ARGV, "End");
}
BENCHMARK(BM_WhiptailStartToMenu)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// From Esc at the title to the end of the process (goal: under 50 ms).
void BM_EscAtTitleToExit(benchmark::State& state) {
  std::string folder = make_folder();
  const char* argv[] = {TUTOR_BINARY, nullptr};
  for (auto _ : state) {
    Term t;
    if (!term_spawn(&t, argv, folder) || !term_wait_for(&t, TITLE_DONE)) {
      state.SkipWithError("tutor did not show its title");
      term_end(&t);
      break;
    }
    term_drain(&t, 50);
    double start = now_s();
    if (write(t.fd, "\x1b", 1) != 1) break;
    int status = 0;
    // Reading goes on while tutor restores the terminal, so it never blocks.
    while (waitpid(t.pid, &status, WNOHANG) == 0) term_read(&t, 1);
    state.SetIterationTime(now_s() - start);
    t.pid = -1;
    term_end(&t);
  }
  remove_folder(folder);
}
BENCHMARK(BM_EscAtTitleToExit)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak resident memory at the main menu, in kB (goal: at most whiptail's).
void BM_PeakMemoryAtMenu(benchmark::State& state) {
  std::string folder = make_folder();
  long tutor_kb = -1, whiptail_kb = -1;
  for (auto _ : state) {
    Term t;
    if (!tutor_at_menu(&t, folder, state)) {
      term_end(&t);
      break;
    }
    tutor_kb = proc_status_kb(t.pid, "VmHWM");
    term_end(&t);
    if (have_whiptail()) {
      Term w;
      if (term_spawn(&w, WHIPTAIL_ARGV, folder) && term_wait_for(&w, "End")) {
        term_drain(&w, 100);
        whiptail_kb = proc_status_kb(w.pid, "VmHWM");
      }
      term_end(&w);
    }
  }
  remove_folder(folder);
  state.counters["tutor_peak_kB"] = double(tutor_kb);
  if (whiptail_kb >= 0) state.counters["whiptail_peak_kB"] = double(whiptail_kb);
}
BENCHMARK(BM_PeakMemoryAtMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU used at the main menu while no key comes for 10 s (goal: under 5 ms).
void BM_IdleCpuAtMenu(benchmark::State& state) {
  std::string folder = make_folder();
  double idle_ms = -1;
  for (auto _ : state) {
    Term t;
    if (!tutor_at_menu(&t, folder, state)) {
      term_end(&t);
      break;
    }
    double before = proc_cpu_ms(t.pid);
    term_drain(&t, 10000);
    idle_ms = proc_cpu_ms(t.pid) - before;
    term_end(&t);
  }
  remove_folder(folder);
  state.counters["idle_cpu_ms_per_10s"] = idle_ms;
}
BENCHMARK(BM_IdleCpuAtMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
