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

#include "pathlab/dialog.h"
#include "pathlab/panel.h"
#include "pathlab/splash.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "tests/pathlab/xvfb_server.h"

namespace {

double cpu_seconds_of_this_process() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
  for (int k = 0; k < 4; ++k) dialog_add_field(d, 10, 40 + 20 * k, 2, 2, 10, cp866("Число входов"), numeric_field);
  dialog_set_button(d, 140, 130, cp866("Ввод"));
  DialogRun run;
  dialog_begin(d, &run);
  gfx_present();
  double cpu = cpu_seconds_of_this_process();
  for (auto _ : state) {
    dialog_key(&run, Key{KEY_TAB, SC_TAB});  // the focus marker moves
    gfx_present();
  }
  cpu = cpu_seconds_of_this_process() - cpu;
  state.counters["cpu_ms_per_key"] = cpu * 1000.0 / double(state.iterations());
  state.SetLabel(std::string(backend) + ", goal <= 2 ms");
  dialog_close(d);
}
BENCHMARK(BM_KeyPressDrawPresent)->Unit(benchmark::kMicrosecond);

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// CPU time of a process in seconds: the scheduler's nanosecond count from
// /proc (the clock-tick counts of /proc/<pid>/stat are too coarse for this).
double cpu_seconds_of(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  unsigned long long ns = 0;
  int got = std::fscanf(f, "%llu", &ns);
  std::fclose(f);
  return got == 1 ? double(ns) / 1e9 : -1;
}

void BM_WaitInDialog10s(benchmark::State& state) {
  if (!have("Xvfb") || !have("xdotool")) {
    state.SkipWithError("Xvfb or xdotool missing");
    return;
  }
  for (auto _ : state) {
    std::string display;
    pid_t server = xvfb_start(&display);
    if (server < 0) {
      state.SkipWithError("Xvfb did not start");
      return;
    }
    char dir_template[] = "/tmp/pathlab-bench-XXXXXX";
    std::string dir = mkdtemp(dir_template) ? dir_template : "/tmp";
    std::system(("cp " COURSE_DIR "/zaklep.bmp " + dir + "/ 2>/dev/null").c_str());
    pid_t lab = fork();
    if (lab == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("SDL_VIDEODRIVER");
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      execl(PATHLAB_BINARY, PATHLAB_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    std::system(("DISPLAY=" + display + " timeout 20 xdotool search --sync --name '^pathlab$' >/dev/null").c_str());
    std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up done: the title dialog waits
    double before = cpu_seconds_of(lab);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double after = cpu_seconds_of(lab);
    state.counters["cpu_ms_in_10s"] = (after - before) * 1000.0;
    state.counters["start_up_cpu_ms"] = before * 1000.0;
    state.SetLabel("goal < 5 ms");
    kill(lab, SIGKILL);
    waitpid(lab, nullptr, 0);
    xvfb_stop(server);
    std::system(("rm -rf " + dir).c_str());
  }
}
BENCHMARK(BM_WaitInDialog10s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
