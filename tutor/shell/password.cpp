// The teacher's password check before menu items 2 to 4, and the change of
// the password after a successful check.
#include "password.h"

#include "../../platform/text/text_backend.h"
#include "../../platform/text/text_screen.h"
#include "password_file.h"
#include "screen_means.h"

static std::string read_password() { return read_field(20, 42, PASSWORD_MAX, true); }

// A refusal: the reason at row 24 on the banner colours, row 25 blanked,
// then the "press any key" line (Esc there ends the program).
static void password_refuse(std::string_view message, int col) {
  text_set_colour(0, 7);
  text_locate(24, col, false);
  text_write(message);
  blank_row(25);
  text_set_colour(14, 0);
  text_locate(25, 18, true);
  press_any_key();
}

static void password_refuse_status(PasswordStatus st) {
  switch (st) {
    case PASSWORD_OK: break;
    case PASSWORD_MISSING:
      password_refuse(cp866(" НЕТ ФАЙЛА ПАРОЛЯ PAROL.AOS - ДОСТУП ЗАКРЫТ "), 18);
      break;
    case PASSWORD_UNREADABLE:
      password_refuse(cp866(" ФАЙЛ ПАРОЛЯ PAROL.AOS НЕ ЧИТАЕТСЯ - ДОСТУП ЗАКРЫТ "), 15);
      break;
    case PASSWORD_UNDECODABLE:
      password_refuse(cp866(" ФАЙЛ ПАРОЛЯ PAROL.AOS ИСПОРЧЕН - ДОСТУП ЗАКРЫТ "), 17);
      break;
  }
}

// "Д"/"д" true, "Н"/"н" false; every other key beeps and is asked again.
static bool password_ask_change() {
  const uint8_t yes_upper = uint8_t(cp866("Д").view()[0]), yes_lower = uint8_t(cp866("д").view()[0]);
  const uint8_t no_upper = uint8_t(cp866("Н").view()[0]), no_lower = uint8_t(cp866("н").view()[0]);
  for (;;) {
    Key k = text_read_key();
    if (k.ch == yes_upper || k.ch == yes_lower) return true;
    if (k.ch == no_upper || k.ch == no_lower) return false;
    text_beep();
  }
}

static void password_change() {
  text_set_colour(7, 0);
  text_locate(20, 19, true);
  text_write(cp866(" ВВЕДИТЕ НОВЫЙ ПАРОЛЬ: "));
  std::string fresh = read_password();
  if (password_write(fresh) != 0) {
    // The old file is still whole; the old password stays in force.
    text_set_colour(0, 7);
    text_locate(22, 16, false);
    text_write(cp866(" ПАРОЛЬ НЕ ИЗМЕНЕН: ФАЙЛ PAROL.AOS НЕ ЗАПИСАН "));
    text_set_colour(14, 0);
    text_locate(25, 18, true);
    press_any_key();
  }
}

bool check_access() {
  bool granted = false;
  put_at(19, 21, 0, 7, cp866(" ДОСТУП К ЭТИМ ПУНКТАМ МЕНЮ ОГРАНИЧЕН "));
  text_set_colour(7, 0);
  text_locate(20, 25, true);
  text_write(cp866(" ВВЕДИТЕ ПАРОЛЬ: "));
  std::string typed = read_password();

  std::string stored;
  PasswordStatus st = password_read(&stored);
  if (st != PASSWORD_OK) {
    password_refuse_status(st);
  } else if (typed != stored) {
    password_refuse(cp866(" ПАРОЛЬ ВВЕДЕН НЕВЕРНО "), 29);
  } else {
    granted = true;
    text_set_colour(7, 0);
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
