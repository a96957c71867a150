/*
 * Lays out the laboratory's screen at fixed pixel positions and writes the exercise's data into
 * it. build_fixed_screen comes first, since it fills the window table that the WIN_ numbers index.
 * The matrix grid is then set up from R and from L separately, and the digit functions read the
 * offsets which both steps leave in MatrixGrid. БПЗ entries and the info panel are drawn at pixel
 * positions, while БЗО numbers go through the cells of their window.
 */
#include "scanlab/screen_layout.h"

#include <cassert>
#include <cstdio>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "scanlab/screen_kit.h"

enum { WINDOW_BORDER = 5 };

// A window title over the top edge: a light green run, then black text.
static void window_title(int x, int y, std::string_view blocks, std::string_view title) {
  kit_text(x, y, COLOUR_LIGHT_GREEN, blocks);
  kit_text(x, y, COLOUR_BLACK, title);
}

void build_fixed_screen() {
  // Clearing restarts the numbering at 0, so the register_window calls below must keep the order
  // of the WIN_ constants. Moving one would send later text to the wrong window. Scale 1 is set
  // before the first call because each window takes its cell size from it.
  window_registry_clear();
  kit_set_text_scale(1);
  register_window(0, 357, 520, 479, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_BLACK, WINDOW_BORDER);
  window_title(20, 357, cp866("██████████"), cp866(" Dialogue "));
  register_window(4, 0, 160, 171, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_BLACK, WINDOW_BORDER);
  window_title(42, 0, cp866("██████████"), cp866(" MSKT Old "));
  register_window(162, 0, 318, 171, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_BLACK, WINDOW_BORDER);
  window_title(200, 0, cp866("██████████"), cp866(" MSKT New "));
  register_window(320, 0, 476, 171, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_WHITE, WINDOW_BORDER);
  window_title(366, 0, cp866("████████"), cp866(" COC 1 "));
  register_window(478, 0, 634, 171, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_WHITE, WINDOW_BORDER);
  window_title(524, 0, cp866("████████"), cp866(" COC 2 "));

  register_window(37, 328, 639, 355, COLOUR_LIGHT_RED, COLOUR_GREEN, COLOUR_CYAN, COLOUR_BLACK, WINDOW_BORDER);
  // The tab has lines on three sides only; the strip's own outline at x = 37 closes the fourth.
  kit_bar(0, 328, 36, 355, COLOUR_LIGHT_GREEN);
  kit_line(0, 328, 37, 328, COLOUR_LIGHT_RED);
  kit_line(0, 328, 0, 355, COLOUR_LIGHT_RED);
  kit_line(0, 355, 37, 355, COLOUR_LIGHT_RED);
  kit_text(10, 339, COLOUR_BLACK, cp866("БЗО "));

  register_window(4, 175, 180, 325, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_WHITE, WINDOW_BORDER);
  kit_text(60, 175, COLOUR_LIGHT_GREEN, cp866("█████"));
  kit_text(68, 175, COLOUR_BLACK, cp866("БПЗ"));
  kit_blocks(12, 318, COLOUR_LIGHT_GREY, 20);
  kit_text(14, 318, COLOUR_BLACK, cp866("^ - Номер  линейки"));
  kit_line(30, 180, 30, 317, COLOUR_BLACK);
  kit_line(31, 180, 31, 317, COLOUR_BLACK);
}

void draw_exit_hint() {
  kit_set_text_scale(2);
  kit_text(400, 310, COLOUR_LIGHT_GREY, cp866("Alt+X - Выход"));
  // Back to scale 1, for which the other text positions on this screen are worked out.
  kit_set_text_scale(1);
}

// ---------------------------------------------------------------------------
// Matrix windows

static const int MATRIX_WINDOWS[4] = {WIN_MSKT_OLD, WIN_MSKT_NEW, WIN_COC1, WIN_COC2};
// Indexed by window - WIN_MSKT_OLD, so the entries follow the order of the WIN_ numbers. Each base
// lies 5 or 6 pixels right of its window's left edge.
static const int MATRIX_BASE[4] = {10, 167, 325, 484};

int matrix_grid_base(int window) {
  assert(window >= WIN_MSKT_OLD && window <= WIN_COC2);
  return MATRIX_BASE[window - WIN_MSKT_OLD];
}

// Needs only R, so the row lines can be drawn before L is known. R = 4 gives h = 39, m = 22 - 7 =
// 15 and lines at y = 39, 78 and 117.
void matrix_grid_set_rows(MatrixGrid* g, int R) {
  assert(R >= SCAN_MIN_SIZE && R <= SCAN_MAX_SIZE);
  g->R = R;
  g->h = 156 / R;
  g->m = (g->h + 6) / 2 - 7;
  for (int wi = 0; wi < 4; ++wi) {
    int base = matrix_grid_base(MATRIX_WINDOWS[wi]);
    for (int k = 1; k < R; ++k) kit_line(base, k * g->h, base + 145, k * g->h, COLOUR_RED);
  }
}

