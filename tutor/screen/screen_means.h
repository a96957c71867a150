// The shared means of tutor's text screen: key waits, the "press any key"
// line, blank rows, the general error display, frames and the main menu's
// key-help line. The two line inputs are in line_input.h.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/cp866.h"
#include "platform/base/keys.h"

// Waits for a key; Esc ends the program (files closed). Returns the key.
Key wait_key();
// " для продолжения работы нажмите любую клавишу " at the cursor in the
// current colours, then wait_key().
void press_any_key();
// Hidden cursor to (r, 1), 79 blanks in the current colours; column 80 stays.
void blank_row(int r);
// " **** НЕОПОЗНАННАЯ ОШИБКА **** " and the "press any key" line. The caller
// then abandons what it was doing and returns towards the main menu.
void error_display();
// The error display for a failure of a file the program knows by name:
// the same place, colours and key wait, the notice naming the file and the
// cause (file_failure_notice). err is the failure's errno value; 0 (cause
// unknown) gives the general notice.
void error_display_file(std::string_view name, int err);
// " **** НЕТ ФАЙЛА Katalog.alb **** ", " **** НЕТ ДОСТУПА К ФАЙЛУ name **** ",
// " **** ДИСК ЗАПОЛНЕН: ФАЙЛ name НЕ ЗАПИСАН **** ", ... (CP866). A name too
// long for the bottom row is cut.
std::string file_failure_notice(std::string_view name, int err);
// The error display with the caller's notice (CP866) in place of the
// general one. A notice too long to end by column 79 from column 25 starts
// further left.
void error_display_notice(std::string_view notice);
// Single-line frame with corners at (top, left) and (bottom, right).
void draw_box(int top, int left, int right, int bottom);
// The main menu's key-help line on row 25; leaves the colours 14 on 0.
void menu_help_line();
// One pair of a key-help line at the cursor: the key's name in 0 on 7, then
// its explanation in 7 on 0.
void help_pair(std::string_view key, std::string_view explanation);
// Prints text at (row, col) in fg on bg with the cursor hidden; the colours
// stay fg on bg afterwards.
void put_at(int row, int col, int fg, int bg, std::string_view cp866_text);
