// The real main sequence of scanlab on the headless backend, driven by key
// scripts, with the screen it leaves checked pixel by pixel.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/base/colours.h"
#include "platform/base/cp866.h"
#include "platform/base/script.h"
#include "scanlab/scan_model.h"
#include "tests/scanlab/pc_keys.h"
#include "tests/scanlab/scan_screen.h"
#include "tests/scanlab/scan_script.h"

namespace {

Script cut(const ScanScript& s, const char* mark) {
  auto it = s.marks.find(mark);
  EXPECT_NE(it, s.marks.end()) << mark;
  size_t n = it == s.marks.end() ? 0 : it->second;
  return Script(s.keys.begin(), s.keys.begin() + long(n));
}

#define EXPECT_TEXT(screen, x, y, text, colour)                                   \
  do {                                                                            \
    std::string why_;                                                             \
    EXPECT_TRUE(text_drawn(screen, x, y, text, colour, 1, &why_)) << why_;        \
  } while (0)

void expect_grade(const ScanScreen& s, int errors) {
  if (errors == 0) {
    EXPECT_TEXT(s, 204, 266, cp866("Ваша  оценка : ОТЛИЧНО"), COLOUR_BLUE);
    EXPECT_TEXT(s, 184, 276, cp866("Работа выполнена без ошибок"), COLOUR_BLUE);
  } else if (errors <= 5) {
    EXPECT_TEXT(s, 204, 266, cp866("Ваша  оценка : ХОРОШО"), COLOUR_BLUE);
    EXPECT_EQ(count_colour(s, 184, 276, 470, 283, COLOUR_BLUE), 0);
  } else if (errors <= 10) {
    EXPECT_TEXT(s, 174, 266, cp866("Ваша  оценка : УДОВЛЕТВОРИТЕЛЬНО"), COLOUR_BLUE);
    EXPECT_EQ(count_colour(s, 184, 276, 470, 283, COLOUR_BLUE), 0);
  } else {
    EXPECT_TEXT(s, 204, 266, cp866("Вы плохо подгототвлены"), COLOUR_BLUE);
    EXPECT_TEXT(s, 184, 276, cp866("Освободите место у терминала"), COLOUR_BLUE);
  }
  EXPECT_TEXT(s, 186, 220, cp866("Цикл сканирования закончен,"), COLOUR_BLUE);
  EXPECT_TEXT(s, 580, 213, std::to_string(errors), COLOUR_BLACK);
}

bool summary_shown(const ScanScreen& s) {
  return text_drawn(s, 186, 220, cp866("Цикл сканирования закончен,"), COLOUR_BLUE);
}

// A key that closes any-key boxes.
const Key ANY = Key{' ', 0x39};

}  // namespace

// ---------------------------------------------------------------------------
// Whole runs

TEST(ScanlabRun, WorkedExerciseWithRightAnswers) {
  // Typed by hand, not from the model: the worked exercise's answers.
  Script s;
  script_key(&s, ANY);                 // title
  script_text(&s, "0.5\r2\r3\r");      // starting number, rows, columns
  script_key(&s, ANY);                 // contents display
  script_key(&s, ANY);                 // attention, run 1
  script_text(&s, "110\r001\ry1\r");   // group 1: СПС, СИ, requests, cell
  script_text(&s, "011\r100\ry2\r");   // group 2
  script_key(&s, ANY);                 // end of run
  script_key(&s, ANY);                 // attention, run 2
  script_text(&s, "y110\r001\r001\ry3\r111\r");  // entry 1
  script_text(&s, "y011\r000\r000\rn");          // entry 2
  script_key(&s, ANY);                 // end of run
  script_key(&s, ANY);                 // summary
  ScanScreen r = run_scanlab(s);
  ASSERT_EQ(r.status, 0);
  ASSERT_TRUE(r.have_dump);
  expect_grade(r, 0);
  // БЗО holds 3, written into the strip's first place (window 5, column 1).
  EXPECT_TEXT(r, 56, 339, "3", COLOUR_BLACK);
  EXPECT_EQ(count_colour(r, 72, 339, 620, 346, COLOUR_BLACK), 0);
  // МСКТ new row 1 is 111 at its grid places; row 2 was never drawn.
  for (int x : {191, 239, 287}) EXPECT_TEXT(r, x, 41, "1", COLOUR_BLACK);
  EXPECT_EQ(count_colour(r, 170, 100, 310, 165, COLOUR_BLACK), 0);
  // БПЗ: entry 1 = 001 of group 1, entry 2 = 100 of group 2.
  const char* words[2] = {"001", "100"};
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 3; ++j) EXPECT_TEXT(r, 60 + 12 * j, 190 + 10 * k, std::string(1, words[k][j]), COLOUR_BLACK);
    EXPECT_TEXT(r, 14, 190 + 10 * k, std::to_string(k + 1), COLOUR_BLACK);
  }
}

