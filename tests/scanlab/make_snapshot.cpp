// Writes a PNG of scanlab's screen at a step of an exercise, run on the
// headless backend: make_snapshot out.png [step [start R L]]. The README's
// picture is made with: make_snapshot docs/scanlab.png ssi#3 0.5 4 5
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/scanlab/scan_screen.h"
#include "tests/scanlab/scan_script.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_snapshot out.png [step [start R L]]\n");
    return 2;
  }
  const char* step = argc > 2 ? argv[2] : "ssi#3";
  const char* start = argc > 3 ? argv[3] : "0.5";
  int R = argc > 4 ? std::atoi(argv[4]) : 4;
  int L = argc > 5 ? std::atoi(argv[5]) : 5;
  ScanScript s = scan_script(start, R, L);
  auto it = s.marks.find(step);
  if (it == s.marks.end()) {
    std::fprintf(stderr, "no step %s in this exercise\n", step);
    return 2;
  }
  Script keys(s.keys.begin(), s.keys.begin() + long(it->second));
  ScanScreen r = run_scanlab(keys);
  if (!r.have_dump) return 1;
  return gfx_write_png(argv[1]) ? 0 : 1;
}
