/*
 * Leads the student through the questions of both scan runs, compares the answers with the results
 * of the scan model and counts the wrong ones for the grade. The size question fills the grid, and
 * the exercise must be started with those sizes before the contents display and the runs. Within a
 * run the model gives the result for a group first, the ask functions repeat until the answer
 * agrees, and then the tables are changed and drawn. The first run collects the requests that the
 * second run walks through, so their order is fixed.
 */
#include "scanlab/scan_dialogue.h"

#include <cstdint>
#include <string>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "scanlab/input_fields.h"
#include "scanlab/screen_kit.h"

// Dialogue-window markers: "<=" at column 60 of the question's row.
static void marker_on(int row) { cell_text(60, row, cp866("<="), WIN_DIALOGUE); }
// Two blanks cover the two characters of the marker, so the row must be the one given to
// marker_on.
static void marker_off(int row) { cell_text(60, row, cp866("  "), WIN_DIALOGUE); }

void count_error(ScanDialogue* d) {
  // The box waits for its key and restores the screen before the new count is drawn.
  error_box();
  if (d->error_count < INT16_MAX) d->error_count++;  // a 16-bit count never wraps negative
  info_panel_errors(d->error_count);
}

// Why a bit word was refused, on the Dialogue's free bottom row until the
// next key: "нужно 4 цифры 0 или 1", "нужно 5 цифр 0 или 1".
enum { REFUSED_NOTE_COLUMN = 2, REFUSED_NOTE_ROW = 10 };

static void refused_word_note(int L) {
  std::string text(cp866("нужно ").view());
  text += std::to_string(L);
  // The two-way choice serves small sizes only: 22, for example, would need the first form again.
  text += L >= 2 && L <= 4 ? cp866(" цифры 0 или 1").view() : cp866(" цифр 0 или 1").view();
  field_note(REFUSED_NOTE_COLUMN, REFUSED_NOTE_ROW, text, WIN_DIALOGUE);
}

// Asks one bit-word question until the answer equals `expected`. A word that
// is not L zeros and ones is refused, says why, and is asked again without
// an error. `before` redraws what goes with each attempt.
template <typename Before>
static void ask_word(ScanDialogue* d, int x, int y, LineWord expected, Before before) {
  int L = d->ex.L;
  for (;;) {
    // Runs before every attempt, refused or wrong, so the word the question is about is on screen
    // again each time.
    before();
    if (!bit_word_field(x, y, L, &d->answer)) {
      refused_word_note(L);
      continue;
    }
    if (lineword_equal(d->answer, expected, L)) return;
    count_error(d);
  }
}

static void ask_word(ScanDialogue* d, int x, int y, LineWord expected) {
  ask_word(d, x, y, expected, [] {});
}

// yes_no_box has closed itself before count_error opens the error box, so the two never overlap.
// Each wrong reply counts, and only the expected one lets the exercise go on.
static void ask_yes_no(ScanDialogue* d, std::string_view question, bool expected) {
  while (yes_no_box(question) != expected) count_error(d);
}

// ---------------------------------------------------------------------------
// Starting number and matrix size

// The prompt's form 0.ДДДДДД is eight characters: the field keeps all of
// them, so a number typed as asked is never cut short.
enum { START_NUMBER_WIDTH = 8 };

double ask_starting_number(PopUp* p) {
  pop_up_frame(p, POPUP_PLAIN);
  kit_text(158, 210, COLOUR_BLUE, cp866("Введите произвольное  число  в виде :"));
  kit_text(182, 224, COLOUR_BLUE, cp866("0.ДДДДДД (Д-десятичная цифра)"));
  kit_rect(210, 250, 372, 280, COLOUR_GREEN);
  kit_rect(211, 251, 371, 279, COLOUR_GREEN);
  for (;;) {
    double v = number_field(260, 262, NUMBER_WIDE, START_NUMBER_WIDTH);
    // Text without a number reads as 0 and is asked again without an error. A typed "nan" fails
    // both comparisons and is asked again too, so the seed is always a real number above 0 and up
    // to 1.
    if (v > 0 && v <= 1) return v;
  }
}

