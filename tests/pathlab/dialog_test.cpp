// The dialog kit: focus keys, field editing, range hints, the end of a run.
#include <unistd.h>

#include <gtest/gtest.h>

#include "pathlab/dialog.h"
#include "pathlab/panel.h"
#include "pathlab/state_table.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/support/child_run.h"

namespace {

const auto kLabelA = cp866("Поле А");
const auto kLabelB = cp866("Поле Б");

// Three fields (a number 2..5, a two-digit number 2..99 and a text) at (100, 100).
int make_dialog() {
  // Starts from empty pools. The focus test comes here once per case in one process, far more
  // often than the three dialog slots would allow.
  panel_pool_reset();
  dialog_pool_reset();
  int d = dialog_create(100, 100, 300, 120, cp866("Проба"));
  dialog_add_field(d, 10, 10, 1, 2, 5, kLabelA, FIELD_NUMERIC);
  dialog_add_field(d, 10, 30, 2, 2, 99, kLabelB, FIELD_NUMERIC);
  dialog_add_field(d, 10, 50, 5, 0, 0, cp866("Текст"), FIELD_TEXT);
  dialog_set_button(d, 40, 90, cp866("Ввод"));
  return d;
}

// Runs the dialog in this process; the script must end it.
int run_here(const Script& s, int (*make)() = make_dialog) {
  // The backend has to be chosen before gfx_start(). No dump file is needed, since the caller
  // reads this process's own screen.
  gfx_use_headless(s, nullptr);
  std::string err;
  EXPECT_TRUE(gfx_start("test", &err));
  int d = make();
  dialog_run(d);
  return d;
}

// Runs the dialog in a child until the script is used up; the screen comes back.
int run_until_script_ends(const Script& s) {
  TempDir dir;
  // The dump lies beside the temporary directory, not in it, so it is removed by hand below.
  std::string dump = dir.path + ".dump";
  // A script that runs out ends the whole process, which must not be the test itself. The child's
  // other exits are 1 for no graphics and 0 for a dialog that ended by itself, so the status tells
  // the three apart.
  int status = run_in_child(dir.path.c_str(), [&] {
    gfx_use_headless(s, dump.c_str());
    std::string err;
    if (!gfx_start("test", &err)) _exit(1);
    dialog_run(make_dialog());
    _exit(0);
  });
  int dumped = 0;
  // Loads the child's last screen into this process, where marker_at() and screen_shows_text()
  // then look at it.
  EXPECT_TRUE(gfx_load_dump(dump.c_str(), &dumped));
  std::remove(dump.c_str());
  return status;
}

// The marker's upright stroke at (px + 4, py - 4 .. py + 4) in screen pixels.
bool marker_at(int d, int field) {
  DialogPoint m = dialog_marker_point(d, field);
  // The marker point is relative to the dialog, so the dialog's corner is added. The dialog must
  // exist in this process; one made in the child does not count.
  const Dialog* dlg = dialog_get(d);
  for (int dy = -4; dy <= 4; ++dy)
    if (gfx_get_pixel(dlg->x + m.x + 4, dlg->y + m.y + dy) != 15) return false;
  return true;
}

TEST(DialogFocus, EveryFocusKeyMovesAsTheTableSays) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    int focus;  // 0 the button, 1..3 the fields
  };
  const Key right = key_ext(SC_RIGHT), left = key_ext(SC_LEFT), up = key_ext(SC_UP), down = key_ext(SC_DOWN),
            tab = Key{KEY_TAB, SC_TAB}, back_tab = key_ext(SC_SHIFT_TAB), space = Key{' ', 0x39},
            backspace = Key{KEY_BACKSPACE, SC_BACKSPACE};
  // The focus goes round a ring of four places, 1, 2, 3, 0, and starts on field 1. Three Tabs give
  // 2, 3, 0; two Lefts give 0, 3.
  const Case cases[] = {
      {"start", {}, 1},
      {"right", {right}, 2},
      {"down", {down}, 2},
      {"tab", {tab}, 2},
      {"space", {space}, 2},
      {"left", {left}, 0},
      {"up", {up}, 0},
      {"shift+tab", {back_tab}, 0},
      {"backspace", {backspace}, 0},
      {"past the last field", {tab, tab, tab}, 0},
      {"from the button on", {tab, tab, tab, tab}, 1},
      {"from the button back", {left, left}, 3},
      {"F1 does nothing", {key_ext(SC_F1)}, 1},
      {"Esc does nothing", {Key{KEY_ESC, SC_ESC}}, 1},
  };
  for (const Case& c : cases) {
    Script s;
    for (Key k : c.keys) script_key(&s, k);
    EXPECT_EQ(run_until_script_ends(s), PLATFORM_EXIT_SCRIPT_END) << c.what;
    int d = make_dialog();  // the same places, to know where the markers go
    // Looks at all four places, so a marker left behind on the old place fails as well as a
    // missing new one.
    for (int f = 0; f <= 3; ++f) EXPECT_EQ(marker_at(d, f), f == c.focus) << c.what << " field " << f;
  }
}