TEST(ScanlabRun, ModelScriptMatchesTheHandTypedOne) {
  // The generated script of the worked exercise types exactly what a
  // student would: the other runs below rely on it.
  ScanScript g = scan_script("0.5", 2, 3);
  Script s;
  script_key(&s, ANY);
  script_text(&s, "0.5\r2\r3\r");
  script_key(&s, ANY);
  script_key(&s, ANY);
  script_text(&s, "110\r001\ry1\r011\r100\ry2\r");
  script_key(&s, ANY);
  script_key(&s, ANY);
  script_text(&s, "y110\r001\r001\ry3\r111\ry011\r000\r000\rn");
  script_key(&s, ANY);
  script_key(&s, ANY);
  ASSERT_EQ(g.keys.size(), s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(g.keys[i].key.scan, s[i].key.scan) << i;
    EXPECT_EQ(g.keys[i].key.ch, s[i].key.ch) << i;
  }
}

TEST(ScanlabRun, GradesByErrorCount) {
  struct Case { const char* start; int R, L; ScanErrors e; } cases[] = {
      {"0.5", 2, 3, [] { ScanErrors e; e.sps = 3; return e; }()},
      {"0.5", 2, 3, [] { ScanErrors e; e.sps = 1; e.si = 1; e.bpz_yes_no = 1; e.cell = 1; e.ak = 1; return e; }()},
      {"0.5", 2, 3, [] { ScanErrors e; e.bpz_again = 2; e.sps2 = 1; e.si2 = 1; e.ssi = 1; e.bzo = 1; return e; }()},
      {"0.5", 2, 3, [] { ScanErrors e; e.row = 4; e.ak = 3; e.sps = 3; return e; }()},
      {"0.5", 2, 3, [] { ScanErrors e; e.si = 11; return e; }()},
  };
  for (const Case& c : cases) {
    ScanScript s = scan_script(c.start, c.R, c.L, c.e);
    ASSERT_EQ(s.unplaced_errors, 0);
    SCOPED_TRACE("errors " + std::to_string(c.e.total()));
    ScanScreen r = run_scanlab(s.keys);
    ASSERT_EQ(r.status, 0);
    expect_grade(r, c.e.total());
  }
}

TEST(ScanlabRun, LargerExercisesEndWithTheirGrade) {
  struct Case { const char* start; int R, L; } cases[] = {{"0.123456", 5, 7}, {"1", 10, 10}, {"0.9", 10, 2}};
  for (const Case& c : cases) {
    ScanScript s = scan_script(c.start, c.R, c.L);
    SCOPED_TRACE(c.start);
    ScanScreen r = run_scanlab(s.keys);
    ASSERT_EQ(r.status, 0);
    expect_grade(r, 0);
  }
}

TEST(ScanlabRun, StartingNumberKeepsTheWholePromptedForm) {
  // "0.000001" is the prompt's 0.ДДДДДД form, eight characters: it is taken
  // whole (cut to seven it would read 0 and be refused). A ninth character
  // is echoed but not kept.
  const int R = 10, L = 10;
  ScanExercise ex;
  start_exercise(&ex, 0.000001, R, L);
  for (const char* typed : {"0.000001", "0.0000019"}) {
    SCOPED_TRACE(typed);
    ScanScreen r = run_scanlab(cut(scan_script(typed, R, L), "attention1"));
    ASSERT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
    EXPECT_TEXT(r, 204, 220, cp866("*** В Н И М А Н И Е ***"), COLOUR_BLUE);
    for (int i = 0; i < R; ++i)
      for (int j = 0; j < L; ++j) {
        std::string d = lineword_bit(ex.mskt_old[i], j) ? "1" : "0";
        EXPECT_TEXT(r, 17 + 14 * j, i == 0 ? 9 : 15 * i + 3, d, COLOUR_BLACK);
      }
  }
}

TEST(ScanlabRun, RefusedInputsAreAskedAgainWithoutAnError) {
  Script t;
  script_key(&t, ANY);
  // Only .5 is taken: "nan" and "inf" are not numbers between 0 and 1.
  script_text(&t, "0\r1.5\rabc\r-0.5\r0,5\rnan\rinf\r1e1\r.5\r");
  script_text(&t, "1\r11\r\r2\r");    // rows: 1, 11 and nothing are refused
  script_text(&t, "0\r3\r");            // columns: 0 is refused
  script_key(&t, ANY);
  script_key(&t, ANY);
  script_text(&t, "11\r");              // a short word is asked again
  script_key(&t, Key{'!', SC_1});       // Shift+1 types "!": refused as well
  script_text(&t, "10\r110\r");
  script_text(&t, "001\ry0\r1\r");      // cell 0 is asked again
  script_text(&t, "011\r100\ryz\r2\r");  // "z" reads 0: asked again
  script_key(&t, ANY);
  script_key(&t, ANY);
  script_text(&t, "y110\r001\r001\ry3\r111\ry011\r000\r000\rn");
  script_key(&t, ANY);
  script_key(&t, ANY);
  ScanScreen r = run_scanlab(t);
  ASSERT_EQ(r.status, 0);
  expect_grade(r, 0);
}

