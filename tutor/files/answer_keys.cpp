// The answer-key checker, step by step: terms become truth digits, ignored
// characters go, negations of digits are folded, groups are evaluated and
// replaced, then the whole expression is read from left to right.
#include "tutor/files/answer_keys.h"

#include <cassert>

#include "platform/base/cp866.h"
#include "tutor/files/answer_keys_chars.h"
#include "tutor/files/number_text.h"

static constexpr auto FAULT_TEXT_NO_QUOTE = cp866("нет парной кавычки в ");
static constexpr auto FAULT_TEXT_BAD_CHAR = cp866("недопустимый символ в файле ключей в ");
static constexpr auto FAULT_TEXT_NO_CLOSE = cp866("не хватает скобки ) в ");
static constexpr auto FAULT_TEXT_NESTED = cp866("вложенные скобки в ");
static constexpr auto FAULT_TEXT_EMPTY = cp866("между скобок нет ключевого слова в ");
static constexpr auto FAULT_TEXT_GROUP = cp866("ошибка внутри круглых скобок в ");
static constexpr auto FAULT_TEXT_OPERATOR = cp866("неверный знак логического действия в ");
static constexpr auto FAULT_TEXT_EXTRA = cp866("лишняя скобка ) в ");
static constexpr auto FAULT_TEXT_MINUS = cp866("ошибка применения знака - в ");
static constexpr auto FAULT_TEXT_ODD = cp866("ошибка нечетности в файле ключей в ");

std::string_view keys_fault_text(KeysFault fault) {
  switch (fault) {
    case KEYS_NO_CLOSING_QUOTE: return FAULT_TEXT_NO_QUOTE;
    case KEYS_BAD_CHARACTER: return FAULT_TEXT_BAD_CHAR;
    case KEYS_NO_CLOSING_PAREN: return FAULT_TEXT_NO_CLOSE;
    case KEYS_NESTED_PARENS: return FAULT_TEXT_NESTED;
    case KEYS_EMPTY_GROUP: return FAULT_TEXT_EMPTY;
    case KEYS_BAD_GROUP: return FAULT_TEXT_GROUP;
    case KEYS_BAD_OPERATOR: return FAULT_TEXT_OPERATOR;
    case KEYS_EXTRA_PAREN: return FAULT_TEXT_EXTRA;
    case KEYS_BAD_MINUS: return FAULT_TEXT_MINUS;
    case KEYS_ODD_LENGTH: return FAULT_TEXT_ODD;
    case KEYS_FAULT_NONE:
    case KEYS_FAULT_COUNT: break;
  }
  assert(!"no text for this fault");
  return {};
}

std::string keys_fault_message(KeysFault fault, int question) {
  std::string message(keys_fault_text(fault));
  message += number_text(question);
  return message;
}


static KeysResult fault(KeysFault f) { return KeysResult{KEYS_FAULT, f}; }

// The byte each CP866 byte is compared as. Capitals of CP866: Latin A-Z
// (41h-5Ah, small 61h-7Ah), Cyrillic А-П (80h-8Fh, small A0h-AFh), Р-Я
// (90h-9Fh, small E0h-EFh), then the pairs Ё ё, Є є, Ї ї, Ў ў from F0h.
static unsigned char fold_byte(unsigned char b, KeysMatch match) {
  constexpr unsigned char YO_UPPER = 0xF0, YO_LOWER = 0xF1, E_UPPER = 0x85, E_LOWER = 0xA5;
  if (match.yo_as_e && b == YO_UPPER) b = E_UPPER;
  if (match.yo_as_e && b == YO_LOWER) b = E_LOWER;
  if (!match.any_case) return b;
  if (b >= 'A' && b <= 'Z') return b + ('a' - 'A');
  if (b >= 0x80 && b <= 0x8F) return b + 0x20;
  if (b >= 0x90 && b <= 0x9F) return b + 0x50;
  if (b >= 0xF0 && b <= 0xF7 && b % 2 == 0) return b + 1;
  return b;
}

std::string keys_match_fold(std::string_view text, KeysMatch match) {
  std::string out(text);
  if (match.any_case || match.yo_as_e)
    for (char& c : out) c = char(fold_byte(static_cast<unsigned char>(c), match));
  return out;
}

static bool keys_match_off(KeysMatch match) { return !match.any_case && !match.yo_as_e; }

bool keys_term_occurs(std::string_view term, std::string_view answer, KeysMatch match) {
  if (answer.empty()) return false;
  if (keys_match_off(match)) return answer.find(term) != std::string_view::npos;
  return keys_match_fold(answer, match).find(keys_match_fold(term, match)) != std::string::npos;
}

