// tutor on a pseudo-terminal of 80x25: bytes sent for one Down key in the
// main menu, time from start to the finished title screen, time from Esc at
// the title to the end of the process, peak memory and idle CPU at the
// menu. Where Debian's whiptail is installed, its first menu screen is
// measured in the same run as a reference, and the two starts are taken in
// turns side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "bench/support/bench_pty.h"
#include "tests/support/child_run.h"

namespace {

const char TITLE_DONE[] = "КЛАВИШУ";                    // last text of the title screen
const char MENU_DONE[] = "-выбор пункта меню";            // last text of the main menu
const char KEY_DOWN[] = "\x1bOB";                         // Down in keypad-transmit mode
const char WHIPTAIL[] = "/usr/bin/whiptail";

using Term = BenchPty;

// tutor started and shown up to the main menu.
bool tutor_at_menu(Term* t, const std::string& folder, benchmark::State& state) {
  const char* argv[] = {TUTOR_BINARY, nullptr};
  if (!bench_pty_spawn(t, argv, folder) || !bench_pty_wait_for(t, TITLE_DONE)) {
    state.SkipWithError("tutor did not show its title");
    return false;
  }
  bench_pty_drain(t, 100);
  if (!bench_pty_type(t, "x", 1) || !bench_pty_wait_for(t, MENU_DONE)) {
    state.SkipWithError("tutor did not show its menu");
    return false;
  }
  bench_pty_drain(t, 100);
  return true;
}

const char* WHIPTAIL_ARGV[] = {WHIPTAIL, "--menu", "Choose", "15", "40", "5", "1", "Training", "5", "End", nullptr};

bool have_whiptail() { return access(WHIPTAIL, X_OK) == 0; }

// Bytes sent for one Down key in the main menu (goal: at most 150; a full
// redraw of the screen is about 4,500).
void BM_MenuDownBytes(benchmark::State& state) {
  TempDir dir;  // the run's own current folder
  const std::string& folder = dir.path;
  Term t;
  if (!tutor_at_menu(&t, folder, state)) return bench_pty_end(&t);
  long bytes = 0, keys = 0;
  for (auto _ : state) {
    if (!bench_pty_type(&t, KEY_DOWN, sizeof KEY_DOWN - 1)) break;
    bytes += bench_pty_drain(&t, 50);
    ++keys;
  }
  bench_pty_end(&t);
  state.counters["bytes_per_down"] = keys ? double(bytes) / double(keys) : 0;
}
BENCHMARK(BM_MenuDownBytes)->Iterations(20)->Unit(benchmark::kMillisecond);

// Times a program from its start to `done` on the terminal, once per
// iteration.
void time_to_first_screen(benchmark::State& state, const char* const* argv, const char* done) {
  TempDir dir;  // the run's own current folder
  const std::string& folder = dir.path;
  for (auto _ : state) {
    Term t;
    double start = bench_now_s();
    if (!bench_pty_spawn(&t, argv, folder) || !bench_pty_wait_for(&t, done)) {
      state.SkipWithError("no first screen");
      bench_pty_end(&t);
      break;
    }
    state.SetIterationTime(bench_now_s() - start);
    bench_pty_end(&t);
  }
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

// tutor to its title and whiptail to its menu, taken in turns in the same
// run so both meet the same machine: the median of each in ms and tutor's
// median over whiptail's (goal: at most 1). Medians, as a busy machine
// gives a few slow starts to either.
double median_ms(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return 1000 * v[v.size() / 2];
}

void BM_StartBesideWhiptail(benchmark::State& state) {
  if (!have_whiptail()) {
    state.SkipWithError("whiptail is not installed: nothing to compare with");
    return;
  }
  TempDir dir;  // the run's own current folder
  const char* tutor_argv[] = {TUTOR_BINARY, nullptr};
  std::vector<double> tutor_s, whiptail_s;
  auto once = [&](const char* const* argv, const char* done, std::vector<double>* times) {
    Term t;
    double start = bench_now_s();
    bool ok = bench_pty_spawn(&t, argv, dir.path) && bench_pty_wait_for(&t, done);
    times->push_back(bench_now_s() - start);
    bench_pty_end(&t);
    return ok;
  };
  for (auto _ : state) {
    // Every other round whiptail goes first, so neither always follows the other.
    bool ok = tutor_s.size() % 2 ? once(WHIPTAIL_ARGV, "End", &whiptail_s) && once(tutor_argv, TITLE_DONE, &tutor_s)
                                 : once(tutor_argv, TITLE_DONE, &tutor_s) && once(WHIPTAIL_ARGV, "End", &whiptail_s);
    if (!ok) {
      state.SkipWithError("no first screen");
      return;
    }
  }
  double t = median_ms(tutor_s), w = median_ms(whiptail_s);
  state.counters["tutor_ms"] = t;
  state.counters["whiptail_ms"] = w;
  state.counters["tutor_vs_whiptail"] = w > 0 ? t / w : 0;
}
BENCHMARK(BM_StartBesideWhiptail)->Iterations(100)->Unit(benchmark::kMillisecond);

// From Esc at the title to the end of the process (goal: under 50 ms).
void BM_EscAtTitleToExit(benchmark::State& state) {
  TempDir dir;  // the run's own current folder
  const std::string& folder = dir.path;
  const char* argv[] = {TUTOR_BINARY, nullptr};
  for (auto _ : state) {
    Term t;
    if (!bench_pty_spawn(&t, argv, folder) || !bench_pty_wait_for(&t, TITLE_DONE)) {
      state.SkipWithError("tutor did not show its title");
      bench_pty_end(&t);
      break;
    }
    bench_pty_drain(&t, 50);
    double start = bench_now_s();
    if (!bench_pty_type(&t, "\x1b", 1)) break;
    bench_pty_wait_exit(&t);  // reading on while tutor restores the terminal
    state.SetIterationTime(bench_now_s() - start);
    bench_pty_end(&t);
  }
}
BENCHMARK(BM_EscAtTitleToExit)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak resident memory at the main menu, in kB (goal: at most whiptail's).
void BM_PeakMemoryAtMenu(benchmark::State& state) {
  TempDir dir;  // the run's own current folder
  const std::string& folder = dir.path;
  long tutor_kb = -1, whiptail_kb = -1;
  for (auto _ : state) {
    Term t;
    if (!tutor_at_menu(&t, folder, state)) {
      bench_pty_end(&t);
      break;
    }
    tutor_kb = bench_status_kb(t.pid, "VmHWM");
    bench_pty_end(&t);
    if (have_whiptail()) {
      Term w;
      if (bench_pty_spawn(&w, WHIPTAIL_ARGV, folder) && bench_pty_wait_for(&w, "End")) {
        bench_pty_drain(&w, 100);
        whiptail_kb = bench_status_kb(w.pid, "VmHWM");
      }
      bench_pty_end(&w);
    }
  }
  state.counters["tutor_peak_kB"] = double(tutor_kb);
  if (whiptail_kb >= 0) state.counters["whiptail_peak_kB"] = double(whiptail_kb);
}
BENCHMARK(BM_PeakMemoryAtMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU used at the main menu while no key comes for 10 s (goal: under 5 ms).
void BM_IdleCpuAtMenu(benchmark::State& state) {
  TempDir dir;  // the run's own current folder
  const std::string& folder = dir.path;
  double idle_ms = -1;
  for (auto _ : state) {
    Term t;
    if (!tutor_at_menu(&t, folder, state)) {
      bench_pty_end(&t);
      break;
    }
    double before = bench_cpu_ms(t.pid);
    bench_pty_drain(&t, 10000);
    idle_ms = bench_cpu_ms(t.pid) - before;
    bench_pty_end(&t);
  }
  state.counters["idle_cpu_ms_per_10s"] = idle_ms;
}
BENCHMARK(BM_IdleCpuAtMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
