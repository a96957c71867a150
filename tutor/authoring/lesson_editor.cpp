// The lesson editor: the entry screens, create mode (a new lesson question
// after question) and edit mode (one question of a lesson entered again).
#include <cerrno>

#include "platform/base/dosfile.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/authoring/lesson_block.h"
#include "tutor/authoring/lesson_text.h"
#include "tutor/authoring/teacher_tools.h"
#include "tutor/screen/line_input.h"
#include "tutor/files/number_text.h"
#include "tutor/screen/screen_means.h"
#include "tutor/screen/yes_key.h"

// The work file: the question block of an edit, the whole new lesson of
// a create run.
inline constexpr char LESSON_WORK_FILE[] = "GOS.ISP";
inline constexpr auto RUSSIAN_R_KEY = cp866("Кк");
enum { LESSON_READ_MAX = 1 << 20 };  // 599 lines of 255 bytes fit well inside

// The "+" key label between its blanks, then its explanation.
static void lesson_plus_line(std::string_view explanation) {
  text_clear();
  text_locate(1, 1, false);
  text_write("     ");
  text_set_colour(COLOUR_BLACK, COLOUR_LIGHT_GREY);
  text_write(" + ");
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  text_write(explanation);
}

static std::string lesson_ask_name(bool edit) {
  bool refused = false;
  for (;;) {
    text_clear();
    text_locate(1, 1, true);
    text_write(edit ? cp866("*****************  РЕДАКТИРОВАНИЕ ФАЙЛА ЗАНЯТИЯ ******************").view()
                    : cp866("********************  СОЗДАНИЕ ФАЙЛА ЗАНЯТИЯ **********************").view());
    if (refused) {
      text_locate(5, 1, false);
      text_write(cp866("Имя файла - без пути, без диска и без \"..\": файл лежит в текущем каталоге"));
    }
    text_locate(3, 1, true);
    text_write(cp866("Введите имя файла занятия ( латинскими буквами ) "));
    text_write("\xc4\xc4\xc4\x10 ");
    std::string name;
    if (lesson_file_name(read_line(), &name)) return name;
    refused = true;
  }
}

static std::string lesson_question_number(int row, std::string_view before, int k,
                                          std::string_view after) {
  text_locate(row, 1, true);
  text_write(before);
  text_write(number_text(k));
  text_write(after);
  return read_line();
}

// ---------------------------------------------------------------------------
// Create mode

// The lesson's name with ".BAK" in the place of its extension, as the
// lesson is spelt on the disk ("POLE.alb" keeps "POLE.BAK").
static std::string lesson_backup_name(const std::string& name) {
  std::string real = dos_resolve(name);
  size_t dot = real.rfind('.');
  return (dot == std::string::npos ? real : real.substr(0, dot)) + ".BAK";
}

// The finished lesson from the work file takes the place of the lesson; a
// lesson that was there is kept as NAME.BAK first. Either step failing
// leaves the lesson as it was (the new one stays in the work file).
static void lesson_put_in_place(const std::string& name) {
  std::string lesson, old;
  if (int err = dos_read_whole(LESSON_WORK_FILE, &lesson, DOS_BUF)) {
    error_display_file(LESSON_WORK_FILE, err);
    return;
  }
  if (dos_exists(name)) {
    std::string backup = lesson_backup_name(name);
    if (int err = dos_read_whole(name, &old, DOS_BUF)) {
      error_display_file(name, err);
      return;
    }
    if (int err = dos_replace(backup, old)) {
      error_display_file(backup, err);
      return;
    }
  }
  if (int err = dos_replace(name, lesson)) error_display_file(name, err);
}

// Each question goes into the work file once it is typed, the file made
// with the first one; the lesson is replaced only once the last one is
// written. A run broken off on the way (Ctrl+C, a closed terminal, a
// crash) leaves the lesson whole, and no work file, or one that holds the
// questions finished so far: never an empty one.
static void lesson_create(const std::string& name) {
  DosFile out;
  bool finished = false;
  for (int k = 1;; ++k) {
    std::string q;
    for (;;) {
      lesson_plus_line(cp866(" - ввод последнего вопроса и возрат в основное меню "));
      q = lesson_question_number(3, cp866("Введите номер "), k, cp866(" вопроса : "));
      if (!q.empty() && q[0] == '+') break;
      if (starts_with_digit(q)) break;
    }
    bool last = q[0] == '+';
    if (last) {
      do {
        text_clear();
        q = lesson_question_number(5, cp866("Введите номер последнего - "), k, cp866(" вопроса : "));
      } while (!starts_with_digit(q));
    }
    std::string header = "[" + q + "] ";
    if (last) header += q + ". ";
    lesson_ask_branches(&header, last);
    std::string block;
    lesson_write_block(&block, header, k);
    if (k == 1) {
      if (int err = dos_create(&out, LESSON_WORK_FILE, DOS_TRUNCATE)) {
        error_display_file(LESSON_WORK_FILE, err);
        return;
      }
    }
    dos_write(&out, block);
    if (dos_flush(&out)) break;
    if (last) {
      finished = true;
      break;
    }
  }
  if (int err = dos_close(&out)) {
    error_display_file(LESSON_WORK_FILE, err);
    return;
  }
  if (finished) lesson_put_in_place(name);
}

