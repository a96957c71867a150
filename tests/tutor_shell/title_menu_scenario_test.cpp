// tutor's main sequence on a key script: the title screen, Esc there, the
// main menu with its moves and wrap-around, the last item.
#include <gtest/gtest.h>

#include "tests/tutor_shell/screen_check.h"
#include "tutor/shell/title_menu.h"

// Runs tutor_main on scripted keys through run_scripted and then examines the last screen it left.
// A script that runs out while the program still waits for a key gives PLATFORM_EXIT_SCRIPT_END,
// so the screen of that wait is what the checks see. Status 0 means that the program ended by
// itself. To reach the menu a script must first spend one key other than Esc on the title.
static int run_tutor(const TempDir& dir, const Script& s, TextDump* d = nullptr) {
  return run_scripted(dir, s, [] { tutor_main(); }, d);
}

// Each text is padded to 23 characters, filling columns 29 to 51 between the frame's sides at 28
// and 52. Entry i stands on row 12 + i.
static const std::string_view MENU_TEXTS[5] = {
    cp866(" Обучение              "), cp866(" Создание нового курса "), cp866(" Просмотр оценок       "),
    cp866(" Просмотр ответов      "), cp866(" Завершение работы     "),
};

TEST(TitleScreen, BoxTextsAndPrompt) {
  TempDir dir;
  TextDump d;
  // With no keys at all the run stops at the title's own wait, which leaves the title on the
  // screen.
  EXPECT_EQ(run_tutor(dir, Script{}, &d), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(1, 20, "\xDA", 7, 1));
  EXPECT_TRUE(text_at(1, 21, std::string(38, '\xC4'), 7, 1));
  EXPECT_TRUE(text_at(1, 59, "\xBF", 7, 1));
  EXPECT_TRUE(text_at(7, 20, "\xC0", 7, 1));
  EXPECT_TRUE(text_at(7, 59, "\xD9", 7, 1));
  EXPECT_TRUE(text_at(4, 59, "\xB3", 7, 1));
  EXPECT_TRUE(text_at(2, 21, cp866(" АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА "), 15, 1));
  EXPECT_TRUE(text_at(3, 21, std::string(38, ' '), 15, 1));
  EXPECT_TRUE(text_at(4, 21, cp866("           * С И Р М А Н *            "), 15, 1));
  EXPECT_TRUE(text_at(6, 21, cp866("             Версия 1.00              "), 15, 1));
  EXPECT_TRUE(text_at(20, 18, cp866(" ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ ЛЮБУЮ КЛАВИШУ "), 0, 7));
  EXPECT_TRUE(text_at(10, 1, std::string(80, ' '), 15, 0));  // the rest cleared in 15 on 0
  EXPECT_FALSE(text_cursor_shown());
}

TEST(TitleScreen, EscEndsTheProgram) {
  TempDir dir;
  Script s;
  script_key(&s, key_char(KEY_ESC));
  // This key must stay unread: a title that ignored Esc would take it and go on to the menu, and
  // the status would not be 0.
  script_text(&s, "x");
  EXPECT_EQ(run_tutor(dir, s), 0);
  EXPECT_TRUE(dir.list().empty());  // nothing written
}

// Only one row of items 1-5 is highlighted: the one returned (1-5).
static int highlighted_item() {
  // Stays 0 when no row is lit, which matches none of the items the tests expect.
  int found = 0;
  for (int i = 1; i <= 5; ++i) {
    // The background of the item's first cell decides whether it counts as lit. The full text is
    // then checked in the matching colours, so a half-drawn highlight fails too.
    TextCell c = text_cell(0, 11 + i, 29);
    if (c.bg == 7) {
      EXPECT_EQ(found, 0) << "two items highlighted";
      EXPECT_TRUE(text_at(11 + i, 29, MENU_TEXTS[i - 1], 0, 7));
      found = i;
    } else {
      EXPECT_TRUE(text_at(11 + i, 29, MENU_TEXTS[i - 1], 14, 0));
    }
  }
  return found;
}

TEST(MainMenu, HeadingBoxItemsAndHelpLine) {
  TempDir dir;
  Script s;
  script_ext(&s, SC_F1);  // the title goes on with any key
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(10, 27, cp866("Выберите нужный режим работы"), 7, 0));
  EXPECT_TRUE(text_at(11, 28, "\xDA", 14, 0));
  EXPECT_TRUE(text_at(11, 52, "\xBF", 14, 0));
  EXPECT_TRUE(text_at(17, 28, "\xC0", 14, 0));
  EXPECT_TRUE(text_at(17, 29, std::string(23, '\xC4'), 14, 0));
  EXPECT_TRUE(text_at(17, 52, "\xD9", 14, 0));
  EXPECT_EQ(highlighted_item(), 1);
  EXPECT_TRUE(text_at(25, 12, "\x18\x19", 0, 7));
  EXPECT_TRUE(text_at(25, 14, cp866("-перемещения курсора по меню  "), 7, 0));
  EXPECT_TRUE(text_at(20, 18, std::string(46, ' '), 14, 0));  // the title's prompt blanked
  EXPECT_TRUE(text_at(2, 21, cp866(" АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА "), 15, 1));
}

TEST(MainMenu, MovesWrapAround) {
  // Each case starts on item 1. Five downs go 2, 3, 4, 5 and back to 1, while two ups go to 5 and
  // then 4.
  struct Case {
    std::vector<uint8_t> scans;  // 0 stands for a key the menu ignores
    int item;
  } cases[] = {
      {{SC_DOWN}, 2},
      {{SC_UP}, 5},
      {{SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN}, 1},
      {{SC_UP, SC_UP}, 4},
      {{SC_DOWN, SC_DOWN, SC_UP}, 2},
      {{0, SC_HOME, SC_PGDN, SC_F1, SC_END}, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Script s;
    script_text(&s, "x");
    for (uint8_t sc : c.scans) {
      if (sc) script_ext(&s, sc);
      else script_text(&s, "a\x1b");  // letters and Esc do nothing here
    }
    EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
    EXPECT_EQ(highlighted_item(), c.item);
  }
}

// Moving the highlight redraws the two items' rows and nothing else.
TEST(MainMenu, DownRedrawsTwoRows) {
  TempDir dir;
  Script s;
  script_text(&s, "x");
  script_ext(&s, SC_DOWN);
  TextDump d;
  EXPECT_EQ(run_tutor(dir, s, &d), PLATFORM_EXIT_SCRIPT_END);
  // Semicolons separate the entries of drawn_rows, so the text after the last one belongs to the
  // latest drawing. Items 1 and 2 stand on rows 12 and 13.
  size_t last = d.drawn_rows.rfind(';');
  // Without a separator, last + 1 would wrap to 0 and the whole string would be compared.
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(d.drawn_rows.substr(last + 1), "12,13");
}

TEST(MainMenu, LastItemEndsTheProgram) {
  TempDir dir;
  Script s;
  script_text(&s, "x");
  // Up from item 1 wraps to item 5, the one that ends the program.
  script_ext(&s, SC_UP);
  script_text(&s, "\r");
  // Spare letters, which the menu ignores: if Enter did not end the program, they would be used up
  // and the status would be PLATFORM_EXIT_SCRIPT_END.
  script_text(&s, "never read");
  EXPECT_EQ(run_tutor(dir, s), 0);
}
