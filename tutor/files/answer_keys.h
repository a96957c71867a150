// The answer-key language: quoted terms looked for in the student's answer,
// joined by И (AND) and V (OR) strictly from left to right, "-" for NOT,
// one level of parentheses, truth digits 1 and 0, and "&" that ends the keys.
//
//   "цифр" И "аналог" V "систем"   means  ("цифр" AND "аналог") OR "систем"
//   -("аналог" V "сеть") И "коммут"
//
// keys_evaluate is pure: it gives the verdict or the first fault found, in
// the order the checker looks for them; check_answer shows the message.
#pragma once
#include <string>
#include <string_view>

enum KeysVerdict { KEYS_WRONG, KEYS_RIGHT, KEYS_FAULT };

// How a term is matched against the answer. By default bytes are compared
// exactly, as the lesson format defines; a course may ask (in its KURS.INI,
// course_settings.h) for letters to match without regard to case (Latin and
// Cyrillic, the CP866 case pairs) and for "ё" to match "е".
struct KeysMatch {
  bool any_case = false;  // "А" matches "а", "Q" matches "q"
  bool yo_as_e = false;   // "ё" matches "е" (and "Ё" "Е")
};

enum KeysFault {
  KEYS_FAULT_NONE,
  KEYS_NO_CLOSING_QUOTE,   // "нет парной кавычки в "
  KEYS_BAD_CHARACTER,      // "недопустимый символ в файле ключей в "
  KEYS_NO_CLOSING_PAREN,   // "не хватает скобки ) в "
  KEYS_NESTED_PARENS,      // "вложенные скобки в "
  KEYS_EMPTY_GROUP,        // "между скобок нет ключевого слова в "
  KEYS_BAD_GROUP,          // "ошибка внутри круглых скобок в "
  KEYS_BAD_OPERATOR,       // "неверный знак логического действия в "
  KEYS_EXTRA_PAREN,        // "лишняя скобка ) в "
  KEYS_BAD_MINUS,          // "ошибка применения знака - в "
  KEYS_ODD_LENGTH,         // "ошибка нечетности в файле ключей в "
  KEYS_FAULT_COUNT
};

struct KeysResult {
  KeysVerdict verdict;
  KeysFault fault;  // KEYS_FAULT_NONE unless verdict is KEYS_FAULT
};

// Judges `answer` (CP866, exactly as typed) by a keys text (already cut
// before its first "&"; CR, LF, blanks, byte 26 and zero bytes outside terms
// are ignored).
KeysResult keys_evaluate(std::string_view keys, std::string_view answer, KeysMatch match = {});

// The CP866 message of a fault, with its trailing blank ("... в "); the
// question number follows it on the screen.
std::string_view keys_fault_text(KeysFault fault);
// The message as the runner shows it on row 24: the text and the question
// number in the numeric screen form ("нет парной кавычки в  3 ").
std::string keys_fault_message(KeysFault fault, int question);

// A term occurs when its bytes stand contiguous in the answer; the empty
// term occurs in every non-empty answer. With a KeysMatch, both sides are
// compared as keys_match_fold leaves them.
bool keys_term_occurs(std::string_view term, std::string_view answer, KeysMatch match = {});
// A CP866 text as the match compares it: with any_case, capitals become
// small letters; with yo_as_e, "ё" becomes "е". Unchanged by default.
std::string keys_match_fold(std::string_view text, KeysMatch match);

// Where the fault of a keys text lies, for messages that name a column:
// the fault keys_evaluate gives (for any answer) and the byte of the keys
// text it stands at, KEYS_NOWHERE when no one byte is to blame (an odd
// length). `role` says what should stand there.
inline constexpr size_t KEYS_NOWHERE = std::string_view::npos;
enum KeysPlaceRole {
  KEYS_PLACE_ITSELF,    // the byte is the fault: a quote, a parenthesis, a "-", a bad character
  KEYS_PLACE_OPERATOR,  // an operator (И, V) must stand there
  KEYS_PLACE_OPERAND,   // a term, 1, 0 or a group must stand there
  // An unpaired quote whose cause lies earlier: the quote at `at` opens a
  // term whose closing quote was left out, so the next quote closed it
  // and every quote after pairs wrongly. The term then holds an operator
  // standing alone ("огрешн V "), or the quote that ends it is directly
  // followed by the next term's letters.
  KEYS_PLACE_RUNS_OVER_OPERATOR,
  KEYS_PLACE_RUNS_INTO_TERM,
};
struct KeysFaultPlace {
  KeysFault fault;
  size_t at;
  KeysPlaceRole role;
};
KeysFaultPlace keys_fault_place(std::string_view keys);
