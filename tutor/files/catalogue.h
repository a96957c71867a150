// The lesson catalogue "Katalog.alb": pages, each a page-header line (any
// line holding both "[" and "]"), a title line and topic lines up to the
// next page-header line or the end of the file. Lines before the first
// page-header line are ignored. A topic line begins with its lesson name,
// up to the first blank or Tab.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/dosfile.h"

enum {
  TOPIC_SCREEN_LINES = 21,  // rows 5 to 25
  TITLE_MAX = 79,           // characters of a title shown on row 3
};

// The catalogue read front to back, from its file or from its bytes in
// memory (the teacher's checker walks it as the topic choice does), with one
// line of look-ahead for a page longer than a screen.
struct Catalogue {
  DosFile file;
  bool in_memory = false;
  std::string_view bytes;  // in memory: up to byte 1Ah
  size_t pos = 0;          // in memory: the next line's start
  int line_number = 0;     // of the last line read, 1 for the first
  bool ended_by_header = false;  // the last catalogue_read_topics stopped at a page-header line (line_number)
  std::string ahead;       // a topic line read but not shown yet
  bool has_ahead = false;
};

// One screenful of topic lines of a page.
struct TopicScreen {
  std::string lines[TOPIC_SCREEN_LINES];
  int numbers[TOPIC_SCREEN_LINES];  // their line numbers in the catalogue
  int count = 0;
  bool continues = false;  // the page has more topic lines after these
};

extern const char CATALOGUE_NAME[];  // "Katalog.alb"

int catalogue_open(Catalogue* cat);  // 0 or errno
// The catalogue from its bytes, read as its file reads (CR LF or LF lines
// of at most DOS_LINE_MAX bytes, byte 1Ah ends it); `bytes` must outlive
// the reading.
void catalogue_open_bytes(Catalogue* cat, std::string_view bytes);
void catalogue_close(Catalogue* cat);
// 0, or the error met while reading (kept until the catalogue is closed).
int catalogue_error(const Catalogue* cat);

bool catalogue_is_header(std::string_view line);
// Reads on to the next page-header line; false at the end of the file.
bool catalogue_find_page(Catalogue* cat);
// Reads the title line that follows a page header; false at the end of the file.
bool catalogue_read_title(Catalogue* cat, std::string* title);
// Reads up to a screenful of topic lines. The page-header line that ends the
// page is read and dropped. When a screen fills up and a topic line of the
// same page follows, it is kept for the next call and `continues` is set.
void catalogue_read_topics(Catalogue* cat, TopicScreen* screen);

// The lesson name of a topic line: its start up to the first blank or Tab.
std::string_view topic_lesson_name(std::string_view topic_line);