static int ask_size(int y, std::string_view label) {
  for (;;) {
    kit_text(220, y, COLOUR_BLACK, label);
    int v = field_int_value(number_field(356, y, NUMBER_NARROW, 2));
    // A size out of range is asked again without counting. start_exercise asserts the same limits,
    // so this check has to stay in step with it.
    if (v >= SCAN_MIN_SIZE && v <= SCAN_MAX_SIZE) return v;
  }
}

void ask_matrix_size(ScanDialogue* d, PopUp* p) {
  pop_up_clear(POPUP_PLAIN);
  kit_text(158, 210, COLOUR_BLUE, cp866("Введите размер матрицы  сканирования:"));
  kit_rect(210, 242, 382, 288, COLOUR_GREEN);
  kit_rect(211, 243, 381, 287, COLOUR_GREEN);
  // The answers are kept in the grid; scanlab_main passes its R and L on to start_exercise.
  matrix_grid_set_rows(&d->grid, ask_size(252, cp866("Число  строк    :")));
  matrix_grid_set_cols(&d->grid, ask_size(268, cp866("Число  cтолбцов :")));
  pop_up_close(p);
}

// ---------------------------------------------------------------------------
// Contents display

void contents_display(ScanDialogue* d) {
  GfxImage saved;
  // Saved before any text is written, so that the restore after the key takes the listing away
  // again.
  gfx_save(8, 365, 512, 470, &saved);
  cell_text(5, 0, cp866("С О Д Е Р Ж И М О Е"), WIN_DIALOGUE);
  cell_text(5, 3, cp866("С т р о к   М С К Т  old:"), WIN_DIALOGUE);
  for (int i = 0; i < d->ex.R; ++i)
    for (int j = 0; j < d->ex.L; ++j) {
      bool bit = lineword_bit(d->ex.mskt_old[i], j);
      // Bit j of row i stands at x = 400 + 10j, y = 370 + 10i: row 2, bit 3 is at (430, 390).
      kit_number(400 + 10 * j, 370 + 10 * i, COLOUR_BLACK, bit);
      matrix_grid_digit(d->grid, WIN_MSKT_OLD, i, j, bit);
    }
  cell_text(8, 6, cp866("< Press any Key >"), WIN_DIALOGUE);
  gfx_read_key();
  gfx_restore(8, 365, saved);
}

// ---------------------------------------------------------------------------
// First scan run

// A read word: its digits on the dialogue row after a cleared strip, and in
// the group's row of its matrix window.
static void show_read_word(const ScanDialogue& d, int y, LineWord w, int window, int group) {
  // The strip is cleared first so that digits of the previous group do not show through. The new
  // digits stand 8 pixels apart: 380, 388, 396 and so on.
  kit_blocks(360, y, COLOUR_LIGHT_GREY, 15);
  for (int j = 0; j < d.ex.L; ++j) {
    kit_number(380 + 8 * j, y, COLOUR_BLACK, lineword_bit(w, j));
    matrix_grid_digit(d.grid, window, group, j, lineword_bit(w, j));
  }
}

static constexpr auto BPZ_QUESTION = cp866("Заявки  в  БПЗ  (есть/нет)");

static void ask_first_free_cell(ScanDialogue* d, int expected) {
  cell_text(2, 8, cp866("Введите номер первой свободной ячейки  БПЗ :"), WIN_DIALOGUE);
  marker_on(8);
  for (;;) {
    int v = field_int_value(number_field(380, 440, NUMBER_NARROW, 2));
    // 0 can never be the right answer, because the model numbers the cells from 1.
    if (v == 0) continue;  // no number: asked again, not counted
    if (v == expected) break;
    count_error(d);
  }
}

