// CPU use of scanlab: per key press during an exercise (the field's work,
// drawing and presenting), and while a field waits for a key.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "bench/support/bench_proc.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "scanlab/input_fields.h"
#include "scanlab/scan_frame.h"
#include "scanlab/screen_layout.h"
#include "tests/scanlab/scan_display.h"
#include "tests/scanlab/scan_script.h"
#include "tests/support/child_run.h"

// A whole exercise on the headless backend in a child; CPU of the child
// over the keys it read. Goal: at most 2 ms a key.
static void BM_KeyPressHeadless(benchmark::State& state) {
  int R = int(state.range(0)), L = int(state.range(1));
  ScanScript s = scan_script("0.5", R, L);
  std::string dump = "/dev/null";
  double per_key_ms = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(127);  // the console title
      gfx_use_headless(s.keys, dump.c_str());
      std::exit(scanlab_main());
    }
    int st = 0;
    rusage ru{};
    wait4(pid, &st, 0, &ru);
    double cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    per_key_ms = cpu_ms / double(s.keys.size());
  }
  state.counters["keys"] = double(s.keys.size());
  state.counters["cpu_ms_per_key"] = per_key_ms;
}
BENCHMARK(BM_KeyPressHeadless)->Args({2, 3})->Args({10, 10})->Iterations(3)->Unit(benchmark::kMillisecond);

// Keys in a bit-word field on the headless backend, in this process: the
// field's own handling, drawing and presenting of each key.
static void BM_BitWordFieldKeys(benchmark::State& state) {
  const int keys = 20000;
  Script script;
  for (int i = 0; i < keys / 2; ++i) {
    script_key(&script, Key{'1', SC_1});
    script_key(&script, Key{KEY_BACKSPACE, SC_BACKSPACE});
  }
  script_key(&script, Key{KEY_ENTER, SC_ENTER});
  gfx_use_headless(script, "/dev/null");
  std::string error;
  if (!gfx_start("scanlab", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  build_fixed_screen();
  double per_key_ms = 0;
  for (auto _ : state) {
    std::clock_t t0 = std::clock();
    LineWord answer;
    bit_word_field(380, 404, 10, &answer);
    per_key_ms = double(std::clock() - t0) * 1e3 / CLOCKS_PER_SEC / keys;
  }
  state.counters["cpu_ms_per_key"] = per_key_ms;
}
BENCHMARK(BM_BitWordFieldKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real window under Xvfb: keys typed into the starting-number field
// (each one drawn and presented), then the field left waiting for 10 s.
// Goals: at most 2 ms a key; under 5 ms in the 10 s of waiting.
static void BM_WindowKeysAndIdle(benchmark::State& state) {
  for (auto _ : state) {
    XvfbDisplay x;
    if (!xvfb_start(&x)) {
      state.SkipWithError("Xvfb did not start");
      return;
    }
    TempDir dir;  // the lab's own current folder
    pid_t lab = start_scanlab_on(x, SCANLAB_BINARY, dir.path.c_str());
    std::string id = find_scanlab_window(x, std::chrono::seconds(15));
    if (id.empty()) {
      kill_child(lab);
      state.SkipWithError("no scanlab window");
      return;
    }
    shell_output(display_env(x) + "xdotool windowfocus --sync " + id);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int keys = 200;
    std::string seq;
    for (int i = 0; i < keys / 2; ++i) seq += " 1 BackSpace";
    double before = bench_cpu_ms(lab);
    shell_output(display_env(x) + "xdotool key --delay 5" + seq);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double typed = bench_cpu_ms(lab);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double idle = bench_cpu_ms(lab);
    shell_output(display_env(x) + "xdotool key x");  // the exit key
    if (wait_exit(lab, 10) == -1) kill_child(lab);
    state.counters["cpu_ms_per_key"] = (typed - before) / keys;
    state.counters["cpu_ms_idle_10s"] = idle - typed;
  }
}
BENCHMARK(BM_WindowKeysAndIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
