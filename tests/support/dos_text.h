// Text of a DOS text file for tests: lines joined with CR LF.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

// CP866 text lines joined with CR LF, each one ended by it.
inline std::string dos_text(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}
