// The answer viewer: a grid of the results files with the highlighted
// file's surname and topic, a file shown in full on the second screen page,
// and deletion.
#include <cstdio>

#include "platform/base/dosfile.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/authoring/result_files.h"
#include "tutor/authoring/teacher_tools.h"
#include "tutor/authoring/viewer_model.h"
#include "tutor/screen/password.h"
#include "tutor/screen/screen_means.h"

enum {
  VIEWER_TOP = 3, VIEWER_LEFT_COL = 8, VIEWER_RIGHT_COL = 73,
  VIEWER_FIRST_COL = 11, VIEWER_STEP = 15, VIEWER_TEXT = 14,  // an entry's cells on screen
  VIEWER_DESC_COL = 35, VIEWER_DESC_WIDTH = 35,
  VIEWER_PAUSE_EVERY = 23,  // lines shown between two pauses
};

struct ViewerEntry {
  ResultName file;
  std::string description;
};

static ResultStatus viewer_describe(ViewerEntry* e) {
  DosFile f;
  if (dos_open_read(&f, e->file.file) != 0) return RESULT_NOT_FOUND;
  ViewerDescription d;
  std::string line;
  while (!d.done && dos_read_line(&f, &line)) viewer_take_line(&d, line);
  bool failed = f.error != 0;
  if (dos_close(&f) != 0) failed = true;
  e->description = viewer_description_text(d);
  return failed ? RESULT_ERROR : RESULT_OK;
}

static int viewer_page_rows(const ViewerGrid& v) {
  int left = viewer_rows(v) - viewer_page(v) * VIEWER_PAGE_ROWS;
  return left < VIEWER_PAGE_ROWS ? left : VIEWER_PAGE_ROWS;
}

// Entry number i (1-based) at its place on its page, in fg on bg.
static void viewer_draw_entry(const std::vector<ViewerEntry>& list, int i, int fg, int bg) {
  int j = (i - 1) % VIEWER_PAGE;
  std::string text = list[size_t(i - 1)].file.name + ".STU";
  if (text.size() > VIEWER_TEXT) text.resize(VIEWER_TEXT);
  put_at(4 + j / VIEWER_COLUMNS, VIEWER_FIRST_COL + VIEWER_STEP * (j % VIEWER_COLUMNS), fg, bg, text);
}

static void viewer_highlight(const std::vector<ViewerEntry>& list, const ViewerGrid& v, bool on) {
  int i = viewer_entry(v);
  if (!on) {
    viewer_draw_entry(list, i, COLOUR_WHITE, COLOUR_BLACK);
    return;
  }
  viewer_draw_entry(list, i, COLOUR_BLACK, COLOUR_LIGHT_GREY);
  text_locate(1, VIEWER_DESC_COL, false);
  text_write(std::string(VIEWER_DESC_WIDTH, ' '));
  text_locate(1, VIEWER_DESC_COL, false);
  text_write(list[size_t(i - 1)].description);
}

static void viewer_help_line() {
  static constexpr char ARROWS[] = {24, 25, 27, 26};
  static constexpr auto T1 = cp866("-перемещения курсора  ");
  static constexpr auto K2 = cp866(" ВВОД ");
  static constexpr auto T2 = cp866("-выбор  ");
  static constexpr auto K3 = cp866(" УДЛ ");
  static constexpr auto T3 = cp866("-удаление  ");
  static constexpr auto K4 = cp866(" КЛЮЧ ");
  static constexpr auto T4 = cp866("-выход");
  put_at(25, 6, COLOUR_BLACK, COLOUR_LIGHT_GREY, std::string_view(ARROWS, 4));
  const std::string_view pieces[] = {T1, K2, T2, K3, T3, K4, T4};
  for (int i = 0; i < 7; ++i) {
    bool key = i % 2 == 1;
    text_set_colour(key ? COLOUR_BLACK : COLOUR_LIGHT_GREY, key ? COLOUR_LIGHT_GREY : COLOUR_BLACK);
    text_write(pieces[i]);
  }
}

static void viewer_draw_screen(const std::vector<ViewerEntry>& list, const ViewerGrid& v) {
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  text_clear();
  text_locate(2, 30, false);
  text_write(cp866("Список файлов ответов"));
  int rows = viewer_page_rows(v);
  draw_box(VIEWER_TOP, VIEWER_LEFT_COL, VIEWER_RIGHT_COL, rows + 4);
  int pages = (viewer_rows(v) + VIEWER_PAGE_ROWS - 1) / VIEWER_PAGE_ROWS;
  if (pages > 1) {
    // More files than one grid holds: the page number in the frame.
    char mark[24];
    snprintf(mark, sizeof mark, " %d/%d ", viewer_page(v) + 1, pages);
    text_locate(rows + 4, VIEWER_RIGHT_COL - 8, false);
    text_write(mark);
  }
  int first = viewer_page(v) * VIEWER_PAGE + 1;
  int last = first + VIEWER_PAGE - 1 < v.count ? first + VIEWER_PAGE - 1 : v.count;
  for (int i = first; i <= last; ++i) viewer_draw_entry(list, i, COLOUR_WHITE, COLOUR_BLACK);
  viewer_help_line();
  put_at(1, 13, COLOUR_YELLOW, COLOUR_BLACK, cp866("ФАМИЛИЯ, ТЕМА ЗАНЯТИЯ:"));
  viewer_highlight(list, v, true);
}

