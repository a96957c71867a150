// tutor-course: the teacher's command-line tools around tutor.
#include "tutor-course/course_commands.h"

int main(int argc, char** argv) { return course_main(argc, argv); }
