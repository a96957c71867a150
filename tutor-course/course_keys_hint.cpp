// The detail of a keys fault: what the character at its place is, and what
// should stand there.
#include "tutor-course/course_keys_hint.h"

#include <cstdio>

#include "platform/base/cp866.h"
#include "platform/base/messages.h"
#include "tutor-course/msg_text.h"

namespace {

// Characters that are no sign of the key language but look like one, or
// are typed on its key in the other keyboard layout, or stand for it
// elsewhere (the editor's "+" and ","; "|" and "!" of programming).
struct Lookalike {
  std::string_view chars;  // CP866
  const char* meant;       // UTF-8: the sign, and how it is written
};

constexpr auto OR_LIKE = cp866("ВвМм,|");
constexpr auto AND_LIKE = cp866("ЙйBbIi+");
constexpr auto NOT_LIKE = cp866("!~─");
constexpr auto ZERO_LIKE = cp866("ОоOo");
constexpr auto OPEN_LIKE = cp866("[{");
constexpr auto CLOSE_LIKE = cp866("]}");
constexpr auto QUOTE_LIKE = cp866("'`");

const Lookalike LOOKALIKES[] = {
    {OR_LIKE, N_("if the OR sign was meant, write the Latin \"V\"")},
    {AND_LIKE, N_("if the AND sign was meant, write the Cyrillic \"И\"")},
    {NOT_LIKE, N_("if NOT was meant, write \"-\"")},
    {ZERO_LIKE, N_("if false was meant, write the digit \"0\"")},
    {"l", N_("if true was meant, write the digit \"1\"")},
    {OPEN_LIKE, N_("if a group was meant, write \"(\"")},
    {CLOSE_LIKE, N_("if the end of a group was meant, write \")\"")},
    {QUOTE_LIKE, N_("a term is written between double quotes (\")")},
};

bool is_alnum(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= 0x80 && b <= 0xAF) ||
         (b >= 0xE0 && b <= 0xF7);
}

// "В" (U+0412), Tab (U+0009), byte 07h (U+2022 on the screen) ...
std::string character(unsigned char b) {
  char code[16];
  snprintf(code, sizeof code, "U+%04X", unsigned(b < 0x20 || b == 0x7F ? b : CP866_GLYPH[b]));
  if (b == '\t') return message_format(_("Tab (%s)"), code);
  if (b < 0x20 || b == 0x7F) return message_format(_("byte %02Xh (%s)"), b, code);
  return "\"" + msg_text(std::string(1, char(b))) + "\" (" + code + ")";
}

}  // namespace

std::string keys_character(unsigned char b) { return character(b); }

// Letters of the other alphabet written for a branch letter of a header
// line: they look (Т Р) or sound (В Н Л) like it. The runner sees no
// branch in them.
struct BranchLookalike {
  std::string_view chars;  // CP866
  char meant;              // the Latin branch letter
};
constexpr auto V_LIKE = cp866("Вв");
constexpr auto T_LIKE = cp866("Тт");
constexpr auto N_LIKE = cp866("Нн");
constexpr auto L_LIKE = cp866("Лл");
constexpr auto P_LIKE = cp866("Рр");
const BranchLookalike BRANCH_LOOKALIKES[] = {{V_LIKE, 'V'}, {T_LIKE, 'T'}, {N_LIKE, 'N'}, {L_LIKE, 'L'}, {P_LIKE, 'P'}};

char branch_lookalike(unsigned char b) {
  for (const BranchLookalike& l : BRANCH_LOOKALIKES)
    if (l.chars.find(char(b)) != std::string_view::npos) return l.meant;
  return 0;
}