static void viewer_pause() {
  int row = text_cursor_row(), col = text_cursor_col();
  text_locate(25, 18, false);
  press_any_key();
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  text_locate(25, 1, false);
  text_write(std::string(78, ' '));
  text_locate(row, col, false);
}

// The file on the second page, 23 lines between pauses; the list screen on
// the first page stays as it is.
static ResultStatus viewer_show(const ViewerEntry& e) {
  DosFile f;
  if (dos_open_read(&f, e.file.file) != 0) return RESULT_NOT_FOUND;
  text_set_pages(1, 1);
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  text_clear();
  int count = 1;
  std::string line;
  while (dos_read_line(&f, &line)) {
    text_write(line);
    // A line that filled its last row exactly is already on the next one.
    if (line.empty() || line.size() % TEXT_COLS != 0) text_newline();
    if (++count == VIEWER_PAUSE_EVERY + 1) {
      count = 1;
      viewer_pause();
    }
  }
  bool failed = f.error != 0;
  if (dos_close(&f) != 0) failed = true;
  text_locate(25, 18, false);
  press_any_key();
  text_set_pages(0, 0);
  return failed ? RESULT_ERROR : RESULT_OK;
}

// Del on the file of a run still under way (its tutor holds the lock): the
// file stays and row 24 says why, until the next key.
static void viewer_busy_notice(const ViewerEntry& e) {
  std::string text = cp866(" ФАЙЛ ").str() + e.file.name + ".STU" + cp866(" ЗАНЯТ: ЗАНЯТИЕ ЕЩЕ ИДЕТ ").str();
  if (text.size() > TEXT_COLS) text.resize(TEXT_COLS);
  blank_row(24);
  put_at(24, int(TEXT_COLS - text.size()) / 2 + 1, COLOUR_WHITE, COLOUR_RED, text);
}

// One run from the listing to Esc or a deletion. True when a file was
// deleted and the viewer starts again.
static bool viewer_run() {
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  std::vector<ResultName> names;
  ResultStatus st = list_result_files(&names);
  std::vector<ViewerEntry> list;
  for (size_t i = 0; st == RESULT_OK && i < names.size(); ++i) {
    list.push_back({names[i], std::string()});
    st = viewer_describe(&list.back());
  }
  if (st != RESULT_OK) {
    result_failure(st);
    return false;
  }
  ViewerGrid v;
  viewer_grid_init(&v, int(list.size()));
  viewer_draw_screen(list, v);
  bool notice_shown = false;
  for (;;) {
    Key k = text_read_key();
    if (notice_shown) {
      viewer_draw_screen(list, v);
      notice_shown = false;
    }
    if (k.ch == KEY_ESC) return false;
    if (k.ch == KEY_ENTER) {
      st = viewer_show(list[size_t(viewer_entry(v) - 1)]);
      if (st != RESULT_OK) {
        result_failure(st);
        return false;
      }
      continue;
    }
    if (key_is_ext(k, SC_DEL)) {
      const ViewerEntry& e = list[size_t(viewer_entry(v) - 1)];
      if (dos_is_locked(e.file.file)) {
        viewer_busy_notice(e);
        notice_shown = true;
        continue;
      }
      if (int err = dos_delete(e.file.file)) {
        error_display_file(e.file.file, err);
        return false;
      }
      return true;
    }
    ViewerMove move;
    if (key_is_ext(k, SC_RIGHT)) move = VIEWER_RIGHT;
    else if (key_is_ext(k, SC_LEFT)) move = VIEWER_LEFT;
    else if (key_is_ext(k, SC_DOWN)) move = VIEWER_DOWN;
    else if (key_is_ext(k, SC_UP)) move = VIEWER_UP;
    else if (key_is_ext(k, SC_HOME)) move = VIEWER_HOME;
    else if (key_is_ext(k, SC_END)) move = VIEWER_END;
    else continue;
    int page = viewer_page(v);
    viewer_highlight(list, v, false);
    viewer_grid_move(&v, move);
    if (viewer_page(v) != page) viewer_draw_screen(list, v);
    else viewer_highlight(list, v, true);
  }
}

void answer_viewer() {
  // After a deletion the password is asked again before the list comes back.
  while (viewer_run() && check_access()) {
  }
}
