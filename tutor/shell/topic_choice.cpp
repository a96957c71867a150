// The topic choice: the catalogue's pages on the screen, a highlighted
// topic line, the lesson name of the chosen one.
#include "tutor/shell/topic_choice.h"

#include "platform/base/cp866.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/screen/screen_means.h"
#include "tutor/files/catalogue.h"

enum {
  TOPIC_FIRST_ROW = 5,
  // Column 80 of rows 24 and 25 cannot be written without scrolling the
  // screen, so topic lines show at most 79 characters, like a title.
  TOPIC_SHOWN_MAX = 79,
};

static constexpr char ARROWS_UP_DOWN[] = {24, 25};
static constexpr char ARROW_DOWN[] = {25};

void topic_help_line() {
  put_at(24, 49, COLOUR_BLACK, COLOUR_LIGHT_GREY, "   ");
  text_locate(25, 7, false);
  help_pair(std::string_view(ARROWS_UP_DOWN, 2), cp866("-перемещения курсора  "));
  help_pair(cp866(" ВВОД"), cp866("-выбор темы   "));
  text_write(std::string_view(ARROW_DOWN, 1));  // still 7 on 0: part of the explanation
  text_write(cp866(" -дальше  "));
  help_pair(cp866("КЛЮЧ"), cp866("-выход"));
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
}

static void topic_screen_frame() {
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_clear();
  put_at(1, 20, COLOUR_YELLOW, COLOUR_BLUE, cp866("Выбирайте тему занятия"));
  topic_help_line();
}

static void topic_title(const std::string& title) {
  put_at(3, 40 - int(title.size()) / 2, COLOUR_LIGHT_CYAN, COLOUR_BLACK, title);
}

static std::string_view shown_part(std::string_view text) { return text.substr(0, TOPIC_SHOWN_MAX); }

static void topic_mark(const TopicScreen& s, int i, bool highlighted) {
  int fg = highlighted ? COLOUR_BLACK : COLOUR_LIGHT_CYAN, bg = highlighted ? COLOUR_LIGHT_GREY : COLOUR_BLACK;
  put_at(TOPIC_FIRST_ROW - 1 + i, 1, fg, bg, shown_part(topic_lesson_name(s.lines[i - 1])));
}

enum TopicKeyResult { TOPIC_CHOSEN, TOPIC_LEFT, TOPIC_NEXT_SCREEN };

// The highlight over the topic lines of one screen, until Enter, Esc or
// Page Down.
static TopicKeyResult topic_keys(const TopicScreen& s, int* chosen) {
  int current = 1;
  topic_mark(s, current, true);
  for (;;) {
    Key k = text_read_key();
    int next = current;
    if (key_is_ext(k, SC_HOME)) next = 1;
    else if (key_is_ext(k, SC_END)) next = s.count;
    else if (key_is_ext(k, SC_DOWN)) next = current == s.count ? 1 : current + 1;
    else if (key_is_ext(k, SC_UP)) next = current == 1 ? s.count : current - 1;
    else if (key_is_ext(k, SC_PGDN)) return TOPIC_NEXT_SCREEN;
    else if (k.ch == KEY_ESC) return TOPIC_LEFT;
    else if (k.ch == KEY_ENTER) {
      *chosen = current;
      return TOPIC_CHOSEN;
    } else {
      continue;
    }
    topic_mark(s, current, false);
    current = next;
    topic_mark(s, current, true);
  }
}

// The catalogue's pages, pass after pass from its first line, until the
// student picks a topic or leaves. A page search that meets the end of the
// file starts a new pass; a whole pass that showed no topic line would cycle
// for ever (a catalogue without pages, or with empty pages only), so it ends
// the choice.
static TopicChoice topic_passes(Catalogue* cat, std::string* lesson_name, int* error) {
  TopicScreen screen;
  std::string title;
  for (;;) {
    if ((*error = catalogue_open(cat)) != 0) return TOPIC_CATALOGUE_FAILED;
    topic_screen_frame();
    bool shown_this_pass = false;
    bool header_read = false;  // Page Down read the next page's header line
    while (header_read || catalogue_find_page(cat)) {
      header_read = false;
      if (!catalogue_read_title(cat, &title)) {
        if ((*error = catalogue_error(cat)) != 0) return TOPIC_CATALOGUE_FAILED;
        continue;
      }
      topic_title(title);
      // The screens of this page; an empty one ends the page.
      for (;;) {
        catalogue_read_topics(cat, &screen);
        if ((*error = catalogue_error(cat)) != 0) return TOPIC_CATALOGUE_FAILED;
        if (screen.count == 0) break;
        shown_this_pass = true;
        text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
        for (int i = 1; i <= screen.count; ++i)
          put_at(TOPIC_FIRST_ROW - 1 + i, 1, COLOUR_LIGHT_CYAN, COLOUR_BLACK, shown_part(screen.lines[i - 1]));
        int chosen = 0;
        TopicKeyResult keys = topic_keys(screen, &chosen);
        if (keys == TOPIC_CHOSEN) {
          *lesson_name = std::string(topic_lesson_name(screen.lines[chosen - 1]));
          return TOPIC_LESSON_CHOSEN;
        }
        if (keys == TOPIC_LEFT) return TOPIC_ESC;
        topic_screen_frame();
        if (!screen.continues) {
          header_read = cat->ended_by_header;
          break;
        }
        topic_title(title);  // the rest of the same page
      }
    }
    if ((*error = catalogue_error(cat)) != 0) return TOPIC_CATALOGUE_FAILED;
    if (!shown_this_pass) return TOPIC_NONE_SHOWN;
    catalogue_close(cat);
  }
}

TopicChoice choose_topic(std::string* lesson_name, int* error) {
  *error = 0;
  Catalogue cat;
  TopicChoice choice = topic_passes(&cat, lesson_name, error);
  catalogue_close(&cat);
  return choice;
}