void matrix_grid_set_cols(MatrixGrid* g, int L) {
  assert(L >= SCAN_MIN_SIZE && L <= SCAN_MAX_SIZE);
  g->L = L;
  g->w = 145 / L;
  // Half the column width, rounded down: L = 5 gives w = 29 and n = 58 / 4 = 14.
  g->n = 2 * g->w / 4;
  for (int wi = 0; wi < 4; ++wi) {
    int base = matrix_grid_base(MATRIX_WINDOWS[wi]);
    for (int k = 1; k < L; ++k) kit_line(base + k * g->w, 6, base + k * g->w, 164, COLOUR_RED);
  }
}

// Row 0 gets 6 extra pixels because the window's top border covers the start of that row. With R =
// 4 the first rows of text stand at y = 21, 54 and 93.
int matrix_grid_row_y(const MatrixGrid& g, int i) { return i == 0 ? g.m + 6 : i * g.h + g.m; }

int matrix_grid_col_x(const MatrixGrid& g, int window, int j) {
  return matrix_grid_base(window) + j * g.w + g.n;
}

void matrix_grid_digit(const MatrixGrid& g, int window, int i, int j, bool bit) {
  kit_number(matrix_grid_col_x(g, window, j), matrix_grid_row_y(g, i), COLOUR_BLACK, bit ? 1 : 0);
}

void matrix_grid_word(const MatrixGrid& g, int window, int i, LineWord word) {
  for (int j = 0; j < g.L; ++j) matrix_grid_digit(g, window, i, j, lineword_bit(word, j));
}

// ---------------------------------------------------------------------------
// Info panel

void info_panel(int error_count, int R, int L) {
  // The bar repaints the whole panel, so the numbers below need no clearing of their own.
  kit_bar(420, 200, 620, 280, COLOUR_WHITE);
  kit_rect(421, 201, 619, 279, COLOUR_BLACK);
  kit_rect(422, 202, 618, 278, COLOUR_BLACK);
  kit_rect(423, 203, 617, 277, COLOUR_BLACK);
  kit_text(440, 213, COLOUR_BLACK, cp866("Число ошибок   :"));
  kit_text(440, 233, COLOUR_BLACK, cp866("Число строк    :"));
  kit_text(440, 253, COLOUR_BLACK, cp866("Число столбцов :"));
  kit_number(580, 213, COLOUR_BLACK, error_count);
  kit_number(580, 233, COLOUR_BLACK, R);
  kit_number(580, 253, COLOUR_BLACK, L);
}

void info_panel_errors(int error_count) {
  // Two cells cover counts up to 99; a longer count clears as many cells as
  // it has digits, so its last digit is never drawn over the one before.
  int digits = 1;
  for (int v = error_count; v >= 10; v /= 10) ++digits;
  kit_blocks(580, 213, COLOUR_LIGHT_GREY, digits > 2 ? digits : 2);
  kit_number(580, 213, COLOUR_BLACK, error_count);
}

// ---------------------------------------------------------------------------
// БПЗ and БЗО

int bpz_line_y(int k) { return 190 + 10 * k; }

// Shorter words start further right: L = 2 gives x = 75, L = 5 gives 48 and L = 10 gives 39.
static int bpz_word_x(int L) { return 88 / L + 31; }

// The marker stands at x = 150, right of the word; a word of ten digits
// reaches past 150, so then the marker moves just behind its last digit
// rather than cover it.
int bpz_marker_x(int L) {
  // Digits are 12 pixels apart. L = 9 ends at 40 + 108 = 148, so the marker stays at 150; L = 10
  // ends at 39 + 120 = 159 and moves it there.
  int after_word = bpz_word_x(L) + 12 * L;
  return after_word > 150 ? after_word : 150;
}

void bpz_draw_entry(int k, const RequestEntry& e, int L) {
  int y = bpz_line_y(k);
  int x0 = bpz_word_x(L);
  for (int j = 0; j < L; ++j) kit_number(x0 + 12 * j, y, COLOUR_BLACK, lineword_bit(e.word, j) ? 1 : 0);
  kit_number(14, y, COLOUR_BLACK, e.group + 1);
}

void bpz_marker(int k, int L) {
  int x = bpz_marker_x(L);
  // Only the marker of entry k - 1 is covered, so entries have to be marked one after another from
  // 0. Entry 0 has no predecessor to clear.
  if (k > 0) kit_blocks(x, bpz_line_y(k - 1), COLOUR_LIGHT_GREY, 2);
  kit_text(x, bpz_line_y(k), COLOUR_BLACK, cp866("<="));
}

void bzo_draw(const ScanExercise& ex, int from) {
  // The strip's text area has 24 places of three cells; later numbers stay
  // in the buffer but are not drawn past the strip's edge.
  for (int p = from; p < ex.bzo_count && p < BZO_STRIP_PLACES; ++p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", ex.bzo[p]);
    // The place depends on p, not on `from`, so a call for new numbers leaves the earlier ones
    // where they are. The largest number, 10 x 10 = 100, fills all three cells of its place.
    cell_text(1 + 3 * p, 0, buf, WIN_BZO);
  }
}
