// The scripted text backend: keys and clock changes from a script, and at
// the end a dump of the screen for the test that started the run.
//
// Dump format (text, one item per line, written with stdio so that the file
// layer's fault injection never touches it):
//   text-dump 1
//   exit <status>
//   beeps <count>
//   draws <rows drawn over the whole run>
//   drawn <per present that drew something: row numbers joined by ",",
//          presents joined by ";", e.g. "1,2,3;5,6"; "-" when none>
//   cursor <row> <col> <shown 0/1>
//   colour <fg> <bg>
//   pages <write page> <shown page>
//   then for page 0 and page 1, 25 lines of 80 cells, each cell three hex
//   digits: two for the byte, one for the foreground; then 25 lines of 80
//   hex digits for the backgrounds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/dosfile.h"
#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_backend_impl.h"
#include "platform/text/text_screen.h"
#include "platform/text/text_scripted.h"

struct ScriptedText {
  bool chosen = false;
  Script script;
  size_t next = 0;        // next step of the script
  std::string dump_path;
  int draw_count = 0;
  std::string drawn_rows;
};

static ScriptedText g_scripted;

void text_use_script(const Script& script, const char* dump_path) {
  g_scripted = ScriptedText{};
  g_scripted.chosen = true;
  g_scripted.script = script;
  g_scripted.dump_path = dump_path ? dump_path : "";
}

bool scripted_chosen() { return g_scripted.chosen; }

// Clock steps up to the next key take effect now.
static void scripted_apply_clock() {
  while (g_scripted.next < g_scripted.script.size() &&
         g_scripted.script[g_scripted.next].kind == STEP_CLOCK) {
    clock_override(&g_scripted.script[g_scripted.next].time);
    ++g_scripted.next;
  }
}

bool scripted_start() {
  text_reset();
  scripted_apply_clock();
  return true;
}

void scripted_present() {
  std::string rows;
  for (int row = 1; row <= TEXT_ROWS; ++row) {
    if (!text_row_dirty(row)) continue;
    if (!rows.empty()) rows += ',';
    rows += std::to_string(row);
    text_mark_drawn(row);
    ++g_scripted.draw_count;
  }
  if (rows.empty()) return;
  if (!g_scripted.drawn_rows.empty()) g_scripted.drawn_rows += ';';
  g_scripted.drawn_rows += rows;
}

static void scripted_write_dump(int status) {
  if (g_scripted.dump_path.empty()) return;
  FILE* f = fopen(g_scripted.dump_path.c_str(), "w");
  if (!f) return;
  fprintf(f, "text-dump 1\nexit %d\nbeeps %d\ndraws %d\ndrawn %s\n", status, text_beep_count(),
          g_scripted.draw_count, g_scripted.drawn_rows.empty() ? "-" : g_scripted.drawn_rows.c_str());
  fprintf(f, "cursor %d %d %d\ncolour %d %d\npages %d %d\n", text_cursor_row(), text_cursor_col(),
          text_cursor_shown() ? 1 : 0, text_fg(), text_bg(), text_write_page(), text_shown_page());
  for (int page = 0; page < TEXT_PAGES; ++page) {
    for (int row = 1; row <= TEXT_ROWS; ++row) {
      for (int col = 1; col <= TEXT_COLS; ++col) {
        TextCell c = text_cell(page, row, col);
        fprintf(f, "%02x%x", c.ch, c.fg);
      }
      fputc('\n', f);
    }
    for (int row = 1; row <= TEXT_ROWS; ++row) {
      for (int col = 1; col <= TEXT_COLS; ++col) fprintf(f, "%x", text_cell(page, row, col).bg);
      fputc('\n', f);
    }
  }
  fclose(f);
}

void scripted_exit(int status) {
  scripted_present();
  scripted_write_dump(status);
  exit(status);
}

Key scripted_read_key() {
  scripted_present();
  scripted_apply_clock();
  if (g_scripted.next >= g_scripted.script.size()) scripted_exit(PLATFORM_EXIT_SCRIPT_END);
  Key k = g_scripted.script[g_scripted.next++].key;
  // The terminal knows no scan codes for characters; neither does this.
  if (k.ch != 0) k.scan = 0;
  scripted_apply_clock();
  // A crash test's record shows what the program had written before it
  // took this key.
  dos_record_note("key");
  return k;
}

