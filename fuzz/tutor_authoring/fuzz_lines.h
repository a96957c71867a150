// Splits fuzz input into text lines the way the file layer hands them out:
// CR LF or LF ends a line, a line keeps at most 255 bytes.
#pragma once
#include <string_view>

template <class F>
void fuzz_each_line(std::string_view text, F&& take) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > 255) line = line.substr(0, 255);
    take(line);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
  }
}
