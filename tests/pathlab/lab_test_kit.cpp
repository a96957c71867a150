/*
 * Plays a student through the lab and looks at the screen that results. An Exercise models the
 * lab's state: exercise_make() rebuilds the random bits for a clock, keys_setup() types the
 * set-up, and keys_request() works out the right answers and updates the model, so requests must
 * be added in the order they are asked. run_lab() plays the script in a child, under the same
 * clock as the model, and loads the child's last screen for screen_shows_text(). Separate helpers
 * count pixels and build BMP files in memory.
 */
#include "tests/pathlab/lab_test_kit.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "pathlab/lab_main.h"
#include "pathlab/lab_random.h"
#include "platform/base/clock.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/support/child_run.h"

// Enter after each entry moves to the next field and the last Enter presses the button: {"2", "3"}
// becomes 2, Enter, 3, Enter, Enter. One entry per field is needed.
void keys_fill(Script* s, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) script_text(s, e + "\r");
  script_text(s, "\r");
}

void keys_any(Script* s) { script_text(s, " "); }

bool screen_shows_text(int x, int y, std::string_view text, int colour) {
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 1);
  int w = gfx_text_width(text), h = gfx_text_height(text);
  GfxImage shown;
  gfx_save(x, y, x + w - 1, y + h - 1, &shown);
  // Draws the text itself, white on black, on the same spot to learn which pixels are ink, then
  // puts the old picture back so that later checks see the screen unchanged.
  gfx_set_fill_colour(0);
  gfx_bar(x, y, x + w - 1, y + h - 1);
  gfx_set_colour(15);
  gfx_text(x, y, text);
  GfxImage glyphs;
  gfx_save(x, y, x + w - 1, y + h - 1, &glyphs);
  gfx_restore(x, y, shown);
  bool any = false;
  for (size_t k = 0; k < shown.pixels.size(); ++k) {
    bool ink = glyphs.pixels[k] == 15;
    any = any || ink;
    // Ink must have the colour and the pixels around it must not; any other background colour will
    // do.
    if (ink != (shown.pixels[k] == colour)) return false;
  }
  // A text without ink, empty or all blanks, counts as not shown.
  return any;
}

int count_colour(int left, int top, int right, int bottom, int colour) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += gfx_get_pixel(x, y) == colour;
  return n;
}

// Neighbours differ by 3 across and 1 down, so swapped half-bytes or shifted rows show.
int bmp_colour(int x, int y) { return (x * 3 + y) % 16; }

// Low byte first, as BMP wants, whatever the machine's own order.
static void put16(std::string* b, uint32_t v) {
  b->push_back(char(v & 0xFF));
  b->push_back(char((v >> 8) & 0xFF));
}

