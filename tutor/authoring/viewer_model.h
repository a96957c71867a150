// The answer viewer's model: the description of a results file and the
// selection in the grid of file names.
#pragma once
#include <string>
#include <string_view>

enum {
  VIEWER_COLUMNS = 4,      // entries per grid row
  VIEWER_PAGE_ROWS = 20,   // grid rows on one screen (rows 4-23)
  VIEWER_PAGE = VIEWER_COLUMNS * VIEWER_PAGE_ROWS,
};

// Built line by line from the top of a results file.
struct ViewerDescription {
  std::string surname;  // " " and up to 20 characters, or "НЕ УКАЗАНА"
  std::string topic;    // "    " and the topic, once its line was seen
  bool done = false;    // the topic line ends the reading
};
void viewer_take_line(ViewerDescription* d, std::string_view line);
std::string viewer_description_text(const ViewerDescription& d);

// Grid selection over all m entries in rows of four: row r from 1, column g
// from 1 to 4; entry 4 (r - 1) + g. Rows past the first page are shown on
// the following pages, VIEWER_PAGE_ROWS a page.
struct ViewerGrid {
  int count;  // m >= 1
  int r, g;
};
enum ViewerMove { VIEWER_RIGHT, VIEWER_LEFT, VIEWER_DOWN, VIEWER_UP, VIEWER_HOME, VIEWER_END };
void viewer_grid_init(ViewerGrid* v, int count);
void viewer_grid_move(ViewerGrid* v, ViewerMove move);
int viewer_rows(const ViewerGrid& v);              // R = ceil(m / 4)
int viewer_entry(const ViewerGrid& v);             // 1-based
int viewer_page(const ViewerGrid& v);              // 0-based page of the selection
int viewer_row_entries(const ViewerGrid& v, int r);  // entries on grid row r
