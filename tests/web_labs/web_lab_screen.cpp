// The browser test's reference: a whole exercise of a lab on the headless
// backend, with the keys it was given and the screen it ended on.
//
//   web_lab_screen pathlab|scanlab KEYS_OUT SCREEN_OUT [SCREENS_OUT]
//
// KEYS_OUT: "clock HH:MM:SS.hh" (the fixed clock of the run), then one line
// per key: its CP866 character and PC scan code in decimal and the character
// in UTF-8 as hexadecimal bytes ("-" for none). SCREEN_OUT: the surface
// through its palette, GFX_W*GFX_H RGBA pixels row by row, as a canvas's
// getImageData gives them. SCREENS_OUT: one line per key read, the hash of
// the screen shown while the lab waited for it (gfx_headless_record_screens).
// Standard output: the run's exit status.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/scanlab/scan_screen.h"
#include "tests/scanlab/scan_script.h"
#include "tests/support/child_run.h"

namespace {

// pathlab through set-up, four requests (with a path and without), every
// question answered, the result and the final Enter.
int run_pathlab(Script* s, TimeOfDay* clock) {
  *clock = TimeOfDay{10, 20, 5, 0};
  Exercise e = exercise_make(4, 3, 4, 4, {1, 6, 9}, {2, 5, 10}, *clock);
  const std::vector<int> requests = {0, 5, 9, 14};
  keys_setup(s, e, requests);
  for (int sub : requests) keys_request(s, &e, sub);
  script_text(s, "\r");  // the result's button
  script_text(s, "\r");  // the end
  TempDir dir;
  if (!dir.copy_files_from(source_path("course").c_str())) return -1;
  return run_lab(dir.path, *s, *clock);
}

// scanlab from the title key to the key after the summary.
int run_scanlab_exercise(Script* s, TimeOfDay* clock) {
  *clock = TimeOfDay{9, 0, 0, 0};
  *s = scan_script("0.5", 2, 3).keys;
  ScanScreen screen = run_scanlab(*s);
  if (!screen.have_dump) return -1;
  return screen.status;
}

bool write_keys(const char* path, const Script& s, const TimeOfDay& clock) {
  FILE* f = std::fopen(path, "w");
  if (!f) return false;
  std::fprintf(f, "clock %02d:%02d:%02d.%02d\n", clock.hour, clock.minute, clock.second, clock.hundredths);
  for (const ScriptStep& step : s) {
    if (step.kind != STEP_KEY) continue;  // the clock stays fixed for the whole run
    std::fprintf(f, "%d %d ", step.key.ch, step.key.scan);
    std::string utf8 = step.key.ch >= 0x20 ? cp866_to_utf8(std::string(1, char(step.key.ch))) : "";
    if (utf8.empty()) std::fputc('-', f);
    for (unsigned char c : utf8) std::fprintf(f, "%02x", c);
    std::fputc('\n', f);
  }
  return std::fclose(f) == 0;
}

bool write_screen(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const uint8_t* px = gfx_pixels();
  bool ok = true;
  for (int i = 0; i < GFX_W * GFX_H && ok; ++i) {
    GfxRgb c = gfx_palette(px[i]);
    const uint8_t rgba[4] = {c.r, c.g, c.b, 0xFF};
    ok = std::fwrite(rgba, 4, 1, f) == 1;
  }
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc != 4 && argc != 5) || (std::strcmp(argv[1], "pathlab") != 0 && std::strcmp(argv[1], "scanlab") != 0)) {
    std::fprintf(stderr, "usage: web_lab_screen pathlab|scanlab KEYS_OUT SCREEN_OUT [SCREENS_OUT]\n");
    return 2;
  }
  if (argc == 5) {
    std::remove(argv[4]);
    gfx_headless_record_screens(argv[4]);
  }
  Script s;
  TimeOfDay clock{};
  int status = std::strcmp(argv[1], "pathlab") == 0 ? run_pathlab(&s, &clock) : run_scanlab_exercise(&s, &clock);
  if (status == -1) {
    std::fprintf(stderr, "web_lab_screen: the headless run of %s left no screen\n", argv[1]);
    return 1;
  }
  if (!write_keys(argv[2], s, clock) || !write_screen(argv[3])) {
    std::fprintf(stderr, "web_lab_screen: cannot write %s or %s\n", argv[2], argv[3]);
    return 1;
  }
  std::printf("%d\n", status);
  return 0;
}
