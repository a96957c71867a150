// Key-string conversion, lesson names and block replacement.
#include "tutor/authoring/lesson_text.h"

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"

// A key as typed between separators, without the blanks at its ends.
static std::string_view key_trimmed(std::string_view key) {
  size_t first = key.find_first_not_of(' ');
  // Returning here keeps npos out of substr, which would throw; convert_keys takes the empty
  // result as no key.
  if (first == std::string_view::npos) return {};
  return key.substr(first, key.find_last_not_of(' ') - first + 1);
}

std::string convert_keys(std::string_view typed) {
  std::string out;
  std::string_view op;  // the separator after the last key written, not yet written
  size_t start = 0;
  // i runs one step past the last character, so the end of the text closes the final key just as a
  // separator does.
  for (size_t i = 0; i <= typed.size(); ++i) {
    bool at_end = i == typed.size();
    if (!at_end && typed[i] != '+' && typed[i] != ',') continue;
    std::string_view key = key_trimmed(typed.substr(start, i - start));
    start = i + 1;
    if (key.empty()) continue;  // a separator with no key before it, or a trailing one
    // The separator is written only when a further key turns up, which is how a trailing one
    // disappears. An empty piece leaves op alone, so in "A + , B" the first separator counts and
    // the result is "A"И"B".
    out += op;
    out += '"';
    out += key;
    out += '"';
    if (!at_end) op = typed[i] == '+' ? cp866("И").view() : std::string_view("V");
  }
  return out.empty() ? std::string("\"\"") : out;
}

bool starts_with_digit(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

bool lesson_file_name(std::string_view typed, std::string* name) {
  // On refusal *name is left untouched. ".." is refused anywhere, even inside a name such as
  // "A..B".
  if (typed.find('/') != std::string_view::npos || typed.find('\\') != std::string_view::npos ||
      typed.find(':') != std::string_view::npos || typed.find("..") != std::string_view::npos)
    return false;
  *name = typed.empty() ? std::string("NONAME") : std::string(typed);
  *name += ".ALB";
  return true;
}

std::vector<std::string> lesson_split_lines(std::string_view text) {
  size_t stop = text.find(DOS_EOF_BYTE);
  if (stop != std::string_view::npos) text = text.substr(0, stop);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    // The end > pos test keeps an empty line from looking at the character before it. "ab\r\n\ncd"
    // gives "ab", "" and "cd".
    if (end > pos && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(pos, end - pos));
    pos = next;
  }
  return lines;
}

static bool lesson_is_header(const std::string& line) { return !line.empty() && line[0] == '['; }

void lesson_find_block(const std::vector<std::string>& lines, std::string_view q, size_t* first,
                       size_t* end) {
  *first = *end = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lesson_is_header(lines[i])) continue;
    size_t close = lines[i].find(']');
    // A "[" line without "]" cannot match a question, yet it still ends the block above it.
    if (close == std::string::npos) continue;
    // The whole number text must be equal: "1" does not find "[12]", nor does "01" find "[1]".
    // With duplicates the first block wins.
    if (std::string_view(lines[i]).substr(1, close - 1) != q) continue;
    *first = i;
    size_t j = i + 1;
    while (j < lines.size() && !lesson_is_header(lines[j])) ++j;
    *end = j;
    return;
  }
}

std::string lesson_rebuild(const std::vector<std::string>& lines, size_t first, size_t end,
                           const std::vector<std::string>& block) {
  std::string out;
  auto put = [&out](const std::string& l) {
    out += l;
    out += "\r\n";
  };
  // When the question was not found, first and end both equal lines.size(), so all old lines are
  // copied and the block is added at the end.
  for (size_t i = 0; i < first; ++i) put(lines[i]);
  for (const std::string& l : block) put(l);
  for (size_t i = end; i < lines.size(); ++i) put(lines[i]);
  return out;
}
