// Writes the README's picture of pathlab: a headless run with a fixed clock,
// stopped at the fourth question of the first request, when the scheme, the
// three state tables and the request buffer are on the screen and the link
// states of the subscriber are marked.
//
//   pathlab_snapshot <output.png>
#include <cstdio>
#include <string>

#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/support/child_run.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pathlab_snapshot <output.png>\n");
    return 2;
  }
  const TimeOfDay clock{10, 20, 5, 0};
  Exercise e = exercise_make(4, 3, 4, 4, {1, 6, 9}, {2, 5, 10}, clock);
  Script s;
  keys_setup(&s, e, {0, 5, 9, 14});
  // The first request, subscriber 0, up to its fourth question.
  keys_any(&s);
  keys_fill(&s, {"0"});
  keys_fill(&s, {e.types[0][0] ? "Т" : "Д"});
  std::string links;
  for (int j = 0; j < e.f.links_per_a; ++j) links += std::to_string(e.links[0][j]);
  keys_fill(&s, {links});
  TempDir dir;
  if (!dir.copy_files_from(source_path("course").c_str())) return 1;
  int status = run_lab(dir.path, s, clock);
  if (status != PLATFORM_EXIT_SCRIPT_END) {
    std::fprintf(stderr, "the run ended with %d\n", status);
    return 1;
  }
  return gfx_write_png(argv[1]) ? 0 : 1;
}
