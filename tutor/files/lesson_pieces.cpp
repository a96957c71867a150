// Cutting a question block into its pieces: the question text up to its "$"
// end mark, the model answer up to its "#" end mark, and the keys text.
#include <algorithm>
#include <cstring>

#include "tutor/files/lesson_file.h"

static constexpr size_t NPOS = std::string_view::npos;

// "[" of the next header line at or after `from`, or the end of the bytes.
static size_t next_header(std::string_view bytes, size_t from) {
  const char* base = bytes.data();
  for (size_t p = from; p < bytes.size();) {
    const void* hit = std::memchr(base + p, '[', bytes.size() - p);
    if (!hit) break;
    p = size_t(static_cast<const char*>(hit) - base);
    if (lesson_is_header_at(bytes, p)) return p;
    ++p;
  }
  return bytes.size();
}

// First `c` in [from, to) of base, or `to`.
static size_t find_or_end(const char* base, char c, size_t from, size_t to) {
  if (from >= to) return to;
  const void* hit = std::memchr(base + from, c, to - from);
  return hit ? size_t(static_cast<const char*>(hit) - base) : to;
}

// Bytes looked at together when searching for an end mark: the mark first,
// then the "[" of a header before it, while the window is still in cache.
enum { MARK_WINDOW = 4096 };

size_t lesson_find_end_mark(std::string_view bytes, size_t from, char mark) {
  // Marks are looked for up to the next header line only.
  const char* base = bytes.data();
  const size_t size = bytes.size();
  for (size_t p = from; p < size;) {
    size_t window_end = std::min(p + MARK_WINDOW, size);
    size_t m = find_or_end(base, mark, p, window_end);
    for (size_t b = find_or_end(base, '[', p, m); b < m; b = find_or_end(base, '[', b + 1, m))
      if (lesson_is_header_at(bytes, b)) return NPOS;
    if (m == window_end) {
      p = window_end;
      continue;
    }
    size_t q = m + 1;
    while (q < size && bytes[q] == ' ') ++q;
    if (q == size || bytes[q] == '\r' || bytes[q] == '\n') return m;
    p = m + 1;
  }
  return NPOS;
}

// Position after the first LF at or after `from`, or npos.
static size_t after_line_feed(std::string_view bytes, size_t from) {
  size_t lf = bytes.find('\n', from);
  return lf == NPOS ? NPOS : lf + 1;
}

bool lesson_question_text(const LessonFile& lf, size_t bracket_pos, TextRange* text,
                          size_t* answer_start) {
  std::string_view bytes(lf.bytes);
  size_t start = after_line_feed(bytes, bracket_pos);
  if (start == NPOS) return false;
  size_t dollar = lesson_find_end_mark(bytes, start, '$');
  if (dollar == NPOS) return false;
  size_t after = after_line_feed(bytes, dollar);
  if (after == NPOS) return false;
  *text = TextRange{start, dollar};
  *answer_start = after;
  return true;
}

bool lesson_model_answer(const LessonFile& lf, size_t answer_start, TextRange* answer,
                         TextRange* keys) {
  std::string_view bytes(lf.bytes);
  size_t hash = lesson_find_end_mark(bytes, answer_start, '#');
  if (hash == NPOS) return false;
  // Only blanks stand between the "#" and its line end; the keys begin after
  // that line end (CR LF, or a bare LF or CR in a file that lost one of them).
  size_t keys_start = hash + 1;
  while (keys_start < bytes.size() && bytes[keys_start] == ' ') ++keys_start;
  if (keys_start < bytes.size() && bytes[keys_start] == '\r') ++keys_start;
  if (keys_start < bytes.size() && bytes[keys_start] == '\n') ++keys_start;
  *answer = TextRange{answer_start, hash};
  *keys = TextRange{keys_start, next_header(bytes, keys_start)};
  return true;
}

std::string_view lesson_cut_keys(std::string_view keys, bool* self_assessment_allowed) {
  size_t amp = keys.find('&');
  *self_assessment_allowed = amp == NPOS;
  return amp == NPOS ? keys : keys.substr(0, amp);
}

bool lesson_pause_line(std::string_view line, std::string_view* shown) {
  size_t pct = line.find('%');
  if (pct == NPOS) return false;
  if (line.find_first_not_of(' ', pct + 1) != NPOS) return false;
  *shown = pct == 0 ? std::string_view(" ") : line.substr(0, pct);
  return true;
}

std::string_view lesson_question_heading(std::string_view text) {
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos), shown;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool blank = line.find_first_not_of(' ') == NPOS;
    if (!blank && !lesson_pause_line(line, &shown)) {
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      return line;
    }
    pos = end + 1;
  }
  return {};
}

bool lesson_keys_blank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == 0x1A || c == 0; }

std::string_view lesson_trim_keys(std::string_view keys) {
  while (!keys.empty() && lesson_keys_blank(keys.front())) keys.remove_prefix(1);
  while (!keys.empty() && lesson_keys_blank(keys.back())) keys.remove_suffix(1);
  return keys;
}

int lesson_line_of(std::string_view bytes, size_t pos) {
  return 1 + int(std::count(bytes.begin(), bytes.begin() + long(std::min(pos, bytes.size())), '\n'));
}

int lesson_keys_line(const LessonFile& lf, TextRange keys) {
  std::string_view piece = lesson_piece(lf, keys);
  return lesson_line_of(lf.bytes, keys.begin + size_t(lesson_trim_keys(piece).data() - piece.data()));
}
