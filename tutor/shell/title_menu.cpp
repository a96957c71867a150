/*
 * Shows the title and then runs the main menu for the rest of the program. Each round draws the
 * menu, moves the highlight, runs the chosen item and paints the title again, because the item may
 * have used the whole screen. The title clears the screen, so it has to come before the menu,
 * which fills the rows below it. No choice is carried from one round to the next.
 */
#include "tutor/shell/title_menu.h"

#include "platform/base/cp866.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/authoring/teacher_tools.h"
#include "tutor/screen/password.h"
#include "tutor/screen/screen_means.h"
#include "tutor/shell/training.h"

// MENU_TOP is the frame's top row, so item 1 stands on row 12 and item 5 on row 16; column 29 is
// just inside the left edge.
enum { MENU_ITEMS = 5, MENU_TOP = 11, MENU_COL = 29 };

// Five texts of 23 characters each, the width of the highlight bar.
static constexpr auto MENU_1 = cp866(" Обучение              ");
static constexpr auto MENU_2 = cp866(" Создание нового курса ");
static constexpr auto MENU_3 = cp866(" Просмотр оценок       ");
static constexpr auto MENU_4 = cp866(" Просмотр ответов      ");
static constexpr auto MENU_5 = cp866(" Завершение работы     ");
// Equal lengths let the plain text overwrite the highlighted one completely, with no piece of the
// bar left behind.
static_assert(MENU_1.size == 23 && MENU_2.size == 23 && MENU_3.size == 23 && MENU_4.size == 23 &&
              MENU_5.size == 23);
static const std::string_view MENU_TEXT[MENU_ITEMS] = {MENU_1, MENU_2, MENU_3, MENU_4, MENU_5};

void show_title() {
  text_reset();  // back to 80x25 on page 0, whatever the last screen used
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  text_clear();
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLUE);
  draw_box(1, 20, 59, 7);
  static constexpr auto ROW_2 = cp866(" АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА ");
  static constexpr auto ROW_4 = cp866("           * С И Р М А Н *            ");
  static constexpr auto ROW_6 = cp866("             Версия 1.00              ");
  static_assert(ROW_2.size == 38 && ROW_4.size == 38 && ROW_6.size == 38);
  // The frame's edges at columns 20 and 59 leave columns 21 to 58 inside, which is 38.
  const std::string blanks(38, ' ');
  put_at(2, 21, COLOUR_WHITE, COLOUR_BLUE, ROW_2);
  put_at(3, 21, COLOUR_WHITE, COLOUR_BLUE, blanks);
  put_at(4, 21, COLOUR_WHITE, COLOUR_BLUE, ROW_4);
  put_at(5, 21, COLOUR_WHITE, COLOUR_BLUE, blanks);
  put_at(6, 21, COLOUR_WHITE, COLOUR_BLUE, ROW_6);
}

[[noreturn]] void tutor_main() {
  text_reset();
  show_title();
  put_at(20, 18, COLOUR_BLACK, COLOUR_LIGHT_GREY, cp866(" ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ ЛЮБУЮ КЛАВИШУ "));
  wait_key();  // Esc ends the program here
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  main_menu();
}

static void menu_item(int item, bool highlighted) {
  if (highlighted)
    put_at(MENU_TOP + item, MENU_COL, COLOUR_BLACK, COLOUR_LIGHT_GREY, MENU_TEXT[item - 1]);
  else
    put_at(MENU_TOP + item, MENU_COL, COLOUR_YELLOW, COLOUR_BLACK, MENU_TEXT[item - 1]);
}

static void menu_draw() {
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  for (int r = 11; r <= 20; ++r) blank_row(r);
  put_at(10, 27, COLOUR_LIGHT_GREY, COLOUR_BLACK, cp866("Выберите нужный режим работы"));
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  // Columns 29 to 51 remain inside, exactly the 23 of an item text.
  draw_box(11, 28, 52, 17);
  for (int i = 1; i <= MENU_ITEMS; ++i) menu_item(i, false);
  menu_item(1, true);
  menu_help_line();
}

// A refused password simply returns, and main_menu repaints as after any item.
static void menu_run(int item) {
  switch (item) {
    case 1: training(); break;
    case 2: if (check_access()) lesson_editor(); break;
    case 3: if (check_access()) grade_list(); break;
    case 4: if (check_access()) answer_viewer(); break;
    case 5: text_exit(0);  // every open file is closed on the way out
  }
}

[[noreturn]] void main_menu() {
  for (;;) {
    menu_draw();
    // Must agree with menu_draw, which highlights item 1.
    int current = 1;
    for (;;) {
      // Read directly and not through wait_key, so Esc is ignored here and item 5 is the way out
      // of the menu.
      Key k = text_read_key();
      if (key_is_ext(k, SC_DOWN) || key_is_ext(k, SC_UP)) {
        // The old bar is cleared before current changes. The ends wrap round: Down from 5 gives 1,
        // Up from 1 gives 5.
        menu_item(current, false);
        if (key_is_ext(k, SC_DOWN))
          current = current == MENU_ITEMS ? 1 : current + 1;
        else
          current = current == 1 ? MENU_ITEMS : current - 1;
        menu_item(current, true);
        text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
      } else if (k.ch == KEY_ENTER) {
        break;
      }
    }
    menu_run(current);
    show_title();
    text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  }
}
