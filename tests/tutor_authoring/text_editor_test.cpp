// edit_text on the scripted screen: what it shows and what it writes.
#include "tests/tutor_authoring/authoring_fixture.h"
#include "tutor/authoring/text_editor.h"

namespace {

class TextEditor : public TutorFolder {
 protected:
  // Runs the editor; the lines it gives go to OUT.TXT, the returned last
  // line to LAST.TXT, and the child ends with the colours it left (fg * 16 + bg).
  int edit(const Script& s) {
    return run(s, [] {
      std::string out;
      std::string last = edit_text(&out);
      dos_replace("OUT.TXT", out);
      dos_replace("LAST.TXT", last);
      text_exit(text_fg() * 16 + text_bg());
    });
  }
};

TEST_F(TextEditor, SavedLinesKeepTheirTrailingBlank) {
  EXPECT_EQ(edit(keys({"AB", "\r", "ЦД", "\x1bД"})), 7 * 16 + 0);
  EXPECT_EQ(contents("OUT.TXT"), "AB \r\n");
  EXPECT_EQ(contents("LAST.TXT"), c("ЦД "));
  EXPECT_EQ(edit(keys({"\x1bД"})), 7 * 16);
  EXPECT_EQ(contents("OUT.TXT"), "");
  EXPECT_EQ(contents("LAST.TXT"), "");
}

TEST_F(TextEditor, ScreenShowsTextMarkAndHelpLine) {
  EXPECT_EQ(edit(keys({"AB"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(1), "AB ←");  // the end-of-text mark just after E
  EXPECT_EQ(text_cell(0, 1, 1).fg, 3);
  EXPECT_EQ(row(25), "КЛЮЧ - Конец ввода,ВСТ - Вставка пробела,Ф1 - Стирание строки,Ф2 - Копия строки");
  EXPECT_EQ(text_cell(0, 25, 1).bg, 7);
  EXPECT_EQ(text_cell(0, 25, 5).bg, 0);
  EXPECT_EQ(text_cursor_row(), 1);
  EXPECT_EQ(text_cursor_col(), 3);

  // A new line moves the mark; the old place shows the text again.
  EXPECT_EQ(edit(keys({"AB\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(1), "AB");
  EXPECT_EQ(row(2), "←");
}

TEST_F(TextEditor, EscAsksAndAnyOtherKeyGoesBackToEditing) {
  EXPECT_EQ(edit(keys({"x\x1b"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(25), "Записать  [Д;Н] :");
  EXPECT_EQ(edit(keys({"x\x1bn", "y\x1bд"})), 7 * 16);
  EXPECT_EQ(contents("LAST.TXT"), "xy ");
  EXPECT_EQ(row(25), "Записать  [Д;Н] :");
}

TEST_F(TextEditor, BeepsAndColumn79OnScreen) {
  Script s;
  script_ext(&s, SC_F2);                     // nothing erased yet: beep
  script_ext(&s, SC_END);
  for (int i = 0; i < 78; ++i) script_ext(&s, SC_RIGHT);
  script_text(&s, "Q");                      // column 79: shown, beep
  EXPECT_EQ(edit(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(dump.beeps, 2);
  EXPECT_EQ(text_cell(0, 1, 79).ch, 'Q');
  EXPECT_EQ(text_cursor_col(), 79);
}

TEST_F(TextEditor, EraseAndPasteRedrawTheRows) {
  Script s = keys({"one", "\r", "two", "\r", "three"});
  script_ext(&s, SC_UP);
  script_ext(&s, SC_F1);  // line 2 erased: "three" moves up, row 3 cleared
  EXPECT_EQ(edit(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(1), "one");
  EXPECT_EQ(row(2), "three ←");
  EXPECT_EQ(row(3), "");
  script_ext(&s, SC_F2);
  script_text(&s, "\x1bД");
  EXPECT_EQ(edit(s), 7 * 16);
  EXPECT_EQ(contents("OUT.TXT"), "one \r\ntwo \r\n");
  EXPECT_EQ(contents("LAST.TXT"), "three ");
}

}  // namespace
