// Reading KURS.INI: one table of the settings, their values and what each
// value sets.
#include "tutor/files/course_settings.h"

#include "platform/base/dosfile.h"

// Turns the settings text into a CourseSettings by looking up each line's name and value in one
// table, whose entries carry the function that sets the field. Parsing starts from the defaults
// and applies lines in file order, so a bad line costs only itself and is reported if the caller
// passed a list. The reader adds the file handling around the parser, and the two listing
// functions draw on the same table, so their words match what is accepted.
const char COURSE_SETTINGS_NAME[] = "KURS.INI";

namespace {

enum { SETTINGS_BYTES_MAX = 64 * 1024 };  // a settings file is a few lines

struct SettingValue {
  const char* value;
  void (*apply)(CourseSettings* s);
};
struct Setting {
  const char* name;
  SettingValue values[2];
};

// Names and values here must be in lower case, since same_word folds only the text it is compared
// with. A new row is picked up by the parser and the listings alike; a setting with more than two
// values needs a larger `values` array.
const Setting SETTINGS[] = {
    {"keys-case",
     {{"exact", [](CourseSettings* s) { s->keys.any_case = false; }},
      {"any", [](CourseSettings* s) { s->keys.any_case = true; }}}},
    {"keys-yo",
     {{"exact", [](CourseSettings* s) { s->keys.yo_as_e = false; }},
      {"e", [](CourseSettings* s) { s->keys.yo_as_e = true; }}}},
};
constexpr int SETTING_COUNT = int(sizeof SETTINGS / sizeof SETTINGS[0]);

// CR is taken off only at the end, where a CR LF line leaves it once the LF is cut.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Only `a` is folded, and only its letters A to Z: "ANY" matches "any", but an upper-case `b`
// would never match a letter.
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

CourseSettings course_settings_parse(std::string_view bytes, std::vector<CourseSettingsProblem>* problems) {
  CourseSettings s;
  size_t eof = bytes.find(DOS_EOF_BYTE);
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  bool seen[SETTING_COUNT] = {};
  // Names and values are copied into strings because the views point into `bytes`, which
  // course_settings_read frees on return.
  auto problem = [&](int line, CourseSettingsProblemKind kind, std::string_view name, std::string_view value) {
    if (problems) problems->push_back(CourseSettingsProblem{line, kind, std::string(name), std::string(value)});
  };
  int line_number = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t lf = bytes.find('\n', pos);
    std::string_view line = trim(bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos));
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
    ++line_number;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    size_t eq = line.find('=');
    // With no "=", `eq` is npos and this is the whole line; the test below must come before `eq +
    // 1` is used.
    std::string_view name = trim(line.substr(0, eq));
    if (eq == std::string_view::npos || name.empty()) {
      problem(line_number, SETTINGS_NOT_A_SETTING, line, "");
      continue;
    }
    // Only the first "=" divides the line: "keys-yo = e = x" has the value "e = x", which is
    // unknown.
    std::string_view value = trim(line.substr(eq + 1));
    int k = 0;
    while (k < SETTING_COUNT && !same_word(name, SETTINGS[k].name)) ++k;
    if (k == SETTING_COUNT) {
      problem(line_number, SETTINGS_UNKNOWN_NAME, name, value);
      continue;
    }
    const SettingValue* v = nullptr;
    for (const SettingValue& candidate : SETTINGS[k].values)
      if (same_word(value, candidate.value)) v = &candidate;
    if (!v) {
      problem(line_number, SETTINGS_UNKNOWN_VALUE, name, value);
      continue;
    }
    // Reached only with a known value, so a line refused above does not count as the first. After
    // "keys-case = any", a line "keys-case = exact" is reported here and still applied, leaving
    // any_case false.
    if (seen[k]) problem(line_number, SETTINGS_TWICE, name, value);
    seen[k] = true;
    v->apply(&s);
  }
  return s;
}

int course_settings_read(CourseSettings* out, std::vector<CourseSettingsProblem>* problems) {
  *out = CourseSettings{};
  if (!dos_exists(COURSE_SETTINGS_NAME)) return 0;
  std::string bytes;
  // On an error *out keeps the defaults set above, and no line is parsed.
  if (int err = dos_read_whole(COURSE_SETTINGS_NAME, &bytes, DOS_BUF, SETTINGS_BYTES_MAX)) return err;
  *out = course_settings_parse(bytes, problems);
  return 0;
}

// The name may be in any case; one that is not in the table gives an empty string.
std::string course_settings_values(std::string_view name) {
  for (const Setting& s : SETTINGS) {
    if (!same_word(name, s.name)) continue;
    std::string list;
    for (const SettingValue& v : s.values) list += (list.empty() ? "" : ", ") + std::string(v.value);
    return list;
  }
  return "";
}

std::string course_settings_names() {
  std::string list;
  for (const Setting& s : SETTINGS) list += (list.empty() ? "" : ", ") + std::string(s.name);
  return list;
}
