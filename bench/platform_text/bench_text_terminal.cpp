// Runs the menu child on a pseudo-terminal of 80x25 and measures what the
// terminal backend sends and how fast it leaves on Esc.
#include <benchmark/benchmark.h>

#include "bench/support/bench_proc.h"
#include "bench/support/bench_pty.h"

namespace {

// Starts the child and waits until its first screen is out.
bool pty_spawn_ready(BenchPty* c, benchmark::State& state, long* first_screen = nullptr) {
  const char* argv[] = {TEXT_MENU_CHILD, nullptr};
  if (!bench_pty_spawn(c, argv)) {
    state.SkipWithError("forkpty failed");
    return false;
  }
  long n = bench_pty_drain(c, 200);
  if (first_screen) *first_screen = n;
  return true;
}

// Bytes sent for one move of a 23-character highlight (goal: at most about
// 150; a full redraw of the screen costs thousands).
void BM_HighlightMoveBytes(benchmark::State& state) {
  BenchPty c;
  long first_screen = 0;
  if (!pty_spawn_ready(&c, state, &first_screen)) return;
  long moves = 0, bytes = 0;
  for (auto _ : state) {
    if (!bench_pty_type(&c, "j", 1)) break;
    bytes += bench_pty_drain(&c, 50);
    ++moves;
  }
  bench_pty_end(&c);
  state.counters["first_screen_bytes"] = double(first_screen);
  state.counters["bytes_per_move"] = moves ? double(bytes) / double(moves) : 0.0;
}
BENCHMARK(BM_HighlightMoveBytes)->Iterations(20)->Unit(benchmark::kMillisecond);

// From the Esc byte on the terminal to the end of the process (goal: well
// under 50 ms).
void BM_EscToExit(benchmark::State& state) {
  for (auto _ : state) {
    BenchPty c;
    if (!pty_spawn_ready(&c, state)) return;
    double start = bench_now_s();
    if (!bench_pty_type(&c, "\x1b", 1)) break;
    bench_pty_wait_exit(&c);
    state.SetIterationTime(bench_now_s() - start);
    bench_pty_end(&c);
  }
}
BENCHMARK(BM_EscToExit)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU used while waiting for a key for two seconds (goal: none to speak of).
void BM_IdleCpu(benchmark::State& state) {
  double idle_ms = 0;
  for (auto _ : state) {
    BenchPty c;
    if (!pty_spawn_ready(&c, state)) return;
    double before = bench_cpu_ms(c.pid);
    bench_pty_drain(&c, 2000);
    idle_ms = bench_cpu_ms(c.pid) - before;
    bench_pty_end(&c);
  }
  state.counters["idle_cpu_ms_per_2s"] = idle_ms;
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
