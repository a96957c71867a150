// The listing of the results files and the shared failure handler.
#include "tutor/authoring/result_files.h"

#include "platform/base/dosfile.h"
#include "platform/text/text_screen.h"
#include "tutor/files/number_text.h"
#include "tutor/screen/screen_means.h"

enum { LIST_CELL = 18, LIST_NAME = 8, LIST_NAME_LONG = 13, LIST_EXT = 3 };

std::string result_base_name(const std::string& file) {
  size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// One cell of the listing: name padded to 8, ".", extension padded to 3,
// blanks to 18 columns. A longer name (the longer results names have 9 or
// 10 characters) takes the room of the blanks, so the cell still shows the
// whole name; a name beyond that is cut to keep the columns.
static std::string list_cell(const std::string& file) {
  std::string name = result_base_name(file);
  std::string ext = name.size() < file.size() ? file.substr(name.size() + 1) : std::string();
  size_t width = name.size() < size_t(LIST_NAME) ? size_t(LIST_NAME) : name.size();
  if (width > size_t(LIST_NAME_LONG)) width = LIST_NAME_LONG;
  name.resize(width, ' ');
  ext.resize(LIST_EXT, ' ');
  std::string cell = name + "." + ext;
  cell.resize(LIST_CELL, ' ');
  return cell;
}

ResultStatus list_result_files(std::vector<ResultName>* names) {
  names->clear();
  text_clear();
  text_locate(1, 26, false);
  text_write(cp866("Список просматриваемых файлов"));

  std::vector<std::string> files;
  if (dos_list_into("*.STU", &files) != 0) return RESULT_ERROR;
  text_locate(2, 1, false);
  for (const std::string& f : files) {
    if (text_cursor_col() + LIST_CELL > TEXT_COLS) text_newline();
    text_write(list_cell(f));
    names->push_back({f, result_base_name(f)});
  }
  if (text_cursor_col() > 1) text_newline();
  int row = text_cursor_row();
  text_write(number_text(double(dos_free_bytes())) + "Bytes free");
  blank_row(row);
  return names->empty() ? RESULT_NOT_FOUND : RESULT_OK;
}

void result_failure(ResultStatus status) {
  if (status == RESULT_OK) return;
  if (status == RESULT_ERROR) {
    error_display();
    return;
  }
  text_set_colour(COLOUR_WHITE, COLOUR_RED);
  text_locate(12, 22, true);
  text_write(cp866(" **** ФАЙЛОВ ОТВЕТОВ НЕ НАЙДЕНО **** "));
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_locate(13, 18, true);
  press_any_key();
}
