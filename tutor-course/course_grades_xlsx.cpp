// The grade list as an .xlsx workbook through libxlsxwriter.
//
// The library writes its zip to a file name of its own choosing at the
// close, with no way to sync it or to keep the old file on a failure. So
// the workbook is made in a private temporary file, read back, and put in
// place through the file layer's replacement (temporary file in the same
// folder, sync, rename), as every file the package writes for a user.
#include "tutor-course/course_grades_xlsx.h"

#include <xlsxwriter.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/course_convert.h"

namespace {

enum {
  COL_TOPIC, COL_SURNAME, COL_GRADE, COL_MINUTES, COL_RIGHT, COL_WRONG, COL_SELF, COL_FILE, COL_CHANGED,
  COL_COUNT
};

const char* const HEADER[COL_COUNT] = {N_("Lesson topic"),  N_("Surname"),       N_("Grade"),
                                       N_("Minutes"),       N_("Right answers"), N_("Wrong answers"),
                                       N_("Self-assessed"), N_("File"),          N_("Date and time")};

// ISO order reads the same in every locale; the cell holds a real date-time,
// so a spreadsheet can show it in its own way on request.
const char DATE_TIME_FORMAT[] = "yyyy-mm-dd hh:mm:ss";
// Column widths in characters of the default font: at least the header's,
// at most this many.
enum { WIDTH_MAX = 40, WIDTH_DATE_TIME = 20 };
// A workbook of one sheet of a few thousand rows; a read-back larger than
// this is not ours.
constexpr int64_t WORKBOOK_MAX_BYTES = int64_t(1) << 30;
enum { READ_CHUNK = 1 << 16 };

// Text for a cell: valid UTF-8 as it is, but a control character or a byte
// that is no UTF-8 (a file name in another code page, an overlong form, a
// surrogate) becomes its CP866 glyph, so the sheet's XML is always
// well-formed.
std::string cell_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char glyph[4];
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    long c = utf8_next(s, &i);
    if (c >= 0x20 && c != 0x7F) {
      out.append(s.substr(at, i - at));
    } else {
      out.append(glyph, size_t(cp866_glyph_utf8(static_cast<unsigned char>(s[at]), glyph)));
      i = at + 1;
    }
  }
  return out;
}

// The text cells of one run, UTF-8.
void text_cells(const GradeEntry& e, std::string out[COL_COUNT]) {
  const ResultsRecord& r = e.record;
  out[COL_TOPIC] = cell_text(cp866_to_utf8(r.topic));
  out[COL_SURNAME] = cell_text(cp866_to_utf8(r.surname));
  // A run under way or broken off has no grade: the word the table and the CSV show.
  out[COL_GRADE] = cell_text(grade_word(e));
  out[COL_FILE] = cell_text(e.file);
}

// The local time of a file's last change; false when a spreadsheet date
// cannot hold it (before 1900 or after 9999).
bool change_time(const GradeEntry& e, lxw_datetime* out) {
  time_t t = time_t(e.mtime);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return false;
  int year = tm.tm_year + 1900;
  if (year < 1900 || year > 9999) return false;
  *out = lxw_datetime{year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, double(tm.tm_sec)};
  return true;
}

