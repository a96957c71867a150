// The question index of a lesson file: every header line in file order,
// found record by record as the 128-byte record rules say.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "tutor/files/lesson_file.h"

bool lesson_is_header_at(std::string_view bytes, size_t pos) {
  assert(pos < bytes.size());
  if (bytes[pos] != '[') return false;
  while (pos > 0) {
    char c = bytes[--pos];
    if (c == '\r' || c == '\n') return true;
    if (c != ' ') return false;
  }
  return true;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

int lesson_header_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), 1e9);
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && is_digit(text[i]); ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  double rounded = std::floor(value + 0.5);  // half away from zero, sign applied after
  if (negative) rounded = -rounded;
  return int(std::clamp(rounded, -32768.0, 32767.0));
}

// First `c` in bytes [from, to), or npos.
static size_t find_in(std::string_view bytes, char c, size_t from, size_t to) {
  if (from >= to) return std::string_view::npos;
  const void* hit = std::memchr(bytes.data() + from, c, to - from);
  return hit ? size_t(static_cast<const char*>(hit) - bytes.data()) : std::string_view::npos;
}

LessonScanStep lesson_scan_next(std::string_view bytes, LessonScan* scan, LessonEntry* entry, size_t* open_out) {
  const size_t size = bytes.size();
  const size_t records = (size + DOS_RECORD - 1) / DOS_RECORD;
  // A record without a header "[" sends the search on to the start of the
  // next one, which is where the bytes go on anyway: one search over the
  // rest of the file finds the same "[".
  size_t open = scan->record < records ? find_in(bytes, '[', scan->pos, size) : std::string_view::npos;
  while (open != std::string_view::npos && !lesson_is_header_at(bytes, open))
    open = find_in(bytes, '[', open + 1, size);
  if (open == std::string_view::npos) {
    scan->record = records;
    return LESSON_SCAN_END;
  }
  size_t record = open / DOS_RECORD;
  size_t record_end = std::min((record + 1) * DOS_RECORD, size);
  size_t close = find_in(bytes, ']', open + 1, record_end);
  if (close == std::string_view::npos) {
    if (record + 1 >= records) {  // a header cut off by the end of the file is dropped
      scan->record = records;
      return LESSON_SCAN_END;
    }
    size_t next_end = std::min((record + 2) * DOS_RECORD, size);
    close = find_in(bytes, ']', record_end, next_end);
    if (close == std::string_view::npos) {
      *open_out = open;
      return LESSON_SCAN_BROKEN;
    }
  }
  int number = lesson_header_number(bytes.substr(open + 1, close - open - 1));
  *entry = LessonEntry{number, int(close / DOS_RECORD) + 1, int(close % DOS_RECORD) + 1};
  *open_out = open;
  scan->pos = close + 1;  // the next record when "]" was its last byte
  scan->record = scan->pos / DOS_RECORD;
  return LESSON_SCAN_HEADER;
}

LessonIndexStatus lesson_build_index(const LessonFile& lf, LessonIndex* index, int* last_number) {
  for (LessonEntry& e : index->entries) e = LessonEntry{0, 0, 0};
  index->count = 0;
  *last_number = 0;
  LessonScan scan{0, 0};
  while (index->count < LESSON_INDEX_MAX) {
    LessonEntry e;
    size_t open;
    LessonScanStep step = lesson_scan_next(lf.bytes, &scan, &e, &open);
    if (step == LESSON_SCAN_END) break;
    if (step == LESSON_SCAN_BROKEN) return LESSON_INDEX_BROKEN_HEADER;
    index->entries[index->count++] = e;
    *last_number = e.number;
  }
  return LESSON_INDEX_OK;
}

int lesson_find(const LessonIndex& index, int n) {
  for (int i = 0; i < index.count; ++i) {
    if (index.entries[i].number == 0) return -1;
    if (index.entries[i].number % LESSON_VISITED == n) return i;
  }
  return -1;
}

size_t lesson_entry_pos(const LessonEntry& e) {
  assert(e.record >= 1 && e.offset >= 1 && e.offset <= DOS_RECORD);
  return size_t(e.record - 1) * DOS_RECORD + size_t(e.offset - 1);
}
