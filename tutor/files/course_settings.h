// The course's settings: the small text file KURS.INI in the course folder.
// Every program that judges answers reads it here, so the runner, the
// teacher's tools and their checker agree on what a setting means. Without
// the file (or without a line for a setting) everything behaves as the
// lesson format defines; an older program simply never opens it.
//
//   ; key terms match without regard to letter case
//   keys-case = any
//   ; and "ё" matches "е"
//   keys-yo = e
//
// A line is "name = value" (blanks around either are passed over, names and
// values in any case), a comment starting with ";" or "#", or blank. A line
// that is none of these, a name this program does not know or a value it
// does not know leaves the settings as they were and is a problem for the
// checker to name; it never stops a program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tutor/files/answer_keys.h"

extern const char COURSE_SETTINGS_NAME[];  // "KURS.INI"

struct CourseSettings {
  KeysMatch keys;  // how key terms match the answer
};

enum CourseSettingsProblemKind {
  SETTINGS_NOT_A_SETTING,  // no "=", or nothing before it
  SETTINGS_UNKNOWN_NAME,   // a name this program does not know
  SETTINGS_UNKNOWN_VALUE,  // a known name with a value it does not know
  SETTINGS_TWICE,          // a name given again: the later line counts
};

struct CourseSettingsProblem {
  int line;                        // from 1
  CourseSettingsProblemKind kind;
  std::string name, value;         // as written (bytes of the file), blanks around them taken off
};

// The settings a file's bytes give; *problems (when given) gets each line
// that gives none.
CourseSettings course_settings_parse(std::string_view bytes, std::vector<CourseSettingsProblem>* problems = nullptr);

// KURS.INI of the current folder (any case of the name). No file: the
// defaults, and 0. A file that cannot be read: the defaults and its errno.
int course_settings_read(CourseSettings* out, std::vector<CourseSettingsProblem>* problems = nullptr);

// For a checker's message: the names of the settings ("keys-case,
// keys-yo"), and the values one of them takes ("exact, any").
std::string course_settings_names();
std::string course_settings_values(std::string_view name);