namespace {

// What begins at `at`: a term, a group, a negation or one character.
std::string element(std::string_view keys, size_t at) {
  unsigned char b = static_cast<unsigned char>(keys[at]);
  if (b == '"') {
    size_t close = keys.find('"', at + 1);
    std::string_view term = keys.substr(at + 1, close == std::string_view::npos ? 0 : close - at - 1);
    if (term.size() > 24) return message_format(_("the term \"%s...\""), msg_text(term.substr(0, 24)).c_str());
    return message_format(_("the term \"%s\""), msg_text(term).c_str());
  }
  if (b == '(') return _("a group");
  if (b == '-') return _("a negation");
  return character(b);
}

std::string bad_character(unsigned char b) {
  std::string s = character(b);
  if (b == '\t') return message_format(_("%s: only blanks and line breaks are passed over between the keys"), s.c_str());
  for (const Lookalike& l : LOOKALIKES)
    if (l.chars.find(char(b)) != std::string_view::npos) return s + ": " + _(l.meant);
  if (is_alnum(b)) return message_format(_("%s: a term is written between double quotes (\")"), s.c_str());
  return message_format(_("%s: outside the terms only И, V, \"-\", \"(\", \")\", 1 and 0 may stand"), s.c_str());
}

// A term as written, cut for a message.
std::string term_text(std::string_view term) {
  if (term.size() > 24) return "\"" + msg_text(term.substr(0, 24)) + "...\"";
  return "\"" + msg_text(term) + "\"";
}

std::string unpaired_quote(std::string_view keys, const KeysFaultPlace& p) {
  if (p.role == KEYS_PLACE_ITSELF) return _("the quote here opens a term that no quote closes");
  size_t close = keys.find('"', p.at + 1);
  std::string term = term_text(keys.substr(p.at + 1, close - p.at - 1));
  if (p.role == KEYS_PLACE_RUNS_OVER_OPERATOR)
    return message_format(_("the term this quote opens runs on: %s holds an operator: its closing quote is missing, "
                            "so each quote after it pairs with the wrong one and the last has no partner"),
                          term.c_str());
  size_t next_end = keys.find_first_of(" \r\n\"", close + 1);
  std::string_view next = keys.substr(close + 1, next_end == std::string_view::npos ? std::string_view::npos
                                                                                     : next_end - close - 1);
  return message_format(_("the term this quote opens runs on: %s is followed by %s, the text of a second term: its "
                          "closing quote is missing, so each quote after it pairs with the wrong one and the last "
                          "has no partner"),
                        term.c_str(), term_text(next).c_str());
}

}  // namespace

std::string keys_place_detail(std::string_view keys, const KeysFaultPlace& p) {
  if (p.at == KEYS_NOWHERE || p.at >= keys.size()) return "";
  switch (p.fault) {
    case KEYS_NO_CLOSING_QUOTE: return unpaired_quote(keys, p);
    case KEYS_BAD_CHARACTER: return bad_character(static_cast<unsigned char>(keys[p.at]));
    case KEYS_NO_CLOSING_PAREN: return _("this \"(\" has no \")\" after it");
    case KEYS_NESTED_PARENS: return _("this \"(\" stands inside another group: groups may not be nested");
    case KEYS_EMPTY_GROUP: return _("this \"(\" is closed at once: the group holds nothing");
    case KEYS_EXTRA_PAREN: return _("this \")\" closes no group");
    case KEYS_BAD_MINUS:
      return _("this \"-\" stands before no term, 1 or 0 (at most two \"-\" before a term, one before a group)");
    case KEYS_BAD_GROUP:
    case KEYS_BAD_OPERATOR:
      if (p.role == KEYS_PLACE_OPERATOR)
        return message_format(_("%s where И (AND) or V (OR) must stand"), element(keys, p.at).c_str());
      if (p.role == KEYS_PLACE_OPERAND)
        return message_format(p.fault == KEYS_BAD_OPERATOR ? _("%s after an operator, where a term, 1 or 0 must stand")
                                                           : _("%s where a term, 1 or 0 must stand"),
                              element(keys, p.at).c_str());
      return _("the group opened here has an even number of elements: terms and operators must take turns");
    case KEYS_ODD_LENGTH:
    case KEYS_FAULT_NONE:
    case KEYS_FAULT_COUNT: break;
  }
  return "";
}
