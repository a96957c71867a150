// Findings of the lesson checker: one line each, GNU style, so editors jump
// to the place: "POLE.alb:12: error: text", "POLE.alb:12:7: error: text"
// when the column is known ("FILE: error: text" for a finding about a file
// as a whole).
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum FindingKind { FINDING_ERROR, FINDING_WARNING };

struct Finding {
  std::string file;  // as shown to the user
  int line;          // from 1; 0 for the file as a whole
  FindingKind kind;
  std::string text;  // UTF-8
  int column = 0;    // from 1 (characters of the line); 0 when not known
};

struct Findings {
  std::vector<Finding> list;
  int errors = 0, warnings = 0;
  // What was checked, for the line that says so when all is well.
  int questions = 0;  // question blocks of the lessons
  int lessons = 0;    // lesson files of a folder
  int topics = 0;     // topic lines of a catalogue
  int results = 0;    // results files of a folder
};

void finding_add(Findings* f, std::string_view file, int line, FindingKind kind, std::string text);
void finding_add_at(Findings* f, std::string_view file, int line, int column, FindingKind kind, std::string text);
// "FILE:LINE[:COLUMN]: error: text" in UTF-8, without a line break.
std::string finding_line(const Finding& f);
// The findings of one file in line order (file-level ones first), keeping
// the order of those on the same line.
void findings_sort_file(Findings* f, size_t from);
