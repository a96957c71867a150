// Reading the lesson catalogue page by page.
#include "tutor/files/catalogue.h"

// Walks the catalogue forward a line at a time, from a DOS file or from bytes in memory, through
// one shared line reader. After an open, catalogue_find_page reaches a header,
// catalogue_read_title takes the line after it, and catalogue_read_topics is repeated while
// `continues` is set. If that ends with ended_by_header set, the next page's header is already
// consumed: its title comes next, and another catalogue_find_page would skip that page.
const char CATALOGUE_NAME[] = "Katalog.alb";

static void catalogue_start(Catalogue* cat) {
  cat->has_ahead = false;
  cat->ahead.clear();
  cat->line_number = 0;
  cat->ended_by_header = false;
}

int catalogue_open(Catalogue* cat) {
  catalogue_start(cat);
  cat->in_memory = false;
  return dos_open_read(&cat->file, CATALOGUE_NAME);
}

void catalogue_open_bytes(Catalogue* cat, std::string_view bytes) {
  catalogue_start(cat);
  cat->in_memory = true;
  size_t eof = bytes.find(char(DOS_EOF_BYTE));
  cat->bytes = eof == std::string_view::npos ? bytes : bytes.substr(0, eof);
  cat->pos = 0;
}

void catalogue_close(Catalogue* cat) {
  if (!cat->in_memory) dos_close(&cat->file);
  cat->has_ahead = false;
}

// The next line, from the file or from memory as the file layer reads it:
// LF ends a line, the CR before it goes, a line keeps its first
// DOS_LINE_MAX bytes.
static bool catalogue_line(Catalogue* cat, std::string* line) {
  if (!cat->in_memory) {
    if (!dos_read_line(&cat->file, line)) return false;
  } else {
    if (cat->pos >= cat->bytes.size()) return false;
    size_t lf = cat->bytes.find('\n', cat->pos);
    size_t stop = lf == std::string_view::npos ? cat->bytes.size() : lf;
    std::string_view l = cat->bytes.substr(cat->pos, stop - cat->pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // The CR is gone before the cut, so it takes none of the DOS_LINE_MAX bytes. What lies past
    // the cut is dropped, not returned as another line.
    line->assign(l.substr(0, DOS_LINE_MAX));
    // Without a final LF this lands one past the size, which the `>=` test above takes as the end.
    cat->pos = stop + 1;
  }
  ++cat->line_number;
  return true;
}

int catalogue_error(const Catalogue* cat) { return cat->file.error; }

bool catalogue_is_header(std::string_view line) {
  return line.find('[') != std::string_view::npos && line.find(']') != std::string_view::npos;
}

bool catalogue_find_page(Catalogue* cat) {
  std::string line;
  // A kept topic line belongs to the page being left.
  cat->has_ahead = false;
  while (catalogue_line(cat, &line))
    if (catalogue_is_header(line)) return true;
  return false;
}

bool catalogue_read_title(Catalogue* cat, std::string* title) {
  if (!catalogue_line(cat, title)) return false;
  if (title->size() > TITLE_MAX) title->resize(TITLE_MAX);
  return true;
}

void catalogue_read_topics(Catalogue* cat, TopicScreen* screen) {
  screen->count = 0;
  screen->continues = false;
  cat->ended_by_header = false;
  if (cat->has_ahead) {
    screen->numbers[screen->count] = cat->line_number;  // the ahead line was the last one read
    screen->lines[screen->count++] = cat->ahead;
    cat->has_ahead = false;
  }
  std::string line;
  while (catalogue_line(cat, &line)) {
    if (catalogue_is_header(line)) {  // the next page's header: dropped
      cat->ended_by_header = true;
      return;
    }
    // Tested after the header check, so a page of exactly 21 topic lines ends with `continues`
    // false. With 22, the first call gives 21 and keeps the last, which the second call gives
    // alone.
    if (screen->count == TOPIC_SCREEN_LINES) {
      cat->ahead = line;
      cat->has_ahead = true;
      screen->continues = true;
      return;
    }
    screen->numbers[screen->count] = cat->line_number;
    screen->lines[screen->count++] = line;
  }
}

std::string_view topic_lesson_name(std::string_view topic_line) {
  // With no blank or Tab, `end` is npos and the whole line is the name; a line that begins with a
  // blank gives an empty name.
  size_t end = topic_line.find_first_of(" \t");
  return topic_line.substr(0, end);
}
