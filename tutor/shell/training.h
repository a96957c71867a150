// The first menu item: sign-in, results file, topic choice, the lesson.
#pragma once
#include <string>

void training();
// What made the topic choice fail: an errno value of the catalogue, or this
// for a catalogue without a topic line to show.
enum { TOPIC_NONE_SHOWN = -1 };
// The lesson name of the chosen topic line, or false when the student left
// with Esc (*failure 0), or when the catalogue failed: then *failure says
// why and the caller shows the error display once its own files are closed.
// The catalogue is closed on every return.
bool choose_topic(std::string* lesson_name, int* failure);
void topic_help_line();