// A refused bit word says why on the Dialogue's bottom row (row 10, y =
// 458), black on the window's cyan, until the next key, which the field
// still takes.
TEST(ScanlabRun, RefusedBitWordSaysWhyUntilTheNextKey) {
  struct Case {
    int R, L;
    const char* refused;
    const char* note;
  } cases[] = {
      {2, 3, "11\r", "нужно 3 цифры 0 или 1"},
      {2, 5, "\r", "нужно 5 цифр 0 или 1"},
  };
  for (const Case& c : cases) {
    ScanScript s = scan_script("0.5", c.R, c.L);
    Script t = cut(s, "sps");
    script_text(&t, c.refused);
    ScanScreen a = run_scanlab(t);
    ASSERT_TRUE(a.have_dump) << c.note;
    const std::string note = utf8_to_cp866(c.note);
    EXPECT_TEXT(a, 27, 458, note, COLOUR_BLACK);
    int right = 27 + 8 * int(note.size()) - 1;
    EXPECT_EQ(count_colour(a, 27, 458, right, 466, COLOUR_CYAN) + count_colour(a, 27, 458, right, 466, COLOUR_BLACK),
              (right - 26) * 9);
    EXPECT_EQ(count_colour(a, 360, 404, 479, 411, COLOUR_LIGHT_GREY), 15 * 64) << "the field starts blank again";

    script_text(&t, "1");
    ScanScreen b = run_scanlab(t);
    ASSERT_TRUE(b.have_dump) << c.note;
    EXPECT_EQ(count_colour(b, 6, 456, 512, 471, COLOUR_CYAN), 507 * 16) << c.note;
    EXPECT_TEXT(b, 380, 404, "1", COLOUR_BLACK);
  }
  // An accepted word leaves the row empty.
  ScanScript s = scan_script("0.5", 2, 3);
  ScanScreen done = run_scanlab(cut(s, "si"));
  EXPECT_EQ(count_colour(done, 6, 456, 512, 471, COLOUR_CYAN), 507 * 16);
}

