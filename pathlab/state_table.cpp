// The state-table pool, the table grid and the cell drawing.
#include "pathlab/state_table.h"

#include <cassert>

#include "pathlab/lab_text.h"
#include "pathlab/panel.h"
#include "platform/base/cp866.h"
#include "platform/gfx/console.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"

// Keeps a fixed pool of state tables and draws them through the panel module. A table's number is
// its index in the pool, and functions that are given a table look it up with table_slot.
// table_create claims a slot and a panel, table_place then moves and draws that panel with its
// grid and headings, and table_set changes the stored value alone. The screen follows only when
// table_draw_cells runs, so that call belongs after a batch of changes.
static StateTable g_tables[TABLE_SLOTS + 1];  // slot 0 unused

// Null for a number outside 1..4 or for a free slot; callers then do nothing or return a zero
// result.
static StateTable* table_slot(int table) {
  if (table <= 0 || table > TABLE_SLOTS) return nullptr;
  StateTable* t = &g_tables[table];
  return t->in_use ? t : nullptr;
}

void table_pool_reset() {
  for (StateTable& t : g_tables) t = StateTable{};
}

// There is no room for another table: graphics close and the console says
// which table was asked for.
[[noreturn]] static void table_limit_stop(int number) {
  gfx_stop();
  console_write_line("");
  console_write_line(cp866("Попытка создания ").str() + lab_number(number) + cp866("-ой таблицы").str());
  console_write_line(cp866("при tabs=").str() + lab_number(TABLE_SLOTS));
  gfx_exit(0);
}

int table_create(int columns, int rows, std::string_view title, TableKind kind) {
  assert(columns >= 1 && columns <= TABLE_CELLS && rows >= 1 && rows <= TABLE_CELLS);
  int number = 1;
  while (number <= TABLE_SLOTS && g_tables[number].in_use) ++number;
  // With slots 1 to 4 taken the search stops at 5, the number the message shows. The call does not
  // return, so the index below stays inside the pool.
  if (number > TABLE_SLOTS) table_limit_stop(number);
  StateTable* t = &g_tables[number];
  *t = StateTable{};
  t->columns = columns;
  t->rows = rows;
  t->kind = kind;
  t->in_use = true;
  t->panel = panel_create(10, 25, (columns + 1) * TABLE_STEP, (rows + 1) * TABLE_STEP, COLOUR_DARK_GREY, title, false);
  return number;
}

void table_place(int table, int x, int y) {
  StateTable* t = table_slot(table);
  if (!t) return;
  int p = t->panel;
  panel_move(p, x, y);
  panel_draw(p);
  int right = (t->columns + 1) * TABLE_STEP, bottom = (t->rows + 1) * TABLE_STEP;
  gfx_set_colour(COLOUR_BLACK);
  // The black lines lie one pixel right of and below the grey ones and are drawn first, so grey
  // stays on top where they cross.
  for (int i = 1; i <= t->columns; ++i) panel_line(p, i * TABLE_STEP + 1, 3, i * TABLE_STEP + 1, bottom - 1);
  for (int i = 1; i <= t->rows; ++i) panel_line(p, 3, i * TABLE_STEP + 1, right - 1, i * TABLE_STEP + 1);
  gfx_set_colour(COLOUR_LIGHT_GREY);
  for (int i = 1; i <= t->columns; ++i) panel_line(p, i * TABLE_STEP, 2, i * TABLE_STEP, bottom - 2);
  for (int i = 1; i <= t->rows; ++i) panel_line(p, 2, i * TABLE_STEP, right - 2, i * TABLE_STEP);
  lab_default_font();
  gfx_set_colour(COLOUR_YELLOW);
  for (int k = 0; k < t->columns; ++k) panel_text(p, (k + 1) * TABLE_STEP + 4, 2, lab_number(k));
  for (int r = 0; r < t->rows; ++r) panel_text(p, 2, (r + 1) * TABLE_STEP + 4, lab_number(r));
}

void table_set(int table, int column, int row, int value) {
  StateTable* t = table_slot(table);
  if (!t || column < 0 || column >= t->columns || row < 0 || row >= t->rows) return;
  t->cells[column][row] = uint8_t(value != 0);
}

int table_get(int table, int column, int row) {
  StateTable* t = table_slot(table);
  if (!t || column < 0 || column >= t->columns || row < 0 || row >= t->rows) return 0;
  return t->cells[column][row];
}

TablePoint table_cell_origin(int table, int column, int row) {
  StateTable* t = table_slot(table);
  const Panel* p = t ? panel_get(t->panel) : nullptr;
  if (!p) return TablePoint{0, 0};
  return TablePoint{p->x + (column + 1) * TABLE_STEP + 2, p->y + (row + 1) * TABLE_STEP + 2};
}

void table_draw_cells(int table) {
  StateTable* t = table_slot(table);
  if (!t) return;
  lab_default_font();
  gfx_set_fill_colour(COLOUR_DARK_GREY);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  for (int r = 0; r < t->rows; ++r)
    for (int k = 0; k < t->columns; ++k) {
      int x = (k + 1) * TABLE_STEP + 2, y = (r + 1) * TABLE_STEP + 2;
      // The bar clears the old character. For column 0 the grey line is at x 14, its shadow at 15,
      // the bar covers 16 to 27 and the next line is at 28, so redrawing leaves the grid intact.
      panel_bar(t->panel, x, y, x + 11, y + 11);
      int v = t->cells[k][r];
      std::string_view shown = t->kind == TABLE_NUMBERS ? (v ? "1" : "0") : (v ? LETTER_TONE.view() : LETTER_DECADE.view());
      panel_text(t->panel, x + 2, y + 2, shown);
    }
}

void table_mark(int table, int column, int row) {
  StateTable* t = table_slot(table);
  if (!t || column < 0 || column >= t->columns || row < 0 || row >= t->rows) return;
  // XOR makes a second call on the same cell take the mark away again. Copy mode has to come back
  // afterwards, or later drawing would be combined with the pixels beneath it.
  gfx_set_write_mode(GFX_XOR);
  gfx_set_colour(COLOUR_GREEN);
  int x = (column + 1) * TABLE_STEP + 3;
  for (int y = (row + 1) * TABLE_STEP + 3; y <= (row + 1) * TABLE_STEP + 12; ++y) panel_line(t->panel, x, y, x + 9, y);
  gfx_set_write_mode(GFX_COPY);
}
