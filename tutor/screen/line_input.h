// The two line inputs of tutor's text screen: the prompt-and-line input at
// the cursor and the single-line field at a place, with its reply variant.
#pragma once
#include <string>
#include <string_view>

// Prompt-and-line input at the cursor: printable ASCII only, value up to the
// first comma or inside double quotes. Backspace or Left takes back one
// character, Esc all of them; Enter ends the input and moves to the next row.
std::string read_line();
// The value of a typed line: leading blanks and tabs skipped; a value that
// begins with a double quote runs to the next double quote; otherwise it
// runs up to the first comma (blanks before it kept).
std::string line_value(std::string_view typed);
// Single-line field at (row, column) of 0 to max characters, and never more
// than reach column 79 of its row (so at most 80 - column). Enter ends it;
// any key but Backspace after max characters ends it and is dropped. Every
// character is taken (Tab and Esc included) except a line feed and byte 26,
// which would split or end the text-file line the value goes to. masked
// echoes an asterisk for each character.
std::string read_field(int row, int column, int max, bool masked);
// read_field, echoed, except that a full field refuses further characters
// with a beep: only Enter ends it, so no key typed into it reaches the
// screen after it.
std::string read_reply(int row, int column, int max);