TEST(ScanlabRun, FirstRunWithoutRequests) {
  // A starting number whose first run finds no change in a 2 x 2 field.
  std::string start;
  for (int n = 1; n <= 99999 && start.empty(); n += 97) {
    std::string t = scan_number_text(n / 1e5);
    ScanExercise ex;
    start_exercise(&ex, std::stod(t), 2, 2);
    bool any = false;
    for (int i = 0; i < 2; ++i) any |= first_run_group(&ex, i).request;
    if (!any) start = t;
  }
  ASSERT_FALSE(start.empty());
  ScanScript s = scan_script(start.c_str(), 2, 2);
  ASSERT_EQ(s.bpz_entries, 0);
  // Waiting in the second attention box: run number 2.
  ScanScreen a = run_scanlab(cut(s, "attention2"));
  EXPECT_EQ(a.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TEXT(a, 208, 240, cp866("Произошел   запуск   ПСК"), COLOUR_BLUE);
  EXPECT_TEXT(a, 355, 240, "2", COLOUR_BLUE);
  // Then straight to the second end-of-run box, no question between.
  ScanScreen e = run_scanlab(cut(s, "end_of_run2"));
  EXPECT_TEXT(e, 218, 220, cp866("КОНЕЦ  РАБОТЫ  ПСК"), COLOUR_BLUE);
  ScanScreen r = run_scanlab(s.keys);
  ASSERT_EQ(r.status, 0);
  expect_grade(r, 0);
}

// ---------------------------------------------------------------------------
// The exit key

TEST(ScanlabExit, ExitKeyInEveryFieldKind) {
  ScanScript s = scan_script("0.5", 2, 3);
  struct Case { const char* mark; Key key; } cases[] = {
      {"start", pc_key('x')},  // number field, wide
      {"rows", PC_ALT_X},      // number field, narrow
      {"sps", pc_key('X')},    // bit-word field
      {"cell", PC_ALT_X},      // number field in the dialogue
      {"ak", pc_key('x')},     // list field
      {"row", Key{0xE7, SC_X}},  // bit-word field, Cyrillic layout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    Script keys = cut(s, c.mark);
    script_text(&keys, "1");  // something typed first does not matter
    script_key(&keys, c.key);
    script_key(&keys, ANY);  // never read
    ScanScreen r = run_scanlab(keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(summary_shown(r));
  }
}

TEST(ScanlabExit, YesNoIgnoresItAndTheErrorBoxClosesOnIt) {
  ScanScript s = scan_script("0.5", 2, 3);
  size_t yn = s.marks.at("bpz_yes_no");
  Script keys(s.keys.begin(), s.keys.begin() + long(yn));
  script_key(&keys, pc_key('x'));      // ignored by the yes/no box
  script_key(&keys, PC_ENTER);         // so is Enter
  keys.insert(keys.end(), s.keys.begin() + long(yn), s.keys.end());
  // A wrong СИ 2 closed with X: one error, and the run goes on.
  ScanScript t = scan_script("0.5", 2, 3, [] { ScanErrors e; e.si2 = 1; return e; }());
  // The wrong word is 4 keys (three digits and Enter); the error box's key follows.
  t.keys[t.marks.at("si2") + 4].key = pc_key('x');
  ScanScreen a = run_scanlab(keys);
  EXPECT_EQ(a.status, 0);
  expect_grade(a, 0);
  ScanScreen b = run_scanlab(t.keys);
  EXPECT_EQ(b.status, 0);
  expect_grade(b, 1);
}

// ---------------------------------------------------------------------------
// Screen layout

TEST(ScanlabScreen, FixedWindowsTitlesAndHint) {
  ScanScreen r = run_scanlab(cut(scan_script("0.5", 2, 3), "start"));
  ASSERT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  ASSERT_TRUE(r.have_dump);
  struct Win { int x1, y1, x2, y2, band; } wins[] = {
      {0, 357, 520, 479, COLOUR_LIGHT_GREEN}, {4, 0, 160, 171, COLOUR_LIGHT_GREEN}, {162, 0, 318, 171, COLOUR_LIGHT_GREEN},
      {320, 0, 476, 171, COLOUR_LIGHT_GREEN}, {478, 0, 634, 171, COLOUR_LIGHT_GREEN}, {37, 328, 639, 355, COLOUR_GREEN},
      {4, 175, 180, 325, COLOUR_LIGHT_GREEN},
  };
  for (const Win& w : wins) {
    SCOPED_TRACE(std::to_string(w.x1) + "," + std::to_string(w.y1));
    int my = w.y1 == 175 ? 190 : (w.y1 + w.y2) / 2 + 1;  // clear of the pop-up
    EXPECT_EQ(r.at(w.x1, my), COLOUR_LIGHT_RED);      // outer outline
    EXPECT_EQ(r.at(w.x1 + 2, my), w.band);  // band
    EXPECT_EQ(r.at(w.x1 + 5, my), COLOUR_LIGHT_RED);  // inner outline
    EXPECT_EQ(r.at(w.x1 + 6, my), COLOUR_CYAN);  // area
    EXPECT_EQ(r.at(w.x2, my), COLOUR_LIGHT_RED);
    EXPECT_EQ(r.at(w.x2 - 6, my), COLOUR_CYAN);
    EXPECT_EQ(r.at(w.x1 + 1, w.y2 - 1), COLOUR_LIGHT_RED);  // corner line
  }
  EXPECT_TEXT(r, 20, 357, cp866(" Dialogue "), COLOUR_BLACK);
  EXPECT_EQ(count_colour(r, 20, 357, 27, 364, COLOUR_LIGHT_GREEN), 64);  // the blank's cell stays light green
  EXPECT_TEXT(r, 42, 0, cp866(" MSKT Old "), COLOUR_BLACK);
  EXPECT_TEXT(r, 200, 0, cp866(" MSKT New "), COLOUR_BLACK);
  EXPECT_TEXT(r, 366, 0, cp866(" COC 1 "), COLOUR_BLACK);
  EXPECT_TEXT(r, 524, 0, cp866(" COC 2 "), COLOUR_BLACK);
  EXPECT_TEXT(r, 68, 175, cp866("БПЗ"), COLOUR_BLACK);
  EXPECT_EQ(count_colour(r, 60, 175, 67, 182, COLOUR_LIGHT_GREEN), 64);
  // БЗО label tab.
  EXPECT_TEXT(r, 10, 339, cp866("БЗО "), COLOUR_BLACK);
  EXPECT_EQ(r.at(2, 330), COLOUR_LIGHT_GREEN);
  for (int x = 0; x <= 37; ++x) {
    EXPECT_EQ(r.at(x, 328), COLOUR_LIGHT_RED) << x;
    EXPECT_EQ(r.at(x, 355), COLOUR_LIGHT_RED) << x;
  }
  EXPECT_EQ(r.at(0, 340), COLOUR_LIGHT_RED);
  // БПЗ footer and the two lines of the group-number column.
  EXPECT_TEXT(r, 14, 318, cp866("^ - Номер  линейки"), COLOUR_BLACK);
  for (int y = 180; y <= 317; ++y) {
    EXPECT_EQ(r.at(30, y), COLOUR_BLACK) << y;
    EXPECT_EQ(r.at(31, y), COLOUR_BLACK) << y;
  }
  EXPECT_TRUE(text_drawn(r, 400, 310, cp866("Alt+X - Выход"), COLOUR_LIGHT_GREY, 2));
  // The starting-number pop-up.
  EXPECT_EQ(r.at(121, 250), COLOUR_BLACK);
  EXPECT_EQ(r.at(122, 250), COLOUR_BLACK);
  EXPECT_EQ(r.at(123, 250), COLOUR_WHITE);
  EXPECT_TEXT(r, 158, 210, cp866("Введите произвольное  число  в виде :"), COLOUR_BLUE);
  EXPECT_TEXT(r, 182, 224, cp866("0.ДДДДДД (Д-десятичная цифра)"), COLOUR_BLUE);
  EXPECT_EQ(r.at(210, 265), COLOUR_GREEN);
  EXPECT_EQ(r.at(211, 265), COLOUR_GREEN);
  EXPECT_EQ(count_colour(r, 240, 262, 343, 269, COLOUR_LIGHT_GREY), 13 * 64);  // the empty field's strip
}

TEST(ScanlabScreen, GridInfoPanelAndContents) {
  ScanScreen r = run_scanlab(cut(scan_script("0.5", 2, 3), "contents"));
  ASSERT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  const int bases[4] = {10, 167, 325, 484};
  for (int base : bases) {
    SCOPED_TRACE(base);
    for (int x = base; x <= base + 145; ++x) EXPECT_EQ(r.at(x, 78), COLOUR_RED) << x;
    EXPECT_NE(r.at(base + 20, 156), COLOUR_RED);  // one row line only for R = 2
    for (int k = 1; k <= 2; ++k)
      for (int y = 6; y <= 164; y += 79) EXPECT_EQ(r.at(base + 48 * k, y), COLOUR_RED) << k;
    EXPECT_NE(r.at(base + 144, 100), COLOUR_RED);  // no line for k = L
  }
  // МСКТ old rows 110 and 011 in its window at (34|82|130, 41|113)...
  const char* rows[2] = {"110", "011"};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      std::string d(1, rows[i][j]);
      EXPECT_TEXT(r, 34 + 48 * j, i == 0 ? 41 : 113, d, COLOUR_BLACK);
      EXPECT_TEXT(r, 400 + 10 * j, 370 + 10 * i, d, COLOUR_BLACK);  // ...and in the dialogue
    }
  EXPECT_TEXT(r, 51, 368, cp866("С О Д Е Р Ж И М О Е"), COLOUR_BLACK);
  EXPECT_TEXT(r, 51, 395, cp866("С т р о к   М С К Т  old:"), COLOUR_BLACK);
  EXPECT_TEXT(r, 75, 422, cp866("< Press any Key >"), COLOUR_BLACK);
  // Info panel.
  EXPECT_EQ(r.at(420, 200), COLOUR_WHITE);
  for (int d = 1; d <= 3; ++d) EXPECT_EQ(r.at(420 + d, 240), COLOUR_BLACK);
  EXPECT_EQ(r.at(424, 240), COLOUR_WHITE);
  EXPECT_TEXT(r, 440, 213, cp866("Число ошибок   :"), COLOUR_BLACK);
  EXPECT_TEXT(r, 440, 233, cp866("Число строк    :"), COLOUR_BLACK);
  EXPECT_TEXT(r, 440, 253, cp866("Число столбцов :"), COLOUR_BLACK);
  EXPECT_TEXT(r, 580, 213, "0", COLOUR_BLACK);
  EXPECT_TEXT(r, 580, 233, "2", COLOUR_BLACK);
  EXPECT_TEXT(r, 580, 253, "3", COLOUR_BLACK);
}

TEST(ScanlabScreen, GridForTenByTen) {
  ScanScreen r = run_scanlab(cut(scan_script("0.5", 10, 10), "contents"));
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(r.at(100, 15 * k), COLOUR_RED) << k;
    EXPECT_EQ(r.at(10 + 14 * k, 100), COLOUR_RED) << k;
  }
  EXPECT_NE(r.at(100, 150), COLOUR_RED);
  // Row 0 text at y = 9, row 1 at y = 18; column 0 at x = 17.
  ScanExercise ex;
  start_exercise(&ex, 0.5, 10, 10);
  EXPECT_TEXT(r, 17, 9, lineword_bit(ex.mskt_old[0], 0) ? "1" : "0", COLOUR_BLACK);
  EXPECT_TEXT(r, 17 + 14 * 9, 18 + 15 * 8, lineword_bit(ex.mskt_old[9], 9) ? "1" : "0", COLOUR_BLACK);
}

