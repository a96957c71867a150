// tutor-course: the teacher's command-line tools around tutor.
#include "platform/base/messages.h"
#include "tutor-course/course_commands.h"

int main(int argc, char** argv) {
  messages_init();
  return course_main(argc, argv);
}
