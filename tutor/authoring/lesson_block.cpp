// The prompts of one question block and the lines they give.
#include "tutor/authoring/lesson_block.h"

#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/authoring/lesson_text.h"
#include "tutor/authoring/text_editor.h"
#include "tutor/screen/line_input.h"
#include "tutor/files/number_text.h"
#include "tutor/screen/screen_means.h"
#include "tutor/screen/yes_key.h"

// Builds one question block as text in memory; the callers decide when it reaches a file.
// lesson_ask_branches runs first and finishes the header on the screen its caller has already
// drawn on. lesson_write_block then clears that screen and appends header, question, answer and
// keys to *out in that fixed order.
bool lesson_yes_key() { return key_is_yes(text_read_key()); }

static std::string lesson_prompt(int row, std::string_view prompt) {
  text_locate(row, 1, true);
  text_write(prompt);
  return read_line();
}

// An optional field: written only when its value begins with a digit.
static void lesson_optional(std::string* header, int row, std::string_view prompt, char letter) {
  // With letter 'N', an answer of "4" adds "4N " to the header. An empty answer drops the field
  // and is not asked again.
  std::string v = lesson_prompt(row, prompt);
  if (!starts_with_digit(v)) return;
  *header += v;
  *header += letter;
  *header += ' ';
}

void lesson_ask_branches(std::string* header, bool last) {
  if (last) {
    text_locate(7, 1, true);
    text_write(cp866("Введите номер вопроса,на который будет переход,"));
  } else {
    // In edit mode row 5 still holds the last-question prompt, so it is wiped before the
    // explanation goes there.
    text_locate(5, 1, false);
    text_write(std::string(80, ' '));
    text_locate(5, 1, true);
    text_write(cp866("Введите номер вопроса,на который будет переход,"));
    // At least one V field is required, so an answer without a leading digit is asked again.
    // Answering 7, Д, 9 and then any other key gives "7V 9V ".
    for (;;) {
      blank_row(6);
      std::string v = lesson_prompt(6, cp866("Если ответ правилен : "));
      if (!starts_with_digit(v)) continue;
      *header += v;
      *header += "V ";
      blank_row(6);
      text_locate(6, 1, true);
      text_write(cp866("Еще будет переход по правильному ответу ?   [Д;Н] : "));
      if (!lesson_yes_key()) break;
    }
  }
  lesson_optional(header, 8, cp866("Если ответ неправилен : "), 'N');
  lesson_optional(header, 10, cp866("Если нужен более легкий вопрос : "), 'L');
  lesson_optional(header, 12, cp866("Если нужен более трудный вопрос  : "), 'T');
  lesson_optional(header, 14, cp866("Количество повторений вопроса,если он неправилен : "), 'P');
}

// A title, a key, then the editor; its last line ends with the mark.
static void lesson_text_piece(std::string* out, std::string_view title, char mark) {
  text_clear();
  text_locate(1, 1, true);
  text_write(title);
  text_read_key();
  // The editor's last line comes back separately, so the mark can sit directly behind its text,
  // before the CR LF.
  std::string last = edit_text(out);
  *out += last;
  *out += mark;
  *out += "\r\n";
}

void lesson_write_block(std::string* out, const std::string& header, int k) {
  *out += header + "\r\n";
  // k appears only in this title; the number stored in the block is the one in header. Edit mode
  // passes 1 for whichever question is being entered.
  std::string title = cp866("           Вводите ").str() + number_text(k) +
                      cp866(" вопрос      ( нажмите клавишу  ВВОД )").str();
  lesson_text_piece(out, title, '$');
  lesson_text_piece(out, cp866("           Вводите ответ       ( нажмите клавишу  ВВОД )"), '#');

  text_clear();
  static constexpr auto KEYS_1 = cp866("                Пример :        КЛЮЧ1 + КЛЮЧ2 , КЛЮЧ3");
  static constexpr auto KEYS_3 = cp866("         Ответ считается правильным,если в нем встречаются");
  static constexpr auto KEYS_4 = cp866("           оба ключа ( КЛЮЧ1 и КЛЮЧ2 ) или же один КЛЮЧ3");
  static constexpr auto KEYS_6 = cp866("                      Введите строку ключей");
  const std::string_view rows[6] = {KEYS_1, "", KEYS_3, KEYS_4, "", KEYS_6};
  for (int r = 0; r < 6; ++r) {
    text_locate(r + 1, 1, false);
    text_write(rows[r]);
  }
  std::string keys = convert_keys(read_field(8, 1, 78, false));
  text_locate(9, 1, true);
  text_write(cp866("Вы допускаете оценку правильности студентом   [Д;Н] : "));
  // Added after convert_keys, so the '&' is not converted with the keys. Any key but "Д" or "д"
  // adds it.
  if (!lesson_yes_key()) keys += '&';
  *out += keys + "\r\n";
}