// Fills the sheet; the first error of the library, or LXW_NO_ERROR.
lxw_error fill_sheet(lxw_workbook* wb, const std::vector<GradeEntry>& entries) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, _("Grades"));
  lxw_format* bold = workbook_add_format(wb);
  lxw_format* when = workbook_add_format(wb);
  if (!ws || !bold || !when) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  format_set_bold(bold);
  format_set_num_format(when, DATE_TIME_FORMAT);

  size_t width[COL_COUNT];
  lxw_error err = LXW_NO_ERROR;
  auto keep = [&err](lxw_error e) {
    if (err == LXW_NO_ERROR) err = e;
  };
  for (int c = 0; c < COL_COUNT; ++c) {
    keep(worksheet_write_string(ws, 0, lxw_col_t(c), _(HEADER[c]), bold));
    width[c] = utf8_length(_(HEADER[c]));
  }
  lxw_row_t row = 1;
  for (const GradeEntry& e : entries) {
    const ResultsRecord& r = e.record;
    std::string text[COL_COUNT];
    text_cells(e, text);
    for (int c : {COL_TOPIC, COL_SURNAME, COL_GRADE, COL_FILE}) {
      // An empty text stays an empty cell, as the empty totals do.
      if (!text[c].empty()) keep(worksheet_write_string(ws, row, lxw_col_t(c), text[c].c_str(), nullptr));
      width[c] = std::max(width[c], utf8_length(text[c]));
    }
    if (r.has_minutes) keep(worksheet_write_number(ws, row, COL_MINUTES, r.minutes, nullptr));
    if (r.has_totals) {
      keep(worksheet_write_number(ws, row, COL_RIGHT, r.right, nullptr));
      keep(worksheet_write_number(ws, row, COL_WRONG, r.wrong, nullptr));
      keep(worksheet_write_number(ws, row, COL_SELF, r.self_assessed, nullptr));
    }
    lxw_datetime when_changed;
    if (change_time(e, &when_changed)) keep(worksheet_write_datetime(ws, row, COL_CHANGED, &when_changed, when));
    ++row;
  }
  width[COL_CHANGED] = std::max<size_t>(width[COL_CHANGED], WIDTH_DATE_TIME);
  for (int c = 0; c < COL_COUNT; ++c)
    keep(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), double(std::min<size_t>(width[c], WIDTH_MAX) + 2), nullptr));
  // The header stays on screen while the rows scroll, and sorts and filters.
  worksheet_freeze_panes(ws, 1, 0);
  keep(worksheet_autofilter(ws, 0, 0, row - 1, COL_COUNT - 1));
  return err;
}

// The folder for temporary files: TMPDIR, else /tmp.
std::string temp_folder() {
  const char* dir = getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// A private temporary file for the library to write into; its name, or ""
// with *err set.
std::string make_temp(const std::string& folder, int* err) {
  std::string name = folder + "/tutor-course-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *err = errno;
    return "";
  }
  close(fd);
  return name;
}

}  // namespace

bool grades_xlsx(const std::vector<GradeEntry>& entries, const std::string& path, std::string* cause) {
  int err = 0;
  std::string folder = temp_folder();
  std::string temp = make_temp(folder, &err);
  if (temp.empty()) {
    *cause = message_format(_("cannot make a temporary file: %s"), strerror(err));
    return false;
  }
  // The library's own temporary files (the sheet's XML before it is zipped)
  // go to the same folder.
  lxw_workbook_options options{};
  options.tmpdir = folder.data();
  lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
  if (!wb) {
    unlink(temp.c_str());
    *cause = _("the workbook cannot be started (out of memory)");
    return false;
  }
  lxw_error filled = fill_sheet(wb, entries);
  // The close writes the file and frees the workbook, whatever happened.
  errno = 0;
  lxw_error closed = workbook_close(wb);
  int close_errno = errno;
  lxw_error lxw = filled != LXW_NO_ERROR ? filled : closed;
  std::string bytes;
  if (lxw == LXW_NO_ERROR) err = dos_read_whole(temp, &bytes, READ_CHUNK, WORKBOOK_MAX_BYTES);
  unlink(temp.c_str());
  if (lxw != LXW_NO_ERROR) {
    // A failed write of the zip leaves the system's reason in errno; the
    // library's own text is more general.
    bool system = filled == LXW_NO_ERROR && close_errno != 0 &&
                  (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE ||
                   closed == LXW_ERROR_ZIP_FILE_OPERATION || closed == LXW_ERROR_ZIP_FILE_ADD);
    *cause = message_format(_("the workbook cannot be written: %s"),
                            system ? strerror(close_errno) : lxw_strerror(lxw));
    return false;
  }
  if (err) {
    *cause = message_format(_("the workbook cannot be read back: %s"), strerror(err));
    return false;
  }
  if ((err = dos_replace(path, bytes)) != 0) {
    // The last step of a replacement syncs the folder after the rename: the
    // new workbook is in place then, only perhaps not yet on the disk.
    std::string now;
    bool in_place = dos_read_whole(path, &now, READ_CHUNK, WORKBOOK_MAX_BYTES) == 0 && now == bytes;
    *cause = message_format(in_place ? _("%s (after writing it)") : _("%s; nothing was changed"), strerror(err));
    return false;
  }
  return true;
}
