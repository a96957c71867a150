// Goals, reported and never enforced: a key press in a dialog, with its
// drawing and the present, costs at most 2 ms of CPU; the program waiting in
// a dialog for 10 s uses under 5 ms of CPU.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "bench/support/bench_proc.h"
#include "bench/support/bench_proc.h"
#include "pathlab/dialog.h"
#include "pathlab/panel.h"
#include "pathlab/splash.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/support/child_run.h"
#include "tests/support/xvfb_display.h"

namespace {

// The window on SDL's offscreen driver when it can be had (the present then
// converts and uploads the surface as on a screen), else the headless surface.
const char* start_graphics() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  gfx_allow_offscreen_driver(true);
  std::string err;
  if (gfx_start("bench", &err)) return "window (offscreen driver)";
  gfx_use_headless(Script{}, nullptr);
  gfx_start("bench", &err);
  return "headless";
}

void BM_KeyPressDrawPresent(benchmark::State& state) {
  static const char* backend = start_graphics();
  for (int y = 0; y < GFX_H; ++y)
    for (int x = 0; x < GFX_W; ++x) gfx_put_pixel(x, y, (x / 8 + y / 8) % 16);
  panel_pool_reset();
  dialog_pool_reset();
  int d = dialog_create(140, 100, 350, 150, cp866("Ввод параметров коммутационного поля"));
  dialog_add_text(d, 10, 10, cp866("Введите структурные параметры"));
  for (int k = 0; k < 4; ++k) dialog_add_field(d, 10, 40 + 20 * k, 2, 2, 10, cp866("Число входов"), FIELD_NUMERIC);
  dialog_set_button(d, 140, 130, cp866("Ввод"));
  DialogRun run;
  dialog_begin(d, &run);
  gfx_present();
  double cpu_ms = bench_self_cpu_ms();
  for (auto _ : state) {
    dialog_key(&run, Key{KEY_TAB, SC_TAB});  // the focus marker moves
    gfx_present();
  }
  cpu_ms = bench_self_cpu_ms() - cpu_ms;
  state.counters["cpu_ms_per_key"] = cpu_ms / double(state.iterations());
  state.SetLabel(std::string(backend) + ", goal <= 2 ms");
  dialog_close(d);
}
BENCHMARK(BM_KeyPressDrawPresent)->Unit(benchmark::kMicrosecond);

void BM_WaitInDialog10s(benchmark::State& state) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) {
    state.SkipWithError("Xvfb or xdotool missing");
    return;
  }
  for (auto _ : state) {
    XvfbDisplay x;
    if (!xvfb_start(&x)) {
      state.SkipWithError("Xvfb did not start");
      return;
    }
    TempDir dir;
    dir.write_file("zaklep.bmp", file_bytes(COURSE_DIR "/zaklep.bmp"));
    pid_t lab = spawn_program({PATHLAB_BINARY}, {"DISPLAY=" + x.name, "SDL_VIDEODRIVER"}, "", dir.path);
    xvfb_find_window(x, "^pathlab$", 20);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up done: the title dialog waits
    double before = bench_cpu_ms(lab);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double after = bench_cpu_ms(lab);
    state.counters["cpu_ms_in_10s"] = after - before;
    state.counters["start_up_cpu_ms"] = before;
    state.SetLabel("goal < 5 ms");
    kill_child(lab);
    xvfb_stop(&x);
  }
}
BENCHMARK(BM_WaitInDialog10s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