TEST(ScanlabScreen, DialogueRowsAndBpzMarker) {
  ScanScript s = scan_script("0.5", 2, 3);
  ScanScreen a = run_scanlab(cut(s, "sps"));  // first run, group 1, СПС asked
  EXPECT_TEXT(a, 27, 386, cp866("Результат  опроса"), COLOUR_BLACK);
  EXPECT_TEXT(a, 195, 386, cp866(" линейки :    CОС1 ="), COLOUR_BLACK);
  EXPECT_TEXT(a, 180, 387, "1", COLOUR_BLACK);
  for (int j = 0; j < 3; ++j) EXPECT_TEXT(a, 380 + 8 * j, 387, std::string(1, "001"[j]), COLOUR_BLACK);
  EXPECT_TEXT(a, 27, 404, cp866("Введите  информацию для сравнения : СПС = "), COLOUR_BLACK);
  EXPECT_TEXT(a, 491, 404, cp866("<="), COLOUR_BLACK);
  EXPECT_EQ(count_colour(a, 360, 404, 479, 411, COLOUR_LIGHT_GREY), 15 * 64);
  // СОС1 in the COC 1 window, row 0 (y = 41), columns at 349, 397, 445.
  for (int j = 0; j < 3; ++j) EXPECT_TEXT(a, 349 + 48 * j, 41, std::string(1, "001"[j]), COLOUR_BLACK);

  ScanScreen b = run_scanlab(cut(s, "sps2"));  // second run, entry 1, СПС 2 asked
  EXPECT_TEXT(b, 150, 190, cp866("<="), COLOUR_BLACK);
  EXPECT_TEXT(b, 27, 368, cp866("Чтение заявки из  БПЗ : Номер линейки = "), COLOUR_BLACK);
  EXPECT_TEXT(b, 340, 368, "1", COLOUR_BLACK);
  for (int j = 0; j < 3; ++j) EXPECT_TEXT(b, 380 + 8 * j, 367, std::string(1, "011"[j]), COLOUR_BLACK);
  // The Dialogue window was cleared inside; its frame is whole.
  for (int y = 362; y <= 474; ++y) EXPECT_EQ(b.at(5, y), COLOUR_LIGHT_RED) << y;
  EXPECT_EQ(count_colour(b, 6, 430, 512, 471, COLOUR_CYAN), 507 * 42);
  ScanScreen c = run_scanlab(cut(s, "sps2#2"));
  EXPECT_TEXT(c, 150, 200, cp866("<="), COLOUR_BLACK);  // the marker moved on...
  EXPECT_EQ(count_colour(c, 150, 190, 165, 197, COLOUR_LIGHT_GREY), 2 * 64);  // ...covering the old one
}

