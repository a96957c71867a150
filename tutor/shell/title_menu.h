// Start of tutor, the title screen and the main menu.
#pragma once

// The program's main sequence: text mode, title, key, main menu. Never
// returns; the program ends through text_exit().
[[noreturn]] void tutor_main();
void show_title();
[[noreturn]] void main_menu();
