// Reading the lesson catalogue page by page.
#include "tutor/files/catalogue.h"

// Walks the catalogue forward only, sharing the file position and one held line in Catalogue.
// catalogue_find_page reaches the first header; catalogue_read_title and then
// catalogue_read_topics follow, the latter repeated while `continues` is set.
const char CATALOGUE_NAME[] = "Katalog.alb";

int catalogue_open(Catalogue* cat) {
  cat->has_ahead = false;
  cat->ahead.clear();
  return dos_open_read(&cat->file, CATALOGUE_NAME);
}

void catalogue_close(Catalogue* cat) {
  dos_close(&cat->file);
  cat->has_ahead = false;
}

int catalogue_error(const Catalogue* cat) { return cat->file.error; }

bool catalogue_is_header(std::string_view line) {
  return line.find('[') != std::string_view::npos && line.find(']') != std::string_view::npos;
}

bool catalogue_find_page(Catalogue* cat) {
  std::string line;
  // A line held from a page left half shown must not open another page's topics.
  cat->has_ahead = false;
  while (dos_read_line(&cat->file, &line))
    if (catalogue_is_header(line)) return true;
  return false;
}

bool catalogue_read_title(Catalogue* cat, std::string* title) {
  if (!dos_read_line(&cat->file, title)) return false;
  if (title->size() > TITLE_MAX) title->resize(TITLE_MAX);
  return true;
}

void catalogue_read_topics(Catalogue* cat, TopicScreen* screen) {
  screen->count = 0;
  screen->continues = false;
  if (cat->has_ahead) {
    screen->lines[screen->count++] = cat->ahead;
    cat->has_ahead = false;
  }
  std::string line;
  while (dos_read_line(&cat->file, &line)) {
    // The file now stands at the next page's title; catalogue_find_page here would skip that page.
    if (catalogue_is_header(line)) return;  // the next page's header: dropped
    // Tested only once a further topic line is read: 21 topics leave `continues` false, a 22nd
    // goes to `ahead`.
    if (screen->count == TOPIC_SCREEN_LINES) {
      cat->ahead = line;
      cat->has_ahead = true;
      screen->continues = true;
      return;
    }
    screen->lines[screen->count++] = line;
  }
}

std::string_view topic_lesson_name(std::string_view topic_line) {
  size_t end = topic_line.find_first_of(" \t");
  // Without a blank or Tab `end` is npos, so the whole line is returned.
  return topic_line.substr(0, end);
}
