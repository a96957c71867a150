// Description and grid movement of the answer viewer.
#include "tutor/authoring/viewer_model.h"

#include <cassert>

#include "platform/base/cp866.h"

// Extracts a short description from the lines of a results file and moves a selection through a
// grid of entries. Lines are fed in file order to viewer_take_line until done is set, and the two
// parts are then joined. The grid stores only the count, row and column; entry number, page and
// row length are worked out from these on demand. viewer_grid_init must come before any move.
static constexpr auto KEY_SURNAME = cp866("Фамилия:");
static constexpr auto KEY_TOPIC = cp866("Тема занятия:");
static constexpr auto NOT_GIVEN = cp866("НЕ УКАЗАНА");

// Characters from p + first to the line's end, but not beyond p + last;
// empty when the line ends at p + first or earlier (p counts from 1).
static std::string viewer_part(std::string_view line, size_t at, size_t first, size_t last) {
  // The first offsets passed in, 8 and 13, equal the key lengths, so from is the 1-based position
  // just after the key.
  size_t p = at + 1, from = p + first, to = p + last;
  // A single character after the key, such as a lone blank, also counts as empty, and the caller
  // then puts in NOT_GIVEN.
  if (line.size() <= from) return std::string();
  size_t stop = line.size() < to ? line.size() : to;
  return std::string(line.substr(from - 1, stop - from + 1));
}

void viewer_take_line(ViewerDescription* d, std::string_view line) {
  // A surname on a line after the topic is ignored.
  if (d->done) return;
  size_t at = line.find(KEY_SURNAME.view());
  if (at != std::string_view::npos) {
    d->surname = viewer_part(line, at, 8, 28);
    if (d->surname.empty()) d->surname = NOT_GIVEN.str();
  }
  at = line.find(KEY_TOPIC.view());
  if (at != std::string_view::npos) {
    std::string topic = viewer_part(line, at, 13, 22);
    d->topic = "    " + (topic.empty() ? NOT_GIVEN.str() : topic);
    d->done = true;
  }
}

std::string viewer_description_text(const ViewerDescription& d) { return d.surname + d.topic; }

void viewer_grid_init(ViewerGrid* v, int count) {
  // With no entries there is nothing to select: VIEWER_END would set column 0.
  assert(count >= 1);
  v->count = count;
  v->r = v->g = 1;
}

int viewer_rows(const ViewerGrid& v) { return (v.count + VIEWER_COLUMNS - 1) / VIEWER_COLUMNS; }
int viewer_entry(const ViewerGrid& v) { return VIEWER_COLUMNS * (v.r - 1) + v.g; }
int viewer_page(const ViewerGrid& v) { return (v.r - 1) / VIEWER_PAGE_ROWS; }

int viewer_row_entries(const ViewerGrid& v, int r) {
  return r < viewer_rows(v) ? VIEWER_COLUMNS : v.count - VIEWER_COLUMNS * (viewer_rows(v) - 1);
}

static void viewer_select(ViewerGrid* v, int entry) {
  // The inverse of viewer_entry: entry 7 becomes row 2, column 3, and 4 * 1 + 3 gives 7 again.
  v->r = (entry - 1) / VIEWER_COLUMNS + 1;
  v->g = (entry - 1) % VIEWER_COLUMNS + 1;
}

// On the last row the column comes down to the entries that row holds.
static void viewer_fit_column(ViewerGrid* v) {
  int n = viewer_row_entries(*v, v->r);
  if (v->g > n) v->g = n;
}

void viewer_grid_move(ViewerGrid* v, ViewerMove move) {
  int rows = viewer_rows(*v);
  switch (move) {
    case VIEWER_RIGHT: viewer_select(v, viewer_entry(*v) == v->count ? 1 : viewer_entry(*v) + 1); break;
    case VIEWER_LEFT: viewer_select(v, viewer_entry(*v) == 1 ? v->count : viewer_entry(*v) - 1); break;
    case VIEWER_DOWN:
      // With 9 entries, moving down from row 2, column 3 reaches row 3, which holds one entry, so
      // the column becomes 1 and stays 1 on later moves down.
      v->r = v->r == rows ? 1 : v->r + 1;
      viewer_fit_column(v);
      break;
    case VIEWER_UP:
      v->r = v->r == 1 ? rows : v->r - 1;
      viewer_fit_column(v);
      break;
    case VIEWER_HOME: viewer_select(v, 1); break;
    case VIEWER_END: viewer_select(v, v->count); break;
  }
}
