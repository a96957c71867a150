/*
 * Only spaces are cut, so a tab stays; an all-blank row gives "".
 */
#include "tests/support/screen_rows.h"

std::string without_trailing_blanks(std::string_view row) {
  size_t end = row.find_last_not_of(' ');
  return std::string(row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}
