// "tutor --new-course DIR": a course folder made ready for tutor, either a
// copy of the sample course installed with the package or, with --empty, a
// catalogue without topics and a password file.
#pragma once
#include <string>

#include "platform/base/command_line.h"

struct NewCourse {
  std::string dir;
  bool empty = false;         // a catalogue without topics instead of the sample course
  bool have_password = false; // --password given; else asked on the terminal (--empty only)
  std::string password;       // as typed (UTF-8)
  std::string run_as;         // how to start tutor in the report: "tutor" or the path it was run by
};

// Makes the folder and reports what it made on standard output; failures go
// to standard error in the form "tutor: FILE: cause" and leave nothing
// behind. Returns the exit status.
int new_course(const CliProgram& p, const NewCourse& nc);

// The catalogue of an empty course: an explanation before the first page
// header, one page header and its title, no topics (CP866, CR LF).
std::string new_course_empty_catalogue();
// The password as CP866 bytes, or false (with *why) when it cannot be a
// tutor password: longer than PASSWORD_MAX, or a character that has no
// CP866 code or that tutor's password field cannot take.
bool new_course_password(const std::string& utf8, std::string* cp866_password, std::string* why);
