// Collecting and printing findings.
#include "tutor-course/course_findings.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/messages.h"

void finding_add_at(Findings* f, std::string_view file, int line, int column, FindingKind kind, std::string text) {
  // The column is the struct's last member, so it comes last here although the line and column
  // arrive side by side.
  f->list.push_back(Finding{std::string(file), line, kind, std::move(text), column});
  if (kind == FINDING_ERROR) ++f->errors;
  else ++f->warnings;
}

void finding_add(Findings* f, std::string_view file, int line, FindingKind kind, std::string text) {
  finding_add_at(f, file, line, 0, kind, std::move(text));
}

std::string finding_line(const Finding& f) {
  std::string s = f.file;
  if (f.line > 0) s += ":" + std::to_string(f.line);
  if (f.line > 0 && f.column > 0) s += ":" + std::to_string(f.column);
  s += ": ";
  s += f.kind == FINDING_ERROR ? _("error: ") : _("warning: ");
  s += f.text;
  return s;
}

void findings_sort_file(Findings* f, size_t from) {
  // Entries before `from` stay where they are, so `from` must not exceed the list's size. Columns
  // are not compared: 12:9 added before 12:2 stays first.
  std::stable_sort(f->list.begin() + long(from), f->list.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
}
