// The numeric text form of tutor, written and read back.
#include "tutor/files/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string number_text(double value) {
  float v = float(value);  // tutor's numbers are single precision
  if (v == 0 || !std::isfinite(v)) v = 0;  // no "-0", no "inf" in a file
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.7g", double(std::fabs(v)));
  std::string out = v < 0 ? "-" : " ";
  out += digits;
  out += ' ';
  return out;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest number at the start of s: sign, digits, a decimal
// point and digits, an exponent. 0 when s does not start with one.
static size_t number_prefix(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

double number_read(std::string_view text, size_t* used) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  size_t end = start;
  while (end < text.size() && text[end] != ',' && text[end] != ' ' && text[end] != '\r' && text[end] != '\n')
    ++end;
  if (used) *used = end;
  std::string_view token = text.substr(start, end - start);
  size_t len = number_prefix(token);
  if (len == 0) return 0;
  std::string number(token.substr(0, len));
  double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return 0;
  return double(float(v));
}
