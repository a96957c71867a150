// The topic choice of the first menu item: the catalogue's pages on the
// screen and the lesson of the chosen topic line.
#pragma once
#include <string>

enum TopicChoice {
  TOPIC_LESSON_CHOSEN,     // *lesson_name is set
  TOPIC_ESC,               // the student left with Esc
  TOPIC_CATALOGUE_FAILED,  // the catalogue could not be read: *error says why
  TOPIC_NONE_SHOWN,        // the catalogue has no topic line to show
};
// Shows the catalogue's topics until the student picks one or leaves. On a
// failure the caller shows the error display once its own files are closed.
// The catalogue is closed on every return.
TopicChoice choose_topic(std::string* lesson_name, int* error);
// The topic screen's key-help line on row 25; leaves the colours 14 on 0.
void topic_help_line();
