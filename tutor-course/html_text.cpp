/*
 * Escapes text byte by byte, which leaves multi-byte UTF-8 characters intact, and formats rounded
 * numbers for the page.
 */
#include "tutor-course/html_text.h"

#include <charconv>
#include <cmath>
#include <cstring>


std::string html_escape(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ru_number(double v, int decimals) {
  char buf[64];
  double scale = std::pow(10.0, decimals);
  // Halves round away from zero: 0.125 at two places gives 0.13, where to_chars alone would give
  // 0.12.
  double r = std::round(v * scale) / scale;
  // Negative zero equals 0 and is replaced by plain zero, so -0.04 at one place gives "0,0"
  // without a sign.
  if (r == 0) r = 0;
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
  std::string s(buf, res.ptr);
  // A decimal comma: the page is Russian whatever the command's locale.
  for (char& c : s)
    if (c == '.') c = ',';
  if (!s.empty() && s[0] == '-') s = "\u2212" + s.substr(1);  // the minus sign, not a hyphen
  return s;
}
