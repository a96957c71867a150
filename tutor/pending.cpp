// Menu items whose code has not landed yet return straight to the menu.
// These are weak: the real definitions replace them.
#include <string_view>

#include "authoring/teacher_tools.h"
#include "lessons/run_lesson.h"
#include "shell/password.h"

__attribute__((weak)) bool check_access() { return false; }
__attribute__((weak)) void lesson_editor() {}
__attribute__((weak)) void grade_list() {}
__attribute__((weak)) void answer_viewer() {}
__attribute__((weak)) void run_lesson(std::string_view, ResultsFile* rf) { results_close(rf); }
