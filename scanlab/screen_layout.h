// The fixed screen of the scanning laboratory: its seven windows, the grids
// of the four matrix windows, the info panel and the places where the
// request buffer БПЗ and the call buffer БЗО are written.
#pragma once
#include "scanlab/scan_model.h"

// Window numbers, fixed by the order of registration.
enum {
  WIN_DIALOGUE = 0, WIN_MSKT_OLD = 1, WIN_MSKT_NEW = 2, WIN_COC1 = 3, WIN_COC2 = 4,
  WIN_BZO = 5, WIN_BPZ = 6,
};

enum { BZO_STRIP_PLACES = 24 };

// Registers and draws the seven windows with their titles, the БЗО label
// tab and the БПЗ footer.
void build_fixed_screen();
// "Alt+X - Выход" between the БПЗ window and the БЗО strip.
void draw_exit_hint();

// Rows and columns of the four matrix windows.
struct MatrixGrid {
  int R = 0, L = 0;
  int h = 0, m = 0;  // row height and text offset
  int w = 0, n = 0;  // column width and text offset
};

void matrix_grid_set_rows(MatrixGrid* g, int R);  // draws the row lines
void matrix_grid_set_cols(MatrixGrid* g, int L);  // draws the column lines
int matrix_grid_base(int window);                 // base x of a matrix window
int matrix_grid_row_y(const MatrixGrid& g, int i);
int matrix_grid_col_x(const MatrixGrid& g, int window, int j);
// The digit of line j of group i in a matrix window.
void matrix_grid_digit(const MatrixGrid& g, int window, int i, int j, bool bit);
void matrix_grid_word(const MatrixGrid& g, int window, int i, LineWord word);

void info_panel(int error_count, int R, int L);
void info_panel_errors(int error_count);

// БПЗ entry k on its line: the word's digits and the group number.
void bpz_draw_entry(int k, const RequestEntry& e, int L);
int bpz_line_y(int k);
// The "<=" marker on entry k's line; the previous entry's marker is covered.
// Its x clears the last digit of an L-digit word.
int bpz_marker_x(int L);
void bpz_marker(int k, int L);
// БЗО numbers from place `from` on into the strip, as far as it has places.
void bzo_draw(const ScanExercise& ex, int from);