TEST(DialogEdit, WidthTwoKeepsTwoOfThreeDigits) {
  Script s;
  // Enter ends the edit and moves the focus on, which is why the next digits land in field 2.
  // There the third digit of 347 is dropped, leaving 34 and not 47.
  script_text(&s, "3\r");
  script_text(&s, "347\r");    // field 2
  script_text(&s, "\r\r\r");  // Enter edits the text field empty; Enter on the button
  int d = run_here(s);
  EXPECT_EQ(dialog_value(d, 1), 3);
  EXPECT_EQ(dialog_value(d, 2), 34);
}

TEST(DialogEdit, ADigitStartsTheNumberALetterStartsItEmpty) {
  Script s;
  script_text(&s, "4\r");     // field 1 starts with the 4
  script_text(&s, "x7\r");    // field 2: x starts an empty edit, then 7
  script_text(&s, "Ab\r\r");  // the text field starts with the letter
  int d = run_here(s);
  EXPECT_EQ(dialog_value(d, 1), 4);
  EXPECT_EQ(dialog_value(d, 2), 7);
  EXPECT_EQ(dialog_text(d, 3), "Ab");
}

TEST(DialogEdit, BackspaceEditsAndDoesNothingOnAnEmptyText) {
  Script s;
  script_text(&s, "3\r4\r");
  // Enter opens an empty edit first. Without it Backspace would move the focus back instead of
  // reaching the text.
  script_key(&s, Key{KEY_ENTER, SC_ENTER});
  script_key(&s, Key{KEY_BACKSPACE, SC_BACKSPACE});
  script_key(&s, Key{KEY_BACKSPACE, SC_BACKSPACE});
  // Backspace takes the z off "qwz" and the e makes "qwe".
  script_text(&s, "qwz");
  script_key(&s, Key{KEY_BACKSPACE, SC_BACKSPACE});
  script_text(&s, "e\r\r");
  int d = run_here(s);
  EXPECT_EQ(dialog_text(d, 3), "qwe");
}

TEST(DialogEdit, ANumberOutOfRangeIsRefusedWithAHintAndTypedAgain) {
  Script s;
  script_text(&s, "8\r");  // 8 is beyond 2..5: hint
  keys_any(&s);            // closes the hint; the edit goes on empty
  // The 5 goes to field 1 because the refused 8 kept the focus there. After the 3 for field 2,
  // three Enters open the text field, close it empty and press the button.
  script_text(&s, "5\r3\r\r\r\r");
  int d = run_here(s);
  EXPECT_EQ(dialog_value(d, 1), 5);
  EXPECT_EQ(dialog_value(d, 2), 3);
}

// The hint panel "Полезный совет" at (10, 25): its label line at (18, 43).
bool hint_names(std::string_view label) { return screen_shows_text(18, 43, "[ " + std::string(label) + " ]", 15); }

