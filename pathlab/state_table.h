// State tables: the on-screen tables that hold and show the state arrays of
// the field. A row is one switch (a word), a column one line of it (a bit),
// every cell 0 or 1. The cells are drawn in 14-pixel squares inside the
// table's panel, with the column numbers above and the row numbers left.
#pragma once
#include <cstdint>
#include <string_view>

enum {
  TABLE_SLOTS = 4,  // tables 1..4
  TABLE_CELLS = 10, // up to 10 columns and 10 rows
  TABLE_STEP = 14,  // pixels per cell
};

enum TableKind {
  TABLE_NUMBERS,  // a cell shows its digit
  TABLE_LETTERS,  // 1 shows "Т", 0 shows "Д"
};

struct StateTable {
  int columns = 0, rows = 0;
  uint8_t cells[TABLE_CELLS][TABLE_CELLS] = {};  // [column][row]
  TableKind kind = TABLE_NUMBERS;
  int panel = 0;
  bool in_use = false;
};

void table_pool_reset();

// The lowest free table (1..4) with its panel at (10, 25). A fifth table ends
// the program with the table-limit lines on the console and status 0.
int table_create(int columns, int rows, std::string_view title, TableKind kind);
void table_place(int table, int x, int y);
void table_set(int table, int column, int row, int value);
int table_get(int table, int column, int row);  // 0 outside the table
void table_draw_cells(int table);
void table_mark(int table, int column, int row);

// Screen place of the top-left corner of a cell square (for checks).
struct TablePoint {
  int x, y;
};
TablePoint table_cell_origin(int table, int column, int row);
