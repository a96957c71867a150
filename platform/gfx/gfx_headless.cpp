// Headless backend: the surface, a key script, and a dump of the surface and
// palette at the program's end for the test that ran it.
//
// Dump layout: "GFXDUMP1", the exit status (int32, little-endian; -1 when
// the program ended without gfx_exit or a used-up script), 16 RGB triples,
// then GFX_W*GFX_H colour indices row by row.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/base/script.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_backend_impl.h"
#include "platform/gfx/gfx_headless.h"
#include "platform/gfx/gfx_internal.h"

enum { GFX_DUMP_MAGIC_SIZE = 8, GFX_DUMP_STATUS_UNKNOWN = -1 };
static const char GFX_DUMP_MAGIC[GFX_DUMP_MAGIC_SIZE + 1] = "GFXDUMP1";

struct GfxHeadless {
  bool active;
  Script script;
  size_t next;
  std::string dump_path;
  bool has_fail_message;
  std::string fail_message;
  bool dumped;
  bool atexit_set;
};

static GfxHeadless gfx_headless;

// Kept apart from the run's own state: set before a test forks the run.
static std::string gfx_headless_screens_path;

void gfx_headless_record_screens(const char* path) { gfx_headless_screens_path = path ? path : ""; }

// FNV-1a (32 bits) over the surface through its palette as R, G, B, A bytes,
// as a browser's canvas holds it: one line per key read.
static void gfx_headless_note_screen() {
  if (gfx_headless_screens_path.empty()) return;
  uint32_t h = 0x811c9dc5u;
  for (int i = 0; i < GFX_W * GFX_H; ++i) {
    GfxRgb c = gfx_palette(gfx_state.pixels[i / GFX_W][i % GFX_W] & 0x0F);
    const uint8_t rgba[4] = {c.r, c.g, c.b, 0xFF};
    for (uint8_t b : rgba) h = (h ^ b) * 0x01000193u;
  }
  FILE* f = std::fopen(gfx_headless_screens_path.c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%u\n", unsigned(h));
  std::fclose(f);
}

static bool gfx_write_dump(const char* path, int status) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  uint8_t head[GFX_DUMP_MAGIC_SIZE + 4];
  std::memcpy(head, GFX_DUMP_MAGIC, GFX_DUMP_MAGIC_SIZE);
  uint32_t s = uint32_t(status);
  for (int i = 0; i < 4; ++i) head[GFX_DUMP_MAGIC_SIZE + i] = uint8_t(s >> (8 * i));
  bool ok = std::fwrite(head, sizeof head, 1, f) == 1 &&
            std::fwrite(gfx_state.palette, sizeof gfx_state.palette, 1, f) == 1 &&
            std::fwrite(gfx_state.pixels, sizeof gfx_state.pixels, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

static void gfx_headless_dump(int status) {
  if (gfx_headless.dumped || gfx_headless.dump_path.empty()) return;
  gfx_headless.dumped = true;
  if (!gfx_write_dump(gfx_headless.dump_path.c_str(), status))
    std::fprintf(stderr, "headless graphics: cannot write %s\n", gfx_headless.dump_path.c_str());
}

static void gfx_headless_at_exit() {
  if (gfx_headless.active) gfx_headless_dump(GFX_DUMP_STATUS_UNKNOWN);
}

void gfx_use_headless(const Script& script, const char* dump_path, const char* fail_message) {
  gfx_headless.active = true;
  gfx_headless.script = script;
  gfx_headless.next = 0;
  gfx_headless.dump_path = dump_path ? dump_path : "";
  gfx_headless.has_fail_message = fail_message != nullptr;
  gfx_headless.fail_message = fail_message ? fail_message : "";
  gfx_headless.dumped = false;
  if (!gfx_headless.atexit_set) {
    gfx_headless.atexit_set = true;
    std::atexit(gfx_headless_at_exit);
  }
}

bool gfx_headless_active() { return gfx_headless.active; }

bool gfx_headless_start(std::string* error) {
  if (gfx_headless.has_fail_message) {
    if (error) *error = gfx_headless.fail_message;
    return false;
  }
  gfx_reset();
  return true;
}

// Clock steps before the next key take effect now; true when a key follows.
static bool gfx_headless_skip_clock() {
  Script& s = gfx_headless.script;
  while (gfx_headless.next < s.size() && s[gfx_headless.next].kind == STEP_CLOCK) {
    clock_override(&s[gfx_headless.next].time);
    ++gfx_headless.next;
  }
  return gfx_headless.next < s.size();
}

Key gfx_headless_read_key() {
  gfx_mark_presented();
  if (!gfx_headless_skip_clock()) gfx_headless_exit(PLATFORM_EXIT_SCRIPT_END);
  gfx_headless_note_screen();
  return gfx_headless.script[gfx_headless.next++].key;
}

// A program that polls for keys would spin for ever on a used-up script, so
// asking at the end ends the run as reading would.
bool gfx_headless_key_waiting() {
  if (!gfx_headless_skip_clock()) gfx_headless_exit(PLATFORM_EXIT_SCRIPT_END);
  return true;
}

void gfx_headless_exit(int status) {
  gfx_headless_dump(status);
  std::fflush(nullptr);
  std::exit(status);
}

bool gfx_load_dump(const char* dump_path, int* status) {
  FILE* f = std::fopen(dump_path, "rb");
  if (!f) return false;
  uint8_t head[GFX_DUMP_MAGIC_SIZE + 4];
  static uint8_t pixels[GFX_H][GFX_W];
  GfxRgb palette[GFX_COLOURS];
  bool ok = std::fread(head, sizeof head, 1, f) == 1 && std::memcmp(head, GFX_DUMP_MAGIC, GFX_DUMP_MAGIC_SIZE) == 0 &&
            std::fread(palette, sizeof palette, 1, f) == 1 && std::fread(pixels, sizeof pixels, 1, f) == 1 &&
            std::fgetc(f) == EOF;
  std::fclose(f);
  if (!ok) return false;
  for (int y = 0; y < GFX_H; ++y)
    for (int x = 0; x < GFX_W; ++x)
      if (pixels[y][x] > 15) return false;
  std::memcpy(gfx_state.pixels, pixels, sizeof pixels);
  std::memcpy(gfx_state.palette, palette, sizeof palette);
  gfx_state.dirty = true;
  uint32_t s = 0;
  for (int i = 0; i < 4; ++i) s |= uint32_t(head[GFX_DUMP_MAGIC_SIZE + i]) << (8 * i);
  if (status) *status = int32_t(s);
  return true;
}