// ---------------------------------------------------------------------------
// Edit mode

// The whole of a file by its DOS name. ENOENT when it does not exist,
// EFBIG when it is longer than LESSON_READ_MAX (then *text is not all of it).
static int lesson_read_all(std::string_view name, std::string* text) {
  DosFile f;
  if (int err = dos_open_read(&f, name)) return err;
  text->clear();
  char buf[DOS_BUF];
  int err = 0;
  for (;;) {
    int got = 0;
    err = dos_read_at(&f, int64_t(text->size()), buf, sizeof buf, &got);
    if (err || got <= 0) break;
    text->append(buf, size_t(got));
    if (text->size() > LESSON_READ_MAX) {
      err = EFBIG;
      break;
    }
  }
  int close_err = dos_close(&f);
  return err ? err : close_err;
}

static void lesson_missing(const std::string& name) {
  text_set_colour(COLOUR_WHITE, COLOUR_RED);
  text_locate(12, 10, true);
  text_write(cp866(" ФАЙЛ ЗАНЯТИЯ ").str() + name.substr(0, 40) + cp866(" НЕ НАЙДЕН ").str());
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_locate(13, 18, true);
  press_any_key();
}

// One pass: a question chosen and entered again. False when the editor
// goes back to the main menu.
static bool lesson_edit_pass(const std::string& name) {
  std::string text;
  int err = lesson_read_all(name, &text);
  if (err == ENOENT) {
    lesson_missing(name);
    return false;
  }
  // Too long to edit: back without a word. A file cut short by the size
  // limit must never be written back.
  if (err == EFBIG) return false;
  if (err) {
    error_display_file(name, err);
    return false;
  }
  std::vector<std::string> lines = lesson_split_lines(text);
  if (lines.size() > LESSON_EDIT_MAX_LINES) return false;

  std::string q;
  do {
    lesson_plus_line(cp866(" - закрытие файла и возрат в основное меню "));
    text_locate(3, 1, true);
    text_write(cp866("Введите номер редактируемого вопроса : "));
    q = read_line();
    if (!q.empty() && q[0] == '+') return false;
  } while (!starts_with_digit(q));

  text_locate(5, 1, true);
  text_write(cp866("Вопрос является последним в файле занятия ?  [Д;Н] : "));
  bool last = key_is_capital_yes(text_read_key());  // "д" means no here
  size_t first, end;
  lesson_find_block(lines, q, &first, &end);

  std::string header = "[" + q + "] ";
  if (last) header += q + ". ";
  lesson_ask_branches(&header, last);
  std::string typed;
  lesson_write_block(&typed, header, 1);
  // The block passes through the work file, made anew once it is typed.
  DosFile work;
  if (int err = dos_create(&work, LESSON_WORK_FILE, DOS_TRUNCATE)) {
    error_display_file(LESSON_WORK_FILE, err);
    return false;
  }
  dos_write(&work, typed);
  std::string block;
  int work_err = dos_close(&work);
  if (!work_err) work_err = lesson_read_all(LESSON_WORK_FILE, &block);
  if (work_err) {
    error_display_file(LESSON_WORK_FILE, work_err);
    return false;
  }
  // The new lesson replaces the old one whole, or not at all.
  if (int err = dos_replace(name, lesson_rebuild(lines, first, end, lesson_split_lines(block)))) {
    error_display_file(name, err);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

void lesson_editor() {
  text_set_pages(0, 0);
  text_clear();
  text_locate(1, 1, true);
  text_write(cp866("Вы создаете новый файл занятия (S) или редактируете занятие (R)   [S;R] : "));
  // The R key in either layout: "R" or, on the Russian one, "К".
  Key k = text_read_key();
  bool edit = k.ch == 'R' || k.ch == 'r' || k.ch == uint8_t(RUSSIAN_R_KEY.bytes[0]) ||
              k.ch == uint8_t(RUSSIAN_R_KEY.bytes[1]);
  std::string name = lesson_ask_name(edit);
  if (!edit) {
    lesson_create(name);
    return;
  }
  while (lesson_edit_pass(name)) {
  }
}
