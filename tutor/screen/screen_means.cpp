/*
 * Draws the shared screen pieces by setting colours and a cursor position and then writing CP866
 * bytes through the text backend, one byte to a column. The colours and the cursor are state
 * shared by every routine here, so a piece that sets none is drawn in whatever the caller left. A
 * file failure runs from errno value to cause, to a notice cut to the row, to the red bottom line
 * and a key wait, where Esc ends the program.
 */
#include "tutor/screen/screen_means.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/dosfile.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"

Key wait_key() {
  Key k = text_read_key();
  if (k.ch == KEY_ESC) text_exit(0);  // closes every open file on the way out
  return k;
}

void press_any_key() {
  text_write(cp866(" для продолжения работы нажмите любую клавишу "));
  wait_key();
}

void blank_row(int r) {
  text_locate(r, 1, false);
  text_write(std::string(TEXT_COLS - 1, ' '));
}

void put_at(int row, int col, int fg, int bg, std::string_view cp866_text) {
  text_set_colour(fg, bg);
  text_locate(row, col, false);
  text_write(cp866_text);
}

enum {
  ERROR_ROW = 25,
  ERROR_COL = 25,
  ERROR_LAST_COL = TEXT_COLS - 1,  // column 80 of row 25 would scroll the screen
  ERROR_NAME_MAX = 40,
};

void error_display_notice(std::string_view notice) {
  notice = notice.substr(0, ERROR_LAST_COL);
  // The notice starts at column 25 unless it would then pass column 79: 60 characters start at 80
  // - 60 = 20, and the longest, 79, at column 1.
  int col = std::min<int>(ERROR_COL, ERROR_LAST_COL + 1 - int(notice.size()));
  text_set_colour(COLOUR_WHITE, COLOUR_RED);
  text_locate(ERROR_ROW, col, true);
  text_write(notice);
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_locate(13, 18, true);
  press_any_key();
}

void error_display() { error_display_notice(cp866(" **** НЕОПОЗНАННАЯ ОШИБКА **** ")); }

// The cause of a file failure around the file's name (without the stars).
static std::string failure_text(const std::string& n, int err) {
  switch (err) {
    case ENOENT: return cp866("НЕТ ФАЙЛА ").str() + n;
    case EACCES:
    case EPERM:
    case EROFS: return cp866("НЕТ ДОСТУПА К ФАЙЛУ ").str() + n;
    case ENOSPC:
    case EDQUOT: return cp866("ДИСК ЗАПОЛНЕН: ФАЙЛ ").str() + n + cp866(" НЕ ЗАПИСАН").str();
    case EFBIG: return cp866("ФАЙЛ ").str() + n + cp866(" СЛИШКОМ БОЛЬШОЙ").str();
    case EISDIR: return n + cp866(" - ПАПКА, А НЕ ФАЙЛ").str();
    case DOS_NOT_A_FILE: return n + cp866(" - НЕ ОБЫЧНЫЙ ФАЙЛ").str();  // a FIFO, a device
    case EIO: return cp866("ОШИБКА ДИСКА: ФАЙЛ ").str() + n;
    default: {
      // Any other cause by its errno name, which a teacher can look up.
      const char* code = strerrorname_np(err);
      // strerrorname_np returns null for a number it does not know; the number itself is shown
      // then.
      return cp866("ОШИБКА ФАЙЛА ").str() + n + " (" + (code ? code : std::to_string(err)) + ")";
    }
  }
}

std::string file_failure_notice(std::string_view name, int err) {
  if (err == 0) return std::string(cp866(" **** НЕОПОЗНАННАЯ ОШИБКА **** "));
  const std::string_view stars = cp866(" **** ");
  std::string n(name.substr(0, ERROR_NAME_MAX));
  // With a 40-character name the full-disk notice takes 6 + 20 + 40 + 11 + 6 = 83 columns, 4 too
  // many, so the name drops to 36 and the text is built again.
  std::string notice = std::string(stars) + failure_text(n, err) + std::string(stars);
  // A long name is cut so that the cause and the stars still fit the row.
  if (notice.size() > size_t(ERROR_LAST_COL)) {
    // The inner min keeps the subtraction from going below zero when the surplus is longer than
    // the name itself.
    n.resize(n.size() - std::min(n.size(), notice.size() - size_t(ERROR_LAST_COL)));
    notice = std::string(stars) + failure_text(n, err) + std::string(stars);
  }
  return notice;
}

void error_display_file(std::string_view name, int err) { error_display_notice(file_failure_notice(name, err)); }

// Box-drawing bytes of CP866.
enum : uint8_t {
  BOX_TOP_LEFT = 218, BOX_TOP_RIGHT = 191, BOX_BOTTOM_LEFT = 192,
  BOX_BOTTOM_RIGHT = 217, BOX_HORIZONTAL = 196, BOX_VERTICAL = 179,
};

// The dashes rely on each write moving the cursor on; the last corner is placed by its own column.
// With right = left + 1 the loop writes nothing and the corners touch.
static void box_edge(int row, int left, int right, uint8_t first, uint8_t last) {
  text_locate(row, left, false);
  text_write_char(first);
  for (int c = left + 1; c <= right - 1; ++c) text_write_char(BOX_HORIZONTAL);
  text_locate(row, right, false);
  text_write_char(last);
}

// Uses the current colours and writes only the border cells, so whatever stands inside the frame
// stays.
void draw_box(int top, int left, int right, int bottom) {
  box_edge(top, left, right, BOX_TOP_LEFT, BOX_TOP_RIGHT);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    text_locate(r, left, false);
    text_write_char(BOX_VERTICAL);
  }
  box_edge(bottom, left, right, BOX_BOTTOM_LEFT, BOX_BOTTOM_RIGHT);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    text_locate(r, right, false);
    text_write_char(BOX_VERTICAL);
  }
}

// Up and down arrows as the PC showed them.
static constexpr char ARROWS_UP_DOWN[] = {24, 25};

// Leaves 7 on 0 set, which lets a caller go on writing explanation text without choosing colours
// again.
void help_pair(std::string_view key, std::string_view explanation) {
  text_set_colour(COLOUR_BLACK, COLOUR_LIGHT_GREY);
  text_write(key);
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  text_write(explanation);
}

void menu_help_line() {
  text_locate(25, 12, false);
  help_pair(std::string_view(ARROWS_UP_DOWN, 2), cp866("-перемещения курсора по меню  "));
  help_pair(cp866(" ВВОД"), cp866("-выбор пункта меню"));
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
}
