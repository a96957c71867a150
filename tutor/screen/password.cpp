// The teacher's password check before menu items 2 to 4, and the change of
// the password after a successful check.
#include "tutor/screen/password.h"

#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/screen/line_input.h"
#include "tutor/files/password_file.h"
#include "tutor/screen/screen_means.h"
#include "tutor/screen/yes_key.h"

static std::string read_password() { return read_field(20, 42, PASSWORD_MAX, true); }

// A notice (a refusal, or a change that did not happen): the reason at row
// 24 on the banner colours, row 25 blanked, then the "press any key" line
// (Esc there ends the program).
static void password_notice(std::string_view message, int col) {
  text_set_colour(COLOUR_BLACK, COLOUR_LIGHT_GREY);
  text_locate(24, col, false);
  text_write(message);
  blank_row(25);
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_locate(25, 18, true);
  press_any_key();
}

static void password_refuse_status(PasswordStatus st) {
  switch (st) {
    case PASSWORD_OK: break;
    case PASSWORD_MISSING:
      password_notice(cp866(" НЕТ ФАЙЛА ПАРОЛЯ PAROL.AOS - ДОСТУП ЗАКРЫТ "), 18);
      break;
    case PASSWORD_UNREADABLE:
      password_notice(cp866(" ФАЙЛ ПАРОЛЯ PAROL.AOS НЕ ЧИТАЕТСЯ - ДОСТУП ЗАКРЫТ "), 15);
      break;
    case PASSWORD_UNDECODABLE:
      password_notice(cp866(" ФАЙЛ ПАРОЛЯ PAROL.AOS ИСПОРЧЕН - ДОСТУП ЗАКРЫТ "), 17);
      break;
  }
}

// "Д"/"д" true, "Н"/"н" false; every other key beeps and is asked again.
static bool password_ask_change() {
  for (;;) {
    Key k = text_read_key();
    if (key_is_yes(k)) return true;
    if (key_is_no(k)) return false;
    text_beep();
  }
}

static void password_change() {
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  text_locate(20, 19, true);
  text_write(cp866(" ВВЕДИТЕ НОВЫЙ ПАРОЛЬ: "));
  std::string fresh = read_password();
  // On a failure the old file is still whole and the old password stays.
  if (password_write(fresh) != 0) password_notice(cp866(" ПАРОЛЬ НЕ ИЗМЕНЕН: ФАЙЛ PAROL.AOS НЕ ЗАПИСАН "), 18);
}

bool check_access() {
  bool granted = false;
  put_at(19, 21, COLOUR_BLACK, COLOUR_LIGHT_GREY, cp866(" ДОСТУП К ЭТИМ ПУНКТАМ МЕНЮ ОГРАНИЧЕН "));
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  text_locate(20, 25, true);
  text_write(cp866(" ВВЕДИТЕ ПАРОЛЬ: "));
  std::string typed = read_password();

  std::string stored;
  PasswordStatus st = password_read(&stored);
  if (st != PASSWORD_OK) {
    password_refuse_status(st);
  } else if (typed != stored) {
    password_notice(cp866(" ПАРОЛЬ ВВЕДЕН НЕВЕРНО "), 29);
  } else {
    granted = true;
    text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
    blank_row(19);
    blank_row(20);
    text_locate(19, 24, true);
    text_write(cp866("ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н): "));
    if (password_ask_change()) password_change();
  }
  for (int r = 19; r <= 25; ++r) blank_row(r);
  menu_help_line();
  return granted;
}
