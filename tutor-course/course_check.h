// The offline lesson checker: everything the runner would stumble over in a
// lesson, the catalogue, the password file and the results files of a
// course folder, found before a student meets it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tutor-course/course_findings.h"

// A lesson's bytes (CP866). `file` names it in the findings.
void check_lesson(std::string_view file, std::string bytes, Findings* out);

// The catalogue's bytes. With `folder` set (the folder holding it, "" for
// the current one, else ending in "/"), every lesson a topic line names must
// have its file there; *named gets the lesson names of the topic lines the
// topic choice shows.
void check_catalogue(std::string_view file, std::string_view bytes, const std::string* folder,
                     std::vector<std::string>* named, Findings* out);

// A course folder: every lesson file, the catalogue, "KURS.INI" when there
// is one, "PAROL.AOS" and every results file. `shown` is the folder as the user gave it ("" for the
// current one), put before each file name.
void check_folder(const std::string& folder, const std::string& shown, Findings* out);

// The course settings file KURS.INI: each line that sets nothing.
void check_settings(std::string_view file, std::string_view bytes, Findings* out);
bool is_settings_name(std::string_view name);

// The UTF-8 source of a lesson, or of the catalogue, read as import reads
// it: each character that cannot be converted at its line and column (the
// first CHECK_PROBLEMS_SHOWN of them), then, when the text is UTF-8
// throughout, every finding of the converted lesson with the lines and
// columns of the source. *cp866 (when given) gets the converted bytes.
enum { CHECK_PROBLEMS_SHOWN = 50 };
void check_source(std::string_view file, std::string_view utf8, bool catalogue, Findings* out,
                  std::string* cp866 = nullptr);

// One file given by name; a name without ".alb" that names no file gets it
// added. A name ending in ".alb" is a lesson, or the catalogue when it is
// named "Katalog.alb", in CP866 (a UTF-8 one is said to be so, and checked
// as its source). Any other name is the UTF-8 source of a lesson, as import
// reads it (of the catalogue when it is named "Katalog" with any extension).
void check_file(const std::string& name, Findings* out);

// True when the name (its last part) ends in ".alb", any case.
bool has_alb_extension(std::string_view name);

// The whole file through the file layer; 0 or errno.
int read_whole_file(const std::string& name, std::string* bytes);

// True when `name` (its last part) is the catalogue's name, any case.
bool is_catalogue_name(std::string_view name);