TEST(ScanlabScreen, QuestionTextsAtTheirPlaces) {
  // Each row: the step the run waits in, and a text that must be on screen
  // then. Dialogue rows 2, 4, 6, 8 lie at y = 386, 404, 422, 440.
  struct Case { const char* mark; int x, y; std::string text; int colour; } cases[] = {
      {"rows", 158, 210, cp866("Введите размер матрицы  сканирования:").str(), COLOUR_BLUE},
      {"rows", 220, 252, cp866("Число  строк    :").str(), COLOUR_BLACK},
      {"cols", 220, 268, cp866("Число  cтолбцов :").str(), COLOUR_BLACK},
      {"si", 27, 422, cp866("Введите  слово  изменения :          СИ = ").str(), COLOUR_BLACK},
      {"si", 491, 422, "<=", COLOUR_BLACK},
      {"cell", 27, 440, cp866("Введите номер первой свободной ячейки  БПЗ :").str(), COLOUR_BLACK},
      {"cell", 491, 440, "<=", COLOUR_BLACK},
      {"end_of_run1", 218, 220, cp866("КОНЕЦ  РАБОТЫ  ПСК").str(), COLOUR_BLUE},
      {"end_of_run1", 168, 240, cp866("ПЕРЕДАЧА  УПРАВЛЕНИЯ  ДИСПЕЧЕРУ").str(), COLOUR_BLUE},
      {"sps2", 27, 386, cp866("Введите информацию для сравнения : СПС 2= ").str(), COLOUR_BLACK},
      {"si2", 27, 404, cp866("Введите  слово  изменения :        CИ 2 = ").str(), COLOUR_BLACK},
      {"si2", 491, 404, "<=", COLOUR_BLACK},
      {"ssi", 27, 422, cp866("Введите слово стабильности изменений:CCИ=").str(), COLOUR_BLACK},
      {"bzo", 188, 220, cp866("Заявки  в  БЗО  (есть/нет)").str(), COLOUR_BLUE},
      {"row", 27, 440, cp866("Внесите изменения в").str(), COLOUR_BLACK},
      {"row", 187, 440, "1", COLOUR_BLACK},
      {"row", 195, 440, cp866(" -ую  строку  МСКТ = ").str(), COLOUR_BLACK},
      {"row", 491, 440, "<=", COLOUR_BLACK},
      {"summary", 136, 233, cp866("Сформирован буфер запроcов на подключение").str(), COLOUR_BLUE},
      {"summary", 260, 243, cp866("К  Н  П").str(), COLOUR_BLUE},
      {"summary", 224, 256, cp866("(см. окно  БЗО)").str(), COLOUR_BLUE},
  };
  ScanScript s = scan_script("0.5", 2, 3);
  std::map<std::string, ScanScreen> at;
  for (const Case& c : cases) {
    if (!at.count(c.mark)) at[c.mark] = run_scanlab(cut(s, c.mark));
    SCOPED_TRACE(std::string(c.mark) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_TEXT(at[c.mark], c.x, c.y, c.text, c.colour);
  }
  // The marker of the question before is gone when the next is asked.
  EXPECT_EQ(count_colour(at["si"], 491, 404, 506, 411, COLOUR_BLACK), 0);
  EXPECT_EQ(count_colour(at["ssi"], 491, 404, 506, 411, COLOUR_BLACK), 0);
  EXPECT_TRUE(text_drawn(at["end_of_run1"], 278, 260, "OK", COLOUR_BLACK, 2));
}

TEST(ScanlabScreen, BpzMarkerLeavesTenDigitWordsWhole) {
  // Ten digits run from x = 39 to 155: the marker moves on to x = 159.
  ScanScript s = scan_script("0.5", 10, 10);
  ASSERT_GE(s.bpz_entries, 2);
  ScanExercise ex;
  start_exercise(&ex, 0.5, 10, 10);
  for (int i = 0; i < 10; ++i) {
    FirstRunResult f = first_run_group(&ex, i);
    if (f.request) append_request(&ex, i, f.si);
  }
  ScanScreen r = run_scanlab(cut(s, "sps2#2"));
  ASSERT_EQ(r.status, PLATFORM_EXIT_SCRIPT_END);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 10; ++j) {
      SCOPED_TRACE("entry " + std::to_string(k) + " digit " + std::to_string(j));
      EXPECT_TEXT(r, 39 + 12 * j, 190 + 10 * k, lineword_bit(ex.bpz[k].word, j) ? "1" : "0", COLOUR_BLACK);
    }
  EXPECT_TEXT(r, 159, 200, cp866("<="), COLOUR_BLACK);
  EXPECT_EQ(count_colour(r, 159, 190, 174, 197, COLOUR_LIGHT_GREY), 2 * 64);
}

