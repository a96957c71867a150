// Where a keys text goes wrong: the checker's steps walked again over
// cells that remember the byte of the keys text each one came from, so a
// teacher's tool can name the column of a fault. The runner itself only
// needs the verdict and keeps to keys_evaluate.
//
// A fault never depends on the answer (each term becomes one digit, right
// or wrong), so every term is taken as "1" here.
#include <vector>

#include "tutor/files/answer_keys.h"
#include "tutor/files/answer_keys_chars.h"

namespace {

constexpr size_t NOWHERE = KEYS_NOWHERE;

// One character of the expression and the keys byte it stands for: the
// character itself, the opening quote of a term, the "-" of a folded
// negation or the "(" of a replaced group.
struct Cell {
  char c;
  size_t at;
};
using Cells = std::vector<Cell>;

bool is_operator(char c) { return keys_is_and(c) || keys_is_or(c); }

KeysFaultPlace place(KeysFault f, size_t at, KeysPlaceRole role = KEYS_PLACE_ITSELF) {
  return KeysFaultPlace{f, at, role};
}
const KeysFaultPlace NO_FAULT{KEYS_FAULT_NONE, NOWHERE, KEYS_PLACE_ITSELF};

Cells fold(const Cells& in, bool strict, size_t* bad_minus) {
  Cells out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].c == '-' && i + 1 < in.size() && keys_is_digit01(in[i + 1].c)) {
      out.push_back(Cell{in[i + 1].c == '1' ? '0' : '1', in[i].at});
      ++i;
    } else if (in[i].c == '-' && strict) {
      *bad_minus = in[i].at;
      break;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// Left to right over [from, to): a digit, then operator and digit pairs.
KeysFaultPlace flat(const Cells& s, size_t from, size_t to, char* value) {
  if (!keys_is_digit01(s[from].c)) return place(KEYS_BAD_GROUP, s[from].at, KEYS_PLACE_OPERAND);
  char v = s[from].c;
  for (size_t i = from + 1; i + 1 < to; i += 2) {
    if (!is_operator(s[i].c)) return place(KEYS_BAD_OPERATOR, s[i].at, KEYS_PLACE_OPERATOR);
    if (!keys_is_digit01(s[i + 1].c)) return place(KEYS_BAD_OPERATOR, s[i + 1].at, KEYS_PLACE_OPERAND);
    char operand = s[i + 1].c;
    if (operand != v) v = (s[i].c == 'V' || s[i].c == 'v') ? '1' : '0';
  }
  *value = v;
  return NO_FAULT;
}

size_t find(const Cells& s, char c, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i].c == c) return i;
  return NOWHERE;
}

bool is_blank_or_break(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Could stand outside the terms: a sign of the language or an ignored byte.
bool is_language_char(char c) {
  return keys_is_ignored(c) || keys_is_digit01(c) || is_operator(c) || c == '(' || c == ')' || c == '-' || c == '"';
}

// The quote that opened the term that runs on, for a keys text whose last
// quote has no partner: the first term, as the checker pairs the quotes,
// that holds an operator standing alone between blanks, or whose closing
// quote is followed at once by what can only be a term's text. A quote
// left out earlier shifts every pair after it, and the teacher has to
// mend it there. None found: the unpaired quote itself is at fault.
KeysFaultPlace unpaired_quote(std::string_view keys, size_t unpaired) {
  for (size_t open = keys.find('"'); open < unpaired; open = keys.find('"', keys.find('"', open + 1) + 1)) {
    size_t close = keys.find('"', open + 1);
    for (size_t k = open + 1; k < close; ++k)
      if (is_operator(keys[k]) && (k == open + 1 || is_blank_or_break(keys[k - 1])) &&
          (k + 1 == close || is_blank_or_break(keys[k + 1])))
        return place(KEYS_NO_CLOSING_QUOTE, open, KEYS_PLACE_RUNS_OVER_OPERATOR);
    if (close + 1 < keys.size() && !is_language_char(keys[close + 1]))
      return place(KEYS_NO_CLOSING_QUOTE, open, KEYS_PLACE_RUNS_INTO_TERM);
  }
  return place(KEYS_NO_CLOSING_QUOTE, unpaired);
}

}  // namespace

KeysFaultPlace keys_fault_place(std::string_view keys) {
  Cells expr;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '"') {
      if (!keys_is_ignored(keys[i])) expr.push_back(Cell{keys[i], i});
      continue;
    }
    size_t close = keys.find('"', i + 1);
    if (close == std::string_view::npos) return unpaired_quote(keys, i);
    expr.push_back(Cell{'1', i});
    i = close;
  }

  size_t unused = NOWHERE;
  Cells folded = fold(expr, false, &unused);
  for (const Cell& x : folded)
    if (!(keys_is_digit01(x.c) || x.c == '(' || x.c == ')' || x.c == '-' || is_operator(x.c)))
      return place(KEYS_BAD_CHARACTER, x.at);

  Cells groups_done;
  size_t pos = 0;
  for (;;) {
    size_t open = find(folded, '(', pos);
    if (open == NOWHERE) break;
    groups_done.insert(groups_done.end(), folded.begin() + long(pos), folded.begin() + long(open));
    size_t close = find(folded, ')', open + 1);
    if (close == NOWHERE) return place(KEYS_NO_CLOSING_PAREN, folded[open].at);
    size_t inner = find(folded, '(', open + 1);
    if (inner < close) return place(KEYS_NESTED_PARENS, folded[inner].at);
    if (close == open + 1) return place(KEYS_EMPTY_GROUP, folded[open].at);
    if ((close - open - 1) % 2 == 0) return place(KEYS_BAD_GROUP, folded[open].at);
    char value;
    KeysFaultPlace r = flat(folded, open + 1, close, &value);
    if (r.fault != KEYS_FAULT_NONE) return r;
    groups_done.push_back(Cell{value, folded[open].at});
    pos = close + 1;
  }
  size_t extra = find(folded, ')', pos);
  if (extra != NOWHERE) return place(KEYS_EXTRA_PAREN, folded[extra].at);
  groups_done.insert(groups_done.end(), folded.begin() + long(pos), folded.end());

  size_t bad_minus = NOWHERE;
  Cells last = fold(groups_done, true, &bad_minus);
  if (bad_minus != NOWHERE) return place(KEYS_BAD_MINUS, bad_minus);
  if (last.size() <= 1) return NO_FAULT;
  if (last.size() % 2 == 0) return place(KEYS_ODD_LENGTH, NOWHERE);
  char value;
  return flat(last, 0, last.size(), &value);
}
