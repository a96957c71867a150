// Graphics platform figures: a full lab-like frame drawn and presented, and
// the CPU a window uses while it waits for a key. They report; they gate
// nothing. With no DISPLAY a private Xvfb is started when there is one,
// else SDL's offscreen driver stands in (its waits poll, so the idle figure
// is then not meaningful).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "bench/support/bench_proc.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/platform_gfx/gfx_test_events.h"
#include "tests/platform_gfx/gfx_test_pattern.h"
#include "tests/support/xvfb_display.h"

namespace {

XvfbDisplay private_display;

void start_private_display() {
  if (std::getenv("DISPLAY")) return;
  if (xvfb_start(&private_display)) setenv("DISPLAY", private_display.name.c_str(), 1);
}

bool window_up = false;

bool ensure_window(benchmark::State& state) {
  if (window_up) return true;
  start_private_display();
  if (!std::getenv("DISPLAY")) gfx_allow_offscreen_driver(true);
  std::string err;
  window_up = gfx_start("gfx bench", &err);
  if (!window_up) state.SkipWithError(("no graphics: " + err).c_str());
  return window_up;
}

void draw_lab_screen() {
  gfx_set_fill_colour(3);
  gfx_bar(0, 0, GFX_W - 1, GFX_H - 1);
  for (int i = 0; i < 20; ++i) {
    int x = 10 + (i % 4) * 158, y = 25 + (i / 4) * 92;
    gfx_draw_test_panel(x, y, 140, 62, i % 2 ? 1 : 8, cp866("Размещение ДКПН").bytes);
  }
}

// Goal: at most 2 ms of CPU per frame.
void BM_LabScreenDrawAndPresent(benchmark::State& state) {
  if (!ensure_window(state)) return;
  for (auto _ : state) {
    draw_lab_screen();
    gfx_present();
  }
  state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_LabScreenDrawAndPresent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LabScreenDrawOnly(benchmark::State& state) {
  for (auto _ : state) {
    draw_lab_screen();
    benchmark::DoNotOptimize(gfx_pixels());
  }
}
BENCHMARK(BM_LabScreenDrawOnly)->Unit(benchmark::kMillisecond);

// Goal: under 5 ms of CPU while the window waits 10 s for a key.
void BM_IdleWaitForKey10s(benchmark::State& state) {
  if (!ensure_window(state)) return;
  for (auto _ : state) {
    draw_lab_screen();
    gfx_present();
    std::thread press([] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      gfx_test_push_escape();
    });
    double before = bench_self_cpu_ms();
    Key k = gfx_read_key();
    double used = bench_self_cpu_ms() - before;
    press.join();
    benchmark::DoNotOptimize(k);
    state.counters["cpu_ms"] = used;
  }
  state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_IdleWaitForKey10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (window_up) gfx_stop();
  xvfb_stop(&private_display);
  return 0;
}
