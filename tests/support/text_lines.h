// The lines of a text for tests that read what a program wrote: split at
// LF (a CR before it stays), a last line without LF still counts, and an
// LF at the very end starts no further line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
  }
  return lines;
}