// Takes the groups in row order. Each is asked for the stored word, the change word and whether a
// request arises; only a group with a request is also asked for the free cell and gets an entry in
// the buffer.
void first_scan_run(ScanDialogue* d) {
  ScanExercise& ex = d->ex;
  cell_text(2, 2, cp866("Результат  опроса"), WIN_DIALOGUE);
  cell_text(23, 2, cp866(" линейки :    CОС1 ="), WIN_DIALOGUE);
  cell_text(2, 4, cp866("Введите  информацию для сравнения : СПС = "), WIN_DIALOGUE);
  cell_text(2, 6, cp866("Введите  слово  изменения :          СИ = "), WIN_DIALOGUE);
  kit_blocks(360, 422, COLOUR_LIGHT_GREY, 15);
  for (int i = 0; i < ex.R; ++i) {
    // Draws fresh random bits, so it is called once per group; repeated attempts are checked
    // against the same r.
    FirstRunResult r = first_run_group(&ex, i);
    kit_blocks(180, 387, COLOUR_LIGHT_GREY, 1);
    kit_number(180, 387, COLOUR_BLACK, i + 1);
    marker_on(4);
    ask_word(d, 380, 404, r.sps, [&] { show_read_word(*d, 387, r.coc1, WIN_COC1, i); });
    marker_off(4);
    marker_on(6);
    ask_word(d, 380, 422, r.si);
    marker_off(6);
    ask_yes_no(d, BPZ_QUESTION, r.request);
    if (r.request) {
      ask_first_free_cell(d, r.first_free_cell);
      // Comes after the cell question, whose answer is the count before the append plus one. With
      // two requests stored the answer is 3; the new entry then gets index 2, which is bpz_count -
      // 1 in the next line.
      append_request(&ex, i, r.si);
      bpz_draw_entry(ex.bpz_count - 1, ex.bpz[ex.bpz_count - 1], ex.L);
      cell_text(2, 8, cp866("                                                "), WIN_DIALOGUE);
      marker_off(8);
    }
    // Removes the typed change word before the next group is asked.
    kit_blocks(380, 422, COLOUR_LIGHT_GREY, 12);
  }
}

// ---------------------------------------------------------------------------
// Second scan run

static bool ak_list_matches(const SecondRunResult& r, const int list[LIST_MAX_ITEMS]) {
  // Compares place by place, so the order counts: 7,3 does not match an expected 3,7.
  for (int n = 0; n < r.ak_count; ++n)
    if (list[n] != r.ak[n]) return false;
  return true;
}

static void ask_ak_list(ScanDialogue* d, int group, const SecondRunResult& r) {
  for (;;) {
    PopUp p;
    pop_up_frame(&p, POPUP_PLAIN);
    kit_text(180, 220, COLOUR_BLUE, cp866("Для записи в Б З О через запятую"));
    kit_text(138, 235, COLOUR_BLUE, cp866(" в порядке возрастания введите номера АК"));
    kit_number(178, 246, COLOUR_BLUE, group + 1);
    kit_text(198, 246, COLOUR_BLUE, cp866("линейки,в которых обнаружены"));
    kit_text(208, 260, COLOUR_BLUE, cp866("действительные вызовы :"));
    // Zeroed for each attempt, because list_field writes only the items that were typed.
    int list[LIST_MAX_ITEMS] = {};
    list_field(160, 280, 33, list);
    // Closed before the check, so that the error box saves and restores the exercise screen and
    // not this box.
    pop_up_close(&p);
    if (ak_list_matches(r, list)) return;
    count_error(d);
  }
}

// Cyan lines over the inside of the Dialogue window. They start at x = 6,
// the area's first column: from x = 5 they would wipe out the left edge of
// the window's inner frame.
static void clear_dialogue_inside() {
  for (int y = 366; y <= 471; ++y) kit_line(6, y, 512, y, COLOUR_CYAN);
}