// ---------------------------------------------------------------------------
// Pop-ups

TEST(ScanlabPopUps, ClosingPutsTheScreenBack) {
  ScanScript s = scan_script("0.5", 2, 3);
  ScanScreen before = run_scanlab(cut(s, "contents"));
  ScanScreen box = run_scanlab(cut(s, "attention1"));
  ScanScreen after = run_scanlab(cut(s, "sps"));
  // The attention box is up...
  EXPECT_TEXT(box, 204, 220, cp866("*** В Н И М А Н И Е ***"), COLOUR_BLUE);
  EXPECT_TEXT(box, 355, 240, "1", COLOUR_BLUE);
  EXPECT_EQ(count_colour(box, 165, 265, 436, 272, COLOUR_GREEN), 272 * 8);
  EXPECT_EQ(box.at(164, 268), COLOUR_WHITE);
  EXPECT_EQ(box.at(437, 268), COLOUR_WHITE);
  EXPECT_EQ(box.at(160, 260), COLOUR_BLUE);
  EXPECT_TEXT(box, 240, 286, cp866("Press any Key"), COLOUR_BLACK);
  // ...and what it covered comes back exactly.
  EXPECT_GT(count_different(before, box, 120, 200, 480, 300), 1000);
  EXPECT_EQ(count_different(before, after, 120, 200, 480, 300), 0);

  // An error box over the same screen, then the question again.
  ScanScript e = scan_script("0.5", 2, 3, [] { ScanErrors x; x.sps = 1; return x; }());
  Script shown(e.keys.begin(), e.keys.begin() + long(e.marks.at("sps") + 4));
  ScanScreen err = run_scanlab(shown);
  EXPECT_TEXT(err, 168, 220, cp866("ВЫ  ДОПУСТИЛИ  ОШИБКУ, ПОДУМАЙТЕ !"), COLOUR_BLUE);
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(err.at(120 + d, 250), COLOUR_RED) << d;
  EXPECT_TRUE(text_drawn(err, 278, 260, "OK", COLOUR_BLACK, 2));
  shown.push_back(e.keys[e.marks.at("sps") + 4]);
  ScanScreen again = run_scanlab(shown);
  // Everything as before the wrong answer but the error count.
  EXPECT_EQ(count_different(after, again, 0, 0, 639, 479),
            count_different(after, again, 580, 213, 595, 220));
  EXPECT_TEXT(again, 580, 213, "1", COLOUR_BLACK);
  EXPECT_GT(count_different(after, again, 580, 213, 595, 220), 0);
}

