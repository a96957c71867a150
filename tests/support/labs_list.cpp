#include "tests/support/labs_list.h"

#include "tests/support/child_run.h"

// One lab a line: its name up to the first blank, then its title; lines
// starting with # and empty lines are left out, as cmake/labs.cmake does.
std::vector<std::string> labs_list() {
  std::vector<std::string> labs;
  std::string text = file_bytes(source_path("labs.txt"));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    labs.push_back(line.substr(0, line.find_first_of(" \t")));
  }
  return labs;
}
