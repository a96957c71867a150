// The text work of the lesson editor, apart from its screens: the key
// string's conversion, the lesson file's name, and finding and replacing
// one question block in the lines of a lesson file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum { LESSON_EDIT_MAX_LINES = 599 };

// The typed key string as a keys line: every key between double quotes,
// "+" joining two keys as И and "," as V. Blanks inside a key are kept (a
// key may be several words), blanks at its ends dropped. A separator with no
// key before it, or none after it, adds nothing; no key at all gives the
// empty term "". КЛЮЧ1 + КЛЮЧ2 , КЛЮЧ3 -> "КЛЮЧ1"И"КЛЮЧ2"V"КЛЮЧ3".
std::string convert_keys(std::string_view typed);

// True when the text begins with a digit 0-9.
bool starts_with_digit(std::string_view text);

// The lesson file's name for a typed name: "NONAME" when empty, ".ALB"
// appended. False when the typed name is not a bare name of the current
// folder (a path separator, "..", or a drive colon).
bool lesson_file_name(std::string_view typed, std::string* name);

// The lines of a lesson file's text: CR LF (or a bare LF) ends a line, byte
// 1Ah ends the text, a last line without a line end counts. Lines are kept
// whole, however long.
std::vector<std::string> lesson_split_lines(std::string_view text);

// The block of question q: from the first line beginning with "[" whose
// text up to the first "]" is q, to the next line beginning with "[" (or the
// end). Not found: *first = *end = lines.size().
void lesson_find_block(const std::vector<std::string>& lines, std::string_view q, size_t* first,
                       size_t* end);

// The lesson text with lines [first, end) replaced by the block's lines,
// every line ended by CR LF.
std::string lesson_rebuild(const std::vector<std::string>& lines, size_t first, size_t end,
                           const std::vector<std::string>& block);