TEST(ScanlabPopUps, YesNoAndListBoxesPutTheScreenBack) {
  ScanScript s = scan_script("0.5", 2, 3);
  // The yes/no box of group 1 and the screen right after it was answered.
  ScanScreen yn = run_scanlab(cut(s, "bpz_yes_no"));
  EXPECT_TEXT(yn, 188, 220, cp866("Заявки  в  БПЗ  (есть/нет)"), COLOUR_BLUE);
  EXPECT_TEXT(yn, 218, 244, cp866("(Да - Y/ Нет - N)"), COLOUR_BLUE);
  ScanScreen cell = run_scanlab(cut(s, "cell"));
  ScanScreen before = run_scanlab(Script(s.keys.begin(), s.keys.begin() + long(s.marks.at("bpz_yes_no") - 4)));
  EXPECT_EQ(count_different(before, cell, 120, 200, 480, 300), 0);
  // The АК list pop-up.
  ScanScreen ak = run_scanlab(cut(s, "ak"));
  EXPECT_TEXT(ak, 180, 220, cp866("Для записи в Б З О через запятую"), COLOUR_BLUE);
  EXPECT_TEXT(ak, 138, 235, cp866(" в порядке возрастания введите номера АК"), COLOUR_BLUE);
  EXPECT_TEXT(ak, 178, 246, "1", COLOUR_BLUE);
  EXPECT_TEXT(ak, 198, 246, cp866("линейки,в которых обнаружены"), COLOUR_BLUE);
  EXPECT_TEXT(ak, 208, 260, cp866("действительные вызовы :"), COLOUR_BLUE);
  EXPECT_EQ(count_colour(ak, 140, 280, 459, 287, COLOUR_LIGHT_GREY), 40 * 64);
  ScanScreen row = run_scanlab(cut(s, "row"));
  EXPECT_EQ(count_different(before, row, 120, 200, 480, 300), 0);
}

// ---------------------------------------------------------------------------
// Console

static std::string utf8_title() {
  static const char* lines[15] = {
      "   ╒══════════════════════════════════════════════════╕",
      "   │   Л а б о р а т о р н а я   р а б о т а  N%  1   │",
      "   │                   по   курсу                     │",
      "   │           Ц И Ф Р О В Ы Е   С И С Т Е М          │",
      "   │                    Часть  2.                     │",
      "   │                                                  │",
      "   │                    < ТЕМА >                      │",
      "   │                                                  │",
      "   │              Программная  организация            │",
      "   │                  процесса  ввода                 │",
      "   ╘══════════════════════════════════════════════════╛",
      "                                                       ",
      "   ╒══════════════════════════════════════════════════╕",
      "   │            Нажмите  любую  клавишу               │",
      "   ╘══════════════════════════════════════════════════╛",
  };
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\n";
  return out;
}

TEST(ScanlabConsole, TitleLines) {
  ScanScreen r = run_scanlab(cut(scan_script("0.5", 2, 3), "start"));
  EXPECT_EQ(r.output, utf8_title());
}

TEST(ScanlabConsole, GraphicsFailure) {
  Script keys;
  script_key(&keys, ANY);  // title
  script_key(&keys, ANY);  // "Press any key to halt."
  const std::string said = utf8_title() + "\nGraphics error: no display here\nError code =-2\nPress any key to halt.\n";
  ScanScreen r = run_scanlab(keys, "no display here");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, said);
  // The program waits for that key before it ends: without it, the run
  // stops in the wait.
  keys.pop_back();
  ScanScreen waiting = run_scanlab(keys, "no display here");
  EXPECT_EQ(waiting.status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(waiting.output, said);
}