static void put32(std::string* b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

std::string bmp_image(int width, int height, int bit_count, int compression, int fixed, const BmpLayout& layout) {
  // Four bits per pixel, rounded up to whole 4-byte groups: width 9 gives (36 + 31) / 32 = 2
  // groups, 8 bytes. bit_count changes the header field, not the pixel data.
  uint32_t row = ((uint32_t(width) * 4 + 31) / 32) * 4;
  uint32_t pixels_at = 14 + uint32_t(layout.info_size) + 4 * uint32_t(layout.colours) + uint32_t(layout.gap);
  std::string b = "BM";
  put32(&b, pixels_at + row * uint32_t(height));
  put32(&b, 0);
  // A layout may state another offset than the real one; the pixels stay where they are.
  put32(&b, layout.offset_field >= 0 ? uint32_t(layout.offset_field) : pixels_at);
  put32(&b, uint32_t(layout.info_size));
  put32(&b, uint32_t(width));
  put32(&b, uint32_t(height));
  put16(&b, 1);
  put16(&b, uint32_t(bit_count));
  put32(&b, uint32_t(compression));
  put32(&b, row * uint32_t(height));
  put32(&b, 0), put32(&b, 0), put32(&b, uint32_t(layout.colours)), put32(&b, 0);
  // The fields above fill 14 + 40 bytes, so a smaller info_size cuts the header short.
  b.resize(14 + size_t(layout.info_size), '\0');  // the fields of a longer header, all 0
  for (int i = 0; i < layout.colours; ++i) put32(&b, 0x00FFFFFF);  // a colour table that must not matter
  b.append(size_t(layout.gap), char(0x77));
  for (int y = height - 1; y >= 0; --y)
    for (uint32_t k = 0; k < row; ++k) {
      // Rows go bottom up, two pixels to a byte with the left one in the high half. Past the width
      // the halves are 0: at width 5, byte 2 holds pixel 4 and a 0.
      int x = int(k) * 2;
      int hi = x < width ? (fixed >= 0 ? fixed : bmp_colour(x, y)) : 0;
      int lo = x + 1 < width ? (fixed >= 0 ? fixed : bmp_colour(x + 1, y)) : 0;
      b.push_back(char(hi << 4 | lo));
    }
  return b;
}

int run_lab(const std::string& dir, const Script& script, const TimeOfDay& clock, std::string* console,
            const char* fail_message) {
  std::string dump = dir + ".dump";
  int status = run_in_child(
      dir.c_str(),
      [&] {
        clock_override(&clock);
        gfx_use_headless(script, dump.c_str(), fail_message);
        int rc = pathlab_main();
        // _exit() does not flush stdio, so unflushed console text would be lost.
        std::fflush(nullptr);
        _exit(rc);
      },
      console);
  int dumped = -1;
  // Without graphics no screen is expected. Otherwise a missing dump gives -1000, which no exit
  // code can equal.
  if (!fail_message && !gfx_load_dump(dump.c_str(), &dumped)) return -1000;
  std::remove(dump.c_str());
  return status;
}

Exercise exercise_make(int sa, int sb, int ipa, int opb, std::vector<int> decade, std::vector<int> tone,
                       const TimeOfDay& clock) {
  Exercise e;
  e.f.switches_a = sa, e.f.switches_b = sb, e.f.inputs_per_a = ipa, e.f.outputs_per_b = opb;
  e.f.links_per_a = sb, e.f.inputs_per_b = sa;
  e.decade = std::move(decade);
  e.tone = std::move(tone);
  clock_override(&clock);
  random_seed(random_seed_from_clock());
  clock_override(nullptr);
  // The bits come from one random sequence, so the order of these loops, switches innermost,
  // decides which bit goes where and has to match the lab's.
  for (int i = 0; i < ipa; ++i)
    for (int a = 0; a < sa; ++a) e.types[a][i] = random_bit();
  for (int o = 0; o < opb; ++o)
    for (int b = 0; b < sb; ++b) e.outs[b][o] = random_bit();
  for (int j = 0; j < sb; ++j)
    for (int a = 0; a < sa; ++a) e.links[a][j] = random_bit();
  return e;
}

static std::string num(int n) { return std::to_string(n); }

void keys_setup(Script* s, const Exercise& e, const std::vector<int>& requests) {
  script_text(s, "\r");  // title
  keys_fill(s, {num(e.f.switches_a), num(e.f.switches_b), num(e.f.inputs_per_a), num(e.f.outputs_per_b)});
  keys_fill(s, {num(int(e.decade.size())), num(int(e.tone.size()))});
  std::vector<std::string> d, t, q;
  for (int n : e.decade) d.push_back(num(n));
  for (int n : e.tone) t.push_back(num(n));
  for (int n : requests) q.push_back(num(n));
  keys_fill(s, d);
  keys_fill(s, t);
  keys_fill(s, {num(int(requests.size()))});
  keys_fill(s, q);
}

void keys_request(Script* s, Exercise* e, int sub, bool last_path, int* paths_found,
                  std::vector<size_t>* question_starts) {
  const FieldStructure& f = e->f;
  int a = sub / f.inputs_per_a, i = sub % f.inputs_per_a;
  bool tone = e->types[a][i] == 1;
  std::vector<int> sets = tone ? e->tone : e->decade;
  // The questions want outputs in ascending order, however they were entered: 4, 0 is answered as
  // 0, 4.
  std::sort(sets.begin(), sets.end());
  std::string links, states;
  for (int j = 0; j < f.links_per_a; ++j) links += num(e->links[a][j]);
  for (int n : sets) states += num(e->outs[n / f.outputs_per_b][n % f.outputs_per_b]);
  // Every free path to a set of the type; the student names the last one
  // when asked to, else the first.
  std::vector<std::pair<int, int>> paths;
  // Link j leads to B switch j, so a path needs a free link and a free output on that same switch.
  // With 3 outputs per switch, output 4 is reached over link 1.
  for (int j = 0; j < f.links_per_a; ++j) {
    if (!e->links[a][j]) continue;
    for (int n : sets)
      if (n / f.outputs_per_b == j && e->outs[j][n % f.outputs_per_b]) paths.push_back({a * f.links_per_a + j, n});
  }
  if (paths_found) *paths_found = int(paths.size());
  // 0 is a real link number, so -1 stands for no path.
  int link = -1, output = -1;
  if (!paths.empty()) {
    link = last_path ? paths.back().first : paths.front().first;
    output = last_path ? paths.back().second : paths.front().second;
  }
  keys_any(s);  // announcement
  // Each answer below begins a question.
  auto answer = [&](const std::vector<std::string>& entries) {
    // A script cut at this length stops with the question's window open and unanswered.
    if (question_starts) question_starts->push_back(s->size());
    keys_fill(s, entries);
  };
  answer({num(sub)});
  answer({tone ? "Т" : "Д"});
  // the link states typed with blanks between the digits
  std::string spaced;
  for (char c : links) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
  answer({spaced});
  answer({states});
  answer({link >= 0 ? "да" : "нет"});
  if (link >= 0) {
    answer({num(link), num(output)});
    answer({num(link / f.links_per_a), num(link % f.links_per_a), num(output / f.outputs_per_b),
            num(output % f.outputs_per_b)});
    // Marked busy after the state answers were built, so the change shows from the next request
    // on.
    e->links[a][link % f.links_per_a] = 0;
    e->outs[output / f.outputs_per_b][output % f.outputs_per_b] = 0;
    e->ppk.push_back(sub);
    // Cells count from 1 and the request is already in the list, so its size is the cell just
    // filled.
    answer({num(int(e->ppk.size()))});
    answer({num(sub)});
    e->questions += 9;
  } else {
    e->kpz.push_back(sub);
    answer({num(int(e->kpz.size()))});
    answer({num(sub)});
    e->questions += 7;
  }
  keys_any(s);  // end of the request
}
