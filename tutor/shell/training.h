// The first menu item: sign-in, results file, topic choice, the lesson.
#pragma once
#include <string>

void training();
// The lesson name of the chosen topic line, or false when the student left
// with Esc, or when the catalogue failed: then *failed is set and the caller
// shows error_display once its own files are closed. The catalogue is closed
// on every return.
bool choose_topic(std::string* lesson_name, bool* failed);
void topic_help_line();
