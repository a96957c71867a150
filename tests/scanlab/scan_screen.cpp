/*
 * Runs the lab in a child process and keeps its last screen as colour indices for the tests to
 * examine. The child writes a dump into a temporary directory; the parent loads it into its own
 * gfx surface and copies the pixels out, since text_drawn later draws on that same surface.
 */
#include "tests/scanlab/scan_screen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "scanlab/scan_frame.h"
#include "tests/support/child_run.h"

int ScanScreen::at(int x, int y) const {
  // -1 is no colour index, so a point off the screen or a run without a dump matches no colour.
  if (x < 0 || y < 0 || x >= GFX_W || y >= GFX_H || px.empty()) return -1;
  return px[size_t(y) * GFX_W + size_t(x)];
}

ScanScreen run_scanlab(const Script& keys, const char* fail_message) {
  ScanScreen s;
  TempDir dir;
  std::string dump = dir.file("screen.dump");
  s.status = run_in_child(dir.path.c_str(), [&] {
    gfx_use_headless(keys, dump.c_str(), fail_message);
    // Ends the child with the lab's own return value, which becomes s.status.
    std::exit(scanlab_main());
  }, &s.output);
  int dump_status = 0;
  if (dir.exists("screen.dump") && gfx_load_dump(dump.c_str(), &dump_status)) {
    s.have_dump = true;
    s.px.assign(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H);
  }
  return s;
}

bool text_drawn(const ScanScreen& s, int x, int y, std::string_view text, int colour, int scale,
                std::string* why) {
  // The glyphs' pixels: the text drawn alone on a blank surface.
  gfx_reset();
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, scale);
  gfx_set_colour(15);
  gfx_text(x, y, text);
  int set = 0, wrong = 0, other = 0;
  int right = x + int(text.size()) * 8 * scale, bottom = y + 8 * scale;
  for (int py = y; py < bottom; ++py)
    for (int px = x; px < right; ++px) {
      if (gfx_get_pixel(px, py) != 15) {
        // A pixel outside the glyphs must differ somewhere, or a box filled with the colour would
        // pass for text.
        other += s.at(px, py) != colour;
        continue;
      }
      ++set;
      if (s.at(px, py) != colour) {
        if (why && wrong == 0) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "pixel (%d, %d) is %d, not %d", px, py, s.at(px, py), colour);
          *why = buf;
        }
        ++wrong;
      }
    }
  if (set == 0 && why) *why = "the text sets no pixel";
  if (other == 0 && why) *why = "the whole box has the colour: no text to see";
  return set > 0 && wrong == 0 && other > 0;
}

int count_colour(const ScanScreen& s, int left, int top, int right, int bottom, int colour) {
  // The right and bottom edges count: 60 to 67 is eight pixels.
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += s.at(x, y) == colour;
  return n;
}

int count_different(const ScanScreen& a, const ScanScreen& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}
