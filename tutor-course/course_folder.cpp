/*
 * Lists the lessons and results files of the current folder, and feeds one results file line by
 * line to the reader, which fills the caller's record as it goes. The two listings keep separate
 * errors, so one may fail while the other serves.
 */
#include "tutor-course/course_folder.h"

#include "platform/base/dosfile.h"

CourseFolder course_folder_gather() {
  CourseFolder f;
  f.lessons_err = dos_list_into("*.ALB", &f.lessons);
  f.results_err = dos_list_into("*.STU", &f.results);
  return f;
}

bool course_results_read(const std::string& name, ResultsRecord* rec, int* err, const std::string* lesson,
                         bool* other_lesson) {
  DosFile f;
  if ((*err = dos_open_read(&f, name)) != 0) return false;
  ResultsReader r;
  results_reader_start(&r, rec);
  std::string line;
  if (other_lesson) *other_lesson = false;
  while (dos_read_line(&f, &line)) {
    results_reader_line(&r, line);
    if (lesson && rec->has_topic) {
      if (!dos_same_name(rec->topic, *lesson)) {
        *other_lesson = true;
        break;
      }
      // After one match the later lines are no longer compared.
      lesson = nullptr;
    }
  }
  *err = f.error;
  int close_err = dos_close(&f);
  // A read error outranks one from the close.
  if (!*err) *err = close_err;
  return *err == 0;
}
