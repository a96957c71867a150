// The teacher's items of the main menu, entered after check_access() grants
// access; each returns when the teacher leaves it.
#pragma once

void lesson_editor();  // "Создание нового курса"
void grade_list();     // "Просмотр оценок"
void answer_viewer();  // "Просмотр ответов"
