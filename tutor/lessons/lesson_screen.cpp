// print_text and show_status.
#include "tutor/lessons/lesson_screen.h"

#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/lessons/finish_lesson.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/number_text.h"
#include "tutor/screen/screen_means.h"

static void print_line(std::string_view line, bool line_break) {
  std::string_view shown;
  if (lesson_pause_line(line, &shown)) {
    // The break here ignores line_break, so a pause line that ends the text without CR LF still
    // moves to a new row before the wait.
    text_print(shown);
    text_newline();
    wait_key();
    return;
  }
  text_print(line);
  if (line_break) text_newline();
}

void print_text(std::string_view text) {
  size_t pos = 0;
  for (;;) {
    // Only the pair CR LF splits; a lone CR or LF stays inside its line.
    size_t crlf = text.find("\r\n", pos);
    if (crlf == std::string_view::npos) break;
    print_line(text.substr(pos, crlf - pos), true);
    pos = crlf + 2;
  }
  // After a final CR LF pos equals the size, so no empty last piece is printed.
  if (pos < text.size()) print_line(text.substr(pos), false);
}

void show_status(const LessonCounters& c, TimeOfDay start) {
  // From 23:50 to 00:10 this gives 10 - 1430 = -1420.
  int minutes = elapsed_minutes(start, clock_now());
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  draw_box(1, 63, 79, 4);
  text_locate(2, 74, false);
  text_write("     ");
  text_locate(3, 74, false);
  text_write("     ");
  text_locate(2, 64, false);
  // The label's ten characters fill columns 64-73, so the points start at 74, the first cell
  // blanked above.
  text_write(cp866("ваш счет: "));
  text_write(number_text(c.points));
  if (const char* word = minutes_word(minutes)) {
    text_locate(3, 64, false);
    text_write(cp866("время:"));
    text_write(number_text(minutes));
    text_write(word);
  }
  text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
  text_read_key();
}
