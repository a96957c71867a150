// Text for a terminal or a pipe in the character set of the user's locale.
#pragma once
#include <string>
#include <string_view>

// The character set of the locale (LC_ALL, LC_CTYPE, LANG), or "" for UTF-8,
// and also for plain ASCII or an unknown locale: most terminals take UTF-8,
// and ASCII would lose every Cyrillic letter.
std::string locale_charset();
// UTF-8 text in the locale's character set (unchanged for UTF-8); a
// character the set lacks becomes '?'.
std::string utf8_to_locale(std::string_view utf8);
// The same for a character set named by locale_charset() ("" is UTF-8), so
// a program writing many lines asks the locale once.
std::string utf8_to_charset(std::string_view utf8, const std::string& charset);