bool scripted_key_waiting() {
  scripted_present();
  scripted_apply_clock();
  // A program that polls for a key after the script is used up would wait
  // for ever: the run ends here as it would in text_read_key.
  if (g_scripted.next >= g_scripted.script.size()) scripted_exit(PLATFORM_EXIT_SCRIPT_END);
  return true;
}

// ---------------------------------------------------------------------------
// Loading a dump

static int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

static bool read_line(FILE* f, std::string* line) {
  line->clear();
  int c;
  while ((c = fgetc(f)) != EOF && c != '\n') line->push_back(char(c));
  return c != EOF || !line->empty();
}

static bool load_cells(FILE* f, int page) {
  std::string line;
  TextCell cells[TEXT_ROWS][TEXT_COLS];
  for (int row = 0; row < TEXT_ROWS; ++row) {
    if (!read_line(f, &line) || line.size() != 3 * TEXT_COLS) return false;
    for (int col = 0; col < TEXT_COLS; ++col) {
      int h = hex_digit(line[3 * col]), l = hex_digit(line[3 * col + 1]), fg = hex_digit(line[3 * col + 2]);
      if (h < 0 || l < 0 || fg < 0) return false;
      cells[row][col] = TextCell{uint8_t(h * 16 + l), uint8_t(fg), 0};
    }
  }
  for (int row = 0; row < TEXT_ROWS; ++row) {
    if (!read_line(f, &line) || line.size() != TEXT_COLS) return false;
    for (int col = 0; col < TEXT_COLS; ++col) {
      int bg = hex_digit(line[col]);
      if (bg < 0 || bg > 7) return false;
      cells[row][col].bg = uint8_t(bg);
    }
  }
  for (int row = 0; row < TEXT_ROWS; ++row)
    for (int col = 0; col < TEXT_COLS; ++col) text_set_cell(page, row + 1, col + 1, cells[row][col]);
  return true;
}

bool text_load_dump(const char* dump_path, TextDump* out) {
  FILE* f = fopen(dump_path, "r");
  if (!f) return false;
  std::string line;
  int version = 0, row = 0, col = 0, shown = 0, fg = 0, bg = 0, wpage = 0, spage = 0;
  TextDump d{};
  bool ok = read_line(f, &line) && sscanf(line.c_str(), "text-dump %d", &version) == 1 && version == 1 &&
            read_line(f, &line) && sscanf(line.c_str(), "exit %d", &d.exit_status) == 1 &&
            read_line(f, &line) && sscanf(line.c_str(), "beeps %d", &d.beeps) == 1 &&
            read_line(f, &line) && sscanf(line.c_str(), "draws %d", &d.draw_count) == 1 &&
            read_line(f, &line) && line.rfind("drawn ", 0) == 0 &&
            (d.drawn_rows = line.substr(6), true) &&
            read_line(f, &line) && sscanf(line.c_str(), "cursor %d %d %d", &row, &col, &shown) == 3 &&
            read_line(f, &line) && sscanf(line.c_str(), "colour %d %d", &fg, &bg) == 2 &&
            read_line(f, &line) && sscanf(line.c_str(), "pages %d %d", &wpage, &spage) == 2;
  ok = ok && row >= 1 && row <= TEXT_ROWS && col >= 1 && col <= TEXT_COLS && wpage >= 0 &&
       wpage < TEXT_PAGES && spage >= 0 && spage < TEXT_PAGES;
  if (ok) text_reset();
  for (int page = 0; ok && page < TEXT_PAGES; ++page) ok = load_cells(f, page);
  fclose(f);
  if (!ok) return false;
  if (d.drawn_rows == "-") d.drawn_rows.clear();
  text_set_colour(fg, bg);
  text_locate(row, col, shown != 0);
  text_set_pages(wpage, spage);
  text_set_beep_count(d.beeps);
  *out = d;
  return true;
}