TEST(DialogButton, UntouchedFieldsGiveOneHintEachAndTheDialogStaysOpen) {
  // The script grows from step to step and each run replays it from the start, so every stop shows
  // the screen one key further on.
  Script s;
  script_ext(&s, SC_SHIFT_TAB);
  script_text(&s, "\r");
  ASSERT_EQ(run_until_script_ends(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(hint_names(kLabelA));
  EXPECT_TRUE(screen_shows_text(18, 53, cp866("диапазон ввода - от 2 до 5."), 10));
  keys_any(&s);
  ASSERT_EQ(run_until_script_ends(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(hint_names(kLabelB));
  keys_any(&s);  // the text field needs no hint: the dialog is back, focus on the button
  ASSERT_EQ(run_until_script_ends(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_FALSE(hint_names(kLabelA));
  EXPECT_FALSE(hint_names(kLabelB));
  EXPECT_TRUE(marker_at(make_dialog(), 0));
  // Right leads from the button round to field 1; the 2 and the 9 then fill the two fields that
  // gave hints.
  script_ext(&s, SC_RIGHT);
  script_text(&s, "2\r9\r\r\r\r");
  int d = run_here(s);
  EXPECT_EQ(dialog_value(d, 1), 2);
  EXPECT_EQ(dialog_value(d, 2), 9);
}

int make_bare_dialog() {
  panel_pool_reset();
  dialog_pool_reset();
  int d = dialog_create(50, 50, 200, 60, "T");
  dialog_add_text(d, 10, 10, "no fields");
  dialog_set_button(d, 20, 30, "OK");
  return d;
}

TEST(DialogButton, ADialogWithoutFieldsEndsOnTheFirstEnter) {
  Script s;
  script_key(&s, Key{KEY_TAB, SC_TAB});  // the focus stays on the button
  script_text(&s, "\r");
  int d = run_here(s, make_bare_dialog);
  // The window is still drawn after dialog_run(); taking it off the screen is a separate call.
  EXPECT_TRUE(marker_at(d, 0));
}

TEST(DialogRestore, ClosingPutsTheScreenBack) {
  Script s;
  script_text(&s, "3\r4\rab\r\r");
  gfx_use_headless(s, nullptr);
  std::string err;
  ASSERT_TRUE(gfx_start("test", &err));
  // A pattern that changes every 7 columns and 5 rows, so that a patch put back in the wrong
  // place, or not at all, shows up.
  for (int y = 0; y < GFX_H; ++y)
    for (int x = 0; x < GFX_W; ++x) gfx_put_pixel(x, y, (x / 7 + y / 5) % 16);
  GfxImage before;
  gfx_save(0, 0, GFX_W - 1, GFX_H - 1, &before);
  int d = make_dialog();
  dialog_run(d);
  // The screen is put back while the dialog still holds its slot; closing then has to return the
  // dialog's slot and its panels' slots, as the two counts below check.
  dialog_restore_under(d);
  dialog_close(d);
  GfxImage after;
  gfx_save(0, 0, GFX_W - 1, GFX_H - 1, &after);
  // A plain truth check keeps a failure from printing two whole screens of pixels.
  EXPECT_TRUE(before.pixels == after.pixels);
  EXPECT_EQ(dialog_pool_used(), 0);
  EXPECT_EQ(panel_pool_used(), 0);
}

TEST(Pools, NoPoolIsWrittenPastItsSize) {
  panel_pool_reset();
  dialog_pool_reset();
  // Panel numbers run from 1 to 40, which leaves 0 free to mean that no slot was left.
  for (int k = 1; k <= 40; ++k) ASSERT_EQ(panel_create(0, 0, 10, 10, 1, "p", false), k);
  EXPECT_EQ(panel_create(0, 0, 10, 10, 1, "p", false), 0);
  // Numbers outside 1..40 must be ignored: the count below still has to be 40 after these three
  // calls.
  panel_draw(0);
  panel_free(41);
  panel_free(-1);
  EXPECT_EQ(panel_pool_used(), 40);
  panel_free(7);
  // Slot 7 is the one free slot, so its number comes back.
  EXPECT_EQ(panel_create(0, 0, 10, 10, 1, "p", false), 7);
  panel_pool_reset();
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(dialog_create(0, 0, 10, 10, "d"), k);
  EXPECT_EQ(dialog_create(0, 0, 10, 10, "d"), 0);
  // More fields and texts are offered than the dialog has room for; the surplus must be dropped
  // without moving the counts past their limits.
  for (int k = 0; k < 20; ++k) dialog_add_field(1, 0, 0, 2, 0, 9, "f", FIELD_NUMERIC);
  for (int k = 0; k < 9; ++k) dialog_add_text(1, 0, 0, "t");
  EXPECT_EQ(dialog_get(1)->field_count, DIALOG_FIELDS);
  EXPECT_EQ(dialog_get(1)->text_count, DIALOG_TEXTS);
  // Reading a field or a dialog that does not exist gives 0.
  EXPECT_EQ(dialog_value(1, 16), 0);
  EXPECT_EQ(dialog_value(4, 1), 0);
}

TEST(Pools, AFifthTableEndsTheProgramWithTheLimitLines) {
  TempDir dir;
  std::string out;
  int status = run_in_child(
      dir.path.c_str(),
      [] {
        gfx_use_headless(Script{}, nullptr);
        std::string err;
        if (!gfx_start("test", &err)) _exit(1);
        table_pool_reset();
        // The fifth call has to end the program with status 0. Status 3 would mean that it
        // returned, 1 that graphics did not start.
        for (int k = 0; k < 5; ++k) table_create(2, 2, "t", TABLE_NUMBERS);
        _exit(3);
      },
      &out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Попытка создания 5-ой таблицы\nпри tabs=4\n"), std::string::npos) << out;
}

}  // namespace