// Works through the stored requests, not through all rows. Each entry is compared with a second
// reading; only a change seen in both runs leads to call numbers and a new matrix row.
void second_scan_run(ScanDialogue* d) {
  ScanExercise& ex = d->ex;
  // Has to precede the loop, since second_run_entry takes the group's stored row from mskt_new.
  prepare_second_run(&ex);
  for (int k = 0; k < ex.bpz_count; ++k) {
    int g = ex.bpz[k].group;
    // The loop body runs only while an entry is left, so the right answer here is always yes.
    ask_yes_no(d, BPZ_QUESTION, true);
    bpz_marker(k, ex.L);
    clear_dialogue_inside();
    cell_text(2, 0, cp866("Чтение заявки из  БПЗ : Номер линейки = "), WIN_DIALOGUE);
    kit_blocks(340, 368, COLOUR_LIGHT_GREY, 1);
    kit_number(340, 368, COLOUR_BLACK, g + 1);
    // Called once per entry, outside the retry loops, because it draws a new random word.
    SecondRunResult r = second_run_entry(&ex, k);

    cell_text(2, 2, cp866("Введите информацию для сравнения : СПС 2= "), WIN_DIALOGUE);
    marker_on(2);
    ask_word(d, 380, 387, r.sps2, [&] { show_read_word(*d, 367, r.coc2, WIN_COC2, g); });
    marker_off(2);
    cell_text(2, 4, cp866("Введите  слово  изменения :        CИ 2 = "), WIN_DIALOGUE);
    marker_on(4);
    ask_word(d, 380, 404, r.si2);
    marker_off(4);
    cell_text(2, 6, cp866("Введите слово стабильности изменений:CCИ="), WIN_DIALOGUE);
    marker_on(6);
    ask_word(d, 380, 422, r.ssi);
    marker_off(6);

    ask_yes_no(d, cp866("Заявки  в  БЗО  (есть/нет)"), r.bzo);
    // Without a stable change the entry ends here, and the group's row in mskt_new stays the copy
    // of the old one.
    if (!r.bzo) continue;
    ask_ak_list(d, g, r);
    // Taken before confirm_calls moves the count: with 3 numbers stored and 2 added, first_new is
    // 3 and the count becomes 5.
    int first_new = ex.bzo_count;
    confirm_calls(&ex, k, r);
    bzo_draw(ex, first_new);

    cell_text(2, 8, cp866("Внесите изменения в"), WIN_DIALOGUE);
    kit_number(187, 440, COLOUR_BLACK, g + 1);
    cell_text(23, 8, cp866(" -ую  строку  МСКТ = "), WIN_DIALOGUE);
    marker_on(8);
    // confirm_calls has already stored this row in the model; the window shows it only after the
    // student has given it correctly.
    ask_word(d, 380, 440, r.new_row);
    matrix_grid_word(d->grid, WIN_MSKT_NEW, g, r.new_row);
  }
}

// ---------------------------------------------------------------------------
// Summary and grade

GradeText grade_for(int error_count) {
  // The texts are static because GradeText carries pointers to their bytes out of the function.
  static constexpr auto EXCELLENT = cp866("Ваша  оценка : ОТЛИЧНО");
  static constexpr auto NO_ERRORS = cp866("Работа выполнена без ошибок");
  static constexpr auto GOOD = cp866("Ваша  оценка : ХОРОШО");
  static constexpr auto FAIR = cp866("Ваша  оценка : УДОВЛЕТВОРИТЕЛЬНО");
  static constexpr auto POOR = cp866("Вы плохо подгототвлены");
  static constexpr auto LEAVE = cp866("Освободите место у терминала");
  if (error_count <= 0) return {204, EXCELLENT.bytes, NO_ERRORS.bytes};
  // The limits belong to the better grade: 5 errors still give this one, 6 to 10 the next, 11 or
  // more the last.
  if (error_count <= 5) return {204, GOOD.bytes, nullptr};
  if (error_count <= 10) return {174, FAIR.bytes, nullptr};
  return {204, POOR.bytes, LEAVE.bytes};
}

void summary(const ScanDialogue& d) {
  pop_up_clear(POPUP_PLAIN);  // not saved: the program ends under it
  kit_text(186, 220, COLOUR_BLUE, cp866("Цикл сканирования закончен,"));
  kit_text(136, 233, COLOUR_BLUE, cp866("Сформирован буфер запроcов на подключение"));
  kit_text(260, 243, COLOUR_BLUE, cp866("К  Н  П"));
  kit_text(224, 256, COLOUR_BLUE, cp866("(см. окно  БЗО)"));
  GradeText g = grade_for(d.error_count);
  kit_text(g.x, 266, COLOUR_BLUE, g.line1);
  if (g.line2) kit_text(184, 276, COLOUR_BLUE, g.line2);
}