// A "-" directly before a truth digit is folded into the other digit. The
// first pass keeps any other "-"; the second (strict) pass refuses it.
static bool fold_negations(const std::string& in, std::string* out, bool strict) {
  // The result is never longer than `in`: written in place, cut at the end.
  out->resize(in.size());
  char* to = out->data();
  size_t n = 0;
  bool ok = true;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '-' && i + 1 < in.size() && keys_is_digit01(in[i + 1])) {
      to[n++] = in[i + 1] == '1' ? '0' : '1';
      ++i;
    } else if (in[i] == '-' && strict) {
      ok = false;
      break;
    } else {
      to[n++] = in[i];
    }
  }
  out->resize(n);
  return ok;
}

// Left-to-right value of an odd-length string digit (operator digit)*.
static KeysResult evaluate_flat(std::string_view s, char* value) {
  assert(s.size() % 2 == 1);
  if (!keys_is_digit01(s[0])) return fault(KEYS_BAD_GROUP);
  char v = s[0];
  for (size_t i = 1; i + 1 < s.size(); i += 2) {
    char op = s[i], operand = s[i + 1];
    if (!(keys_is_and(op) || keys_is_or(op)) || !keys_is_digit01(operand)) return fault(KEYS_BAD_OPERATOR);
    if (operand != v) v = keys_is_or(op) ? '1' : '0';
  }
  *value = v;
  return KeysResult{KEYS_WRONG, KEYS_FAULT_NONE};
}

// Replaces every group "( ... )" by its value.
static KeysResult replace_groups(const std::string& in, std::string* out) {
  out->clear();
  out->reserve(in.size());  // a group becomes one digit: never longer
  size_t pos = 0;
  for (;;) {
    size_t open = in.find('(', pos);
    if (open == std::string::npos) break;
    out->append(in, pos, open - pos);
    size_t close = in.find(')', open + 1);
    if (close == std::string::npos) return fault(KEYS_NO_CLOSING_PAREN);
    if (in.find('(', open + 1) < close) return fault(KEYS_NESTED_PARENS);
    if (close == open + 1) return fault(KEYS_EMPTY_GROUP);
    std::string_view inside = std::string_view(in).substr(open + 1, close - open - 1);
    if (inside.size() % 2 == 0) return fault(KEYS_BAD_GROUP);
    char value;
    KeysResult r = evaluate_flat(inside, &value);
    if (r.verdict == KEYS_FAULT) return r;
    out->push_back(value);
    pos = close + 1;
  }
  if (in.find(')', pos) != std::string::npos) return fault(KEYS_EXTRA_PAREN);
  out->append(in, pos, std::string::npos);
  return KeysResult{KEYS_WRONG, KEYS_FAULT_NONE};
}

KeysResult keys_evaluate(std::string_view keys, std::string_view answer, KeysMatch match) {
  // The answer is folded once; each term as it comes.
  std::string folded_answer;
  if (!keys_match_off(match)) {
    folded_answer = keys_match_fold(answer, match);
    answer = folded_answer;
  }
  // Terms become digits; ignored characters outside terms go at once (the
  // same as removing them afterwards, since a digit is never ignored).
  // A term of two quotes or more becomes one digit, so the expression is
  // never longer than the keys text: written in place, cut at the end.
  std::string expr(keys.size(), '\0');
  size_t n = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '"') {
      if (!keys_is_ignored(keys[i])) expr[n++] = keys[i];
      continue;
    }
    size_t close = keys.find('"', i + 1);
    if (close == std::string_view::npos) return fault(KEYS_NO_CLOSING_QUOTE);
    std::string_view term = keys.substr(i + 1, close - i - 1);
    bool occurs = keys_match_off(match) ? keys_term_occurs(term, answer)
                                        : keys_term_occurs(keys_match_fold(term, match), answer);
    expr[n++] = occurs ? '1' : '0';
    i = close;
  }
  expr.resize(n);

  std::string folded;
  fold_negations(expr, &folded, false);
  for (char c : folded)
    if (!(keys_is_digit01(c) || c == '(' || c == ')' || c == '-' || keys_is_and(c) || keys_is_or(c)))
      return fault(KEYS_BAD_CHARACTER);

  std::string flat;
  KeysResult r = replace_groups(folded, &flat);
  if (r.verdict == KEYS_FAULT) return r;
  if (!fold_negations(flat, &expr, true)) return fault(KEYS_BAD_MINUS);

  if (expr.size() <= 1) return KeysResult{expr == "1" ? KEYS_RIGHT : KEYS_WRONG, KEYS_FAULT_NONE};
  if (expr.size() % 2 == 0) return fault(KEYS_ODD_LENGTH);
  char value;
  r = evaluate_flat(expr, &value);
  if (r.verdict == KEYS_FAULT) return r;
  return KeysResult{value == '1' ? KEYS_RIGHT : KEYS_WRONG, KEYS_FAULT_NONE};
}
