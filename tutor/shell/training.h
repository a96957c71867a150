// The first menu item: sign-in, results file, topic choice, the lesson.
#pragma once
#include <string>

void training();
// The lesson name of the chosen topic line, or false when the student left
// with Esc (or the catalogue failed; then error_display has run and *failed
// is set).
bool choose_topic(std::string* lesson_name, bool* failed);
void topic_help_line();
