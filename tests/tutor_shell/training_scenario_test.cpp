// The training item on a key script through tutor's main sequence: sign-in,
// the results file, the topic choice and its pages, leaving with Esc, and
// the catalogues that must end in the error display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/dosfile.h"
#include "tests/support/results_names.h"
#include "tests/tutor_shell/screen_check.h"
#include "tutor/shell/title_menu.h"

static const std::string_view CHOOSE_HEADING = cp866("Выбирайте тему занятия");
static const std::string_view ERROR_TEXT = cp866(" **** НЕОПОЗНАННАЯ ОШИБКА **** ");
static const std::string_view NO_CATALOGUE = cp866(" **** НЕТ ФАЙЛА Katalog.alb **** ");
static const std::string_view NO_TOPICS = cp866(" **** НЕТ ТЕМ ЗАНЯТИЙ В ФАЙЛЕ Katalog.alb **** ");
static const std::string_view MENU_HEADING = cp866("Выберите нужный режим работы");

// Title key, menu item 1, with the clock at 09:30:15.
static Script to_sign_in() {
  Script s;
  script_clock(&s, 9, 30, 15);
  script_text(&s, "x\r");
  return s;
}

static Script to_topics(const char* surname = "Иванов") {
  Script s = to_sign_in();
  script_text(&s, surname);
  script_text(&s, "\r");
  return s;
}

static int run_tutor(const TempDir& dir, const Script& s, TextDump* d = nullptr) {
  return run_scripted(dir, s, [] { tutor_main(); }, d);
}

static std::vector<std::string> results_files(const TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& n : dir.list())
    if (n.size() > 4 && (n.substr(n.size() - 4) == ".stu" || n.substr(n.size() - 4) == ".STU")) out.push_back(n);
  return out;
}

static std::string file_of(const TempDir& dir, const char* name) {
  std::string bytes;
  EXPECT_TRUE(dir.read_file(name, &bytes)) << name;
  return bytes;
}

// A catalogue of two small pages.
static const std::string TWO_PAGES = dos_text({
    "comment before the first page",
    "[1]",
    "Page one",
    "A1 first topic",
    "A2\tsecond topic",
    "A3 third topic",
    "[2]",
    "Page two",
    "B1 only",
    "B2 also",
});

TEST(SignIn, ScreenAndEmptySurnameNotice) {
  TempDir dir;
  EXPECT_EQ(run_tutor(dir, to_sign_in()), PLATFORM_EXIT_SCRIPT_END);
  for (int r = 10; r <= 17; ++r) EXPECT_TRUE(text_at(r, 1, std::string(79, ' '), 11, 0)) << r;
  EXPECT_TRUE(text_at(2, 21, cp866(" АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА "), 15, 1));  // box stays
  EXPECT_TRUE(text_at(19, 18, cp866("введите вашу фамилию: "), 11, 0));
  EXPECT_EQ(text_cursor_row(), 19);
  EXPECT_EQ(text_cursor_col(), 40);
  EXPECT_TRUE(text_cursor_shown());

  Script s = to_sign_in();
  script_text(&s, "\r");
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(25, 1, cp866(" Вы не указали вашу фамилию "), 15, 4));
  EXPECT_TRUE(text_at(19, 18, cp866("введите вашу фамилию: "), 11, 0));
  EXPECT_EQ(text_cursor_col(), 40);
  EXPECT_TRUE(results_files(dir).empty());
}

TEST(SignIn, TwentyThirdKeyEndsTheSurnameAndEscIsACharacter) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
  Script s = to_sign_in();
  script_text(&s, "\x1b" "bcdefghijklmnopqrstuvwXYZ");  // Esc and 21 letters; "w" ends it
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(1, 20, CHOOSE_HEADING, 14, 1));
  EXPECT_EQ(file_of(dir, "OT093015.stu"), dos_text({cp866("Фамилия: \x1b" "bcdefghijklmnopqrstuv")}));
}

TEST(TopicChoice, FirstPageOnScreen) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  EXPECT_EQ(run_tutor(dir, to_topics()), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(1, 20, CHOOSE_HEADING, 14, 1));
  std::string_view title = cp866("Коммутационные поля и ввод информации");
  EXPECT_TRUE(text_at(3, 40 - int(title.size()) / 2, title, 11, 0));
  EXPECT_TRUE(text_at(5, 1, "POLE", 0, 7));
  EXPECT_TRUE(text_at(5, 5, cp866("     Двухзвенные коммутационные поля и поиск пути"), 11, 0));
  EXPECT_TRUE(text_at(6, 1, cp866("SKAN     Сканирование абонентских линий и процесс ввода"), 11, 0));
  EXPECT_TRUE(text_at(7, 1, std::string(80, ' '), 14, 0));
  EXPECT_TRUE(text_at(25, 7, "\x18\x19", 0, 7));
  EXPECT_TRUE(text_at(24, 49, "   ", 0, 7));
  EXPECT_FALSE(text_cursor_shown());
  // The results file holds the surname line so far.
  EXPECT_EQ(file_of(dir, "OT093015.stu"), dos_text({cp866("Фамилия: Иванов")}));
}

TEST(TopicChoice, MovesPagesAndWrapAround) {
  struct Case {
    const char* name;
    std::vector<uint8_t> scans;
    const char* title;
    int row;  // highlighted row
  } cases[] = {
      {"start", {}, "Page one", 5},
      {"down", {SC_DOWN}, "Page one", 6},
      {"up wraps to the last", {SC_UP}, "Page one", 7},
      {"down wraps to the first", {SC_DOWN, SC_DOWN, SC_DOWN}, "Page one", 5},
      {"end", {SC_END}, "Page one", 7},
      {"end then home", {SC_END, SC_HOME}, "Page one", 5},
      {"page down", {SC_DOWN, SC_PGDN}, "Page two", 5},
      {"page down then up", {SC_PGDN, SC_UP}, "Page two", 6},
      {"last page wraps to the first", {SC_PGDN, SC_PGDN}, "Page one", 5},
      {"ignored keys", {SC_LEFT, SC_F1, SC_INS}, "Page one", 5},
  };
  const char* names[2][3] = {{"A1", "A2", "A3"}, {"B1", "B2", nullptr}};
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
    Script s = to_topics();
    for (uint8_t sc : c.scans) script_ext(&s, sc);
    script_text(&s, "a");  // letters are ignored
    EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END) << c.name;
    std::string_view title(c.title);
    EXPECT_TRUE(text_at(3, 40 - int(title.size()) / 2, title, 11, 0)) << c.name;
    int page = title == "Page one" ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
      if (!names[page][i]) {
        EXPECT_TRUE(text_at(5 + i, 1, std::string(80, ' '), 14, 0)) << c.name;  // nothing left of page one
        continue;
      }
      bool lit = 5 + i == c.row;
      EXPECT_TRUE(text_at(5 + i, 1, names[page][i], lit ? 0 : 11, lit ? 7 : 0)) << c.name;
    }
  }
}

TEST(TopicChoice, LongPageShows21LinesAScreen) {
  TempDir dir;
  std::string cat = dos_text({"[1]", "Long"});
  for (int i = 1; i <= 25; ++i) cat += "L" + std::to_string(i) + (i < 10 ? " " : "") + " topic\r\n";
  cat += dos_text({"[2]", "Short", "S1 one"});
  ASSERT_TRUE(dir.write_file("Katalog.alb", cat));

  Script s = to_topics();
  script_ext(&s, SC_END);
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(5, 1, "L1", 11, 0));
  EXPECT_TRUE(text_at(24, 1, "L20 topic", 11, 0));
  EXPECT_TRUE(text_at(25, 1, "L21", 0, 7));  // End: the last line of this screen
  EXPECT_TRUE(text_at(23, 1, "L19 topic", 11, 0));  // nothing scrolled

  s = to_topics();
  script_ext(&s, SC_PGDN);
  script_ext(&s, SC_DOWN);
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(3, 38, "Long", 11, 0));  // the rest of the same page
  EXPECT_TRUE(text_at(5, 1, "L22", 11, 0));
  EXPECT_TRUE(text_at(6, 1, "L23", 0, 7));
  EXPECT_TRUE(text_at(8, 1, "L25 topic", 11, 0));
  EXPECT_TRUE(text_at(9, 1, std::string(80, ' '), 14, 0));
  EXPECT_TRUE(text_at(25, 7, "\x18\x19", 0, 7));  // help line back on row 25

  s = to_topics();
  script_ext(&s, SC_PGDN);
  script_ext(&s, SC_PGDN);
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(3, 38, "Short", 11, 0));
  EXPECT_TRUE(text_at(5, 1, "S1", 0, 7));
}

TEST(TopicChoice, LongTopicLineStaysOnItsRow) {
  TempDir dir;
  std::string longline = "LONG " + std::string(120, 'd');
  ASSERT_TRUE(dir.write_file("Katalog.alb", dos_text({"[1]", "T", longline, "NEXT topic"})));
  EXPECT_EQ(run_tutor(dir, to_topics()), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(5, 5, longline.substr(4, 75), 11, 0));
  EXPECT_EQ(text_cell(0, 5, 80).ch, ' ');
  EXPECT_TRUE(text_at(6, 1, "NEXT topic", 11, 0));
}

// A page with no topic line: the page after it is passed over as well.
TEST(TopicChoice, EmptyPageSkipsTheNextPage) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("Katalog.alb", dos_text({"[1]", "Empty", "[2]", "Skipped", "X1 x", "[3]", "Third", "C1 c"})));
  EXPECT_EQ(run_tutor(dir, to_topics()), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(3, 38, "Third", 11, 0));
  EXPECT_TRUE(text_at(5, 1, "C1", 0, 7));
}

TEST(TopicChoice, EscDeletesTheResultsFileAndShowsTheMenu) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  Script s = to_topics();
  script_ext(&s, SC_DOWN);
  script_key(&s, key_char(KEY_ESC));
  EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(10, 27, MENU_HEADING, 7, 0));
  EXPECT_TRUE(text_at(12, 29, cp866(" Обучение              "), 0, 7));
  EXPECT_TRUE(results_files(dir).empty());
}

// The results file gone before Esc (the teacher cleared the folder while
// the topics were shown): nothing is left to delete, and the menu comes
// back without an error screen.
TEST(TopicChoice, EscWithTheResultsFileGoneShowsNoError) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  Script s = to_topics();
  script_key(&s, key_char(KEY_ESC));
  static int keys_left;
  keys_left = 0;
  for (const ScriptStep& step : s) keys_left += step.kind == STEP_KEY;
  // The scripted screen marks each key it hands over: the file goes as the
  // Esc is handed over.
  EXPECT_EQ(run_scripted(dir, s, [] {
    dos_record([](const DosCall& c, void*) {
      if (c.kind == DOS_CALL_NOTE && c.path == "key" && --keys_left == 0) unlink("OT093015.stu");
    }, nullptr);
    tutor_main();
  }), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(10, 27, MENU_HEADING, 7, 0));
  EXPECT_TRUE(text_at(12, 29, cp866(" Обучение              "), 0, 7));
  EXPECT_TRUE(results_files(dir).empty());
}

TEST(TopicChoice, ChosenTopicGoesToTheResultsFile) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
  Script s = to_topics("Петров");
  script_ext(&s, SC_DOWN);
  script_text(&s, "\r");
  run_tutor(dir, s);
  std::string head = dos_text({cp866("Фамилия: Петров"), cp866("Тема занятия: A2"), "  "});
  EXPECT_EQ(file_of(dir, "OT093015.stu").substr(0, head.size()), head);
}

// Two sign-ins in the same second: the second takes the next free name.
TEST(TopicChoice, SameSecondKeepsTheFirstFile) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
  ASSERT_TRUE(dir.write_file("OT093015.stu", "first student"));
  EXPECT_EQ(run_tutor(dir, to_topics("Петров")), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(file_of(dir, "OT093015.stu"), "first student");
  EXPECT_EQ(file_of(dir, "OT093016.stu"), dos_text({cp866("Фамилия: Петров")}));
}

// A folder that holds all 86,400 names of the day: the run still gets its
// file, under the longer name.
TEST(TopicChoice, FullFolderStillGivesTheRunAFile) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
  ASSERT_TRUE(fill_every_second_name(dir.path));
  Script s = to_topics("Петров");
  script_text(&s, "\r");
  run_tutor(dir, s);
  std::string head = dos_text({cp866("Фамилия: Петров"), cp866("Тема занятия: A1"), "  "});
  EXPECT_EQ(file_of(dir, "OT093015A.stu").substr(0, head.size()), head);
  EXPECT_EQ(file_of(dir, "OT093015.stu"), "");
}

TEST(TopicChoice, BadCataloguesEndInTheErrorDisplay) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no catalogue at all
    std::string_view notice;
  } cases[] = {
      {"no catalogue", nullptr, NO_CATALOGUE},
      {"no page header", "just text\r\nA1 topic\r\n", NO_TOPICS},
      {"header only", "[1]\r\n", NO_TOPICS},
      {"empty pages only", "[1]\r\nT\r\n[2]\r\nT2\r\n[3]\r\nT3\r\n", NO_TOPICS},
      {"empty file", "", NO_TOPICS},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.contents) {
      ASSERT_TRUE(dir.write_file("Katalog.alb", c.contents));
    }
    EXPECT_EQ(run_tutor(dir, to_topics()), PLATFORM_EXIT_SCRIPT_END) << c.name;
    EXPECT_TRUE(text_at(25, 25, c.notice, 15, 4)) << c.name;
    EXPECT_TRUE(text_at(13, 18, cp866(" для продолжения работы нажмите любую клавишу "), 14, 0)) << c.name;

    Script s = to_topics();
    script_text(&s, "z");
    EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END) << c.name;
    EXPECT_TRUE(text_at(10, 27, MENU_HEADING, 7, 0)) << c.name;
    EXPECT_TRUE(results_files(dir).empty()) << c.name;
  }
}

// A catalogue or a lesson that is no regular file: a FIFO (which would wait
// for a writer in open()) or a link to /dev/zero (which never ends) is a
// failed open like any other, shown by the error display at once.
TEST(TopicChoice, CatalogueOrLessonThatIsNoFileEndsInTheErrorDisplay) {
  struct Case {
    const char* name;
    const char* lesson_to;  // nullptr: the catalogue is the odd one
    bool fifo;
  } cases[] = {
      {"catalogue a FIFO", nullptr, true},
      {"catalogue a link to /dev/zero", nullptr, false},
      {"lesson a FIFO", "A1.alb", true},
      {"lesson a link to /dev/zero", "A1.alb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string odd = dir.file(c.lesson_to ? c.lesson_to : "Katalog.alb");
    if (c.lesson_to) {
      ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
    }
    if (c.fifo) {
      ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
    } else {
      ASSERT_EQ(symlink("/dev/zero", odd.c_str()), 0);
    }
    Script s = to_topics();
    if (c.lesson_to) script_text(&s, "\r");
    EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
    // The notice names the odd file.
    std::string notice = cp866(" **** ").str() + (c.lesson_to ? c.lesson_to : "Katalog.alb") +
                         cp866(" - НЕ ОБЫЧНЫЙ ФАЙЛ **** ").str();
    EXPECT_TRUE(text_at(25, 25, notice, 15, 4));
    script_text(&s, "z");
    EXPECT_EQ(run_tutor(dir, s), PLATFORM_EXIT_SCRIPT_END);
    EXPECT_TRUE(text_at(10, 27, MENU_HEADING, 7, 0));
  }
}

// A results file that cannot be created because the folder is reported
// missing: the notice naming drive C: and a second try with the same name.
TEST(ResultsFallback, NotFoundTriesOnceMore) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
  auto body = [] {
    dos_fault_reset();
    dos_fault_at(1, ENOENT);  // the first create
    tutor_main();
  };
  EXPECT_EQ(run_scripted(dir, to_topics(), body), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(1, 20, CHOOSE_HEADING, 14, 1));
  EXPECT_EQ(file_of(dir, "OT093015.stu"), dos_text({cp866("Фамилия: Иванов")}));

  // The notice itself, left on row 25 when the catalogue is missing too.
  TempDir bare;
  EXPECT_EQ(run_scripted(bare, to_topics(), body), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(25, 12, cp866("ОТВЕТЫ ЗАПИС"), 11, 0));
  EXPECT_TRUE(text_at(25, 64, cp866("АОС)"), 11, 0));
  EXPECT_TRUE(text_at(25, 25, NO_CATALOGUE, 15, 4));

  // Not found twice (the current folder was removed): the error display.
  TempDir twice;
  auto body2 = [] {
    if (mkdir("gone", 0755) != 0 || chdir("gone") != 0 || rmdir("../gone") != 0) _exit(2);
    tutor_main();
  };
  EXPECT_EQ(run_scripted(twice, to_topics(), body2), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(25, 25, cp866(" **** НЕТ ФАЙЛА OT093015.stu **** "), 15, 4));
  EXPECT_TRUE(results_files(twice).empty());
}

// A lesson the student may not read: the notice names it, and the menu
// comes back after the key. The failure is made at each file operation in
// turn until it is the lesson's open that fails.
static int g_lesson_fault_op;

TEST(TopicChoice, UnreadableLessonIsNamed) {
  const std::string_view notice = cp866(" **** НЕТ ДОСТУПА К ФАЙЛУ A1.alb **** ");
  int found = 0;
  for (g_lesson_fault_op = 1; g_lesson_fault_op <= 40 && !found; ++g_lesson_fault_op) {
    TempDir dir;
    ASSERT_TRUE(dir.write_file("Katalog.alb", TWO_PAGES));
    ASSERT_TRUE(dir.write_file("A1.alb", dos_text({"[1]", "Q $", "A #", "\"a\""})));
    Script s = to_topics();
    script_text(&s, "\r");  // the first topic, A1
    auto body = [] {
      dos_fault_reset();
      dos_fault_at(g_lesson_fault_op, EACCES);
      tutor_main();
    };
    EXPECT_EQ(run_scripted(dir, s, body), PLATFORM_EXIT_SCRIPT_END);
    if (!text_at(25, 25, notice, 15, 4)) continue;
    found = g_lesson_fault_op;
    EXPECT_TRUE(text_at(13, 18, cp866(" для продолжения работы нажмите любую клавишу "), 14, 0));
    script_text(&s, "z");
    EXPECT_EQ(run_scripted(dir, s, body), PLATFORM_EXIT_SCRIPT_END);
    EXPECT_TRUE(text_at(10, 27, MENU_HEADING, 7, 0));
  }
  EXPECT_GT(found, 0) << "no operation made the lesson unreadable";
}

// The lesson file is the lesson name plus ".alb" in the current folder: a
// name that reaches into another folder is refused before anything opens it.
TEST(TopicChoice, LessonNameWithAFolderIsRefused) {
  TempDir outer;
  std::string inner = outer.path + "/class";
  ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
  std::string cat = dos_text({"[1]", "T", "../escape topic", "sub/dir topic"});
  for (int down = 0; down < 2; ++down) {
    ASSERT_TRUE(outer.write_file("class/Katalog.alb", cat));
    Script s = to_topics();
    if (down) script_ext(&s, SC_DOWN);
    script_text(&s, "\r");
    std::string dump = outer.path + ".dump";
    int status = run_in_child(inner.c_str(), [&] {
      text_use_script(s, dump.c_str());
      std::string err;
      if (!text_start(&err)) text_exit(1);
      tutor_main();
    });
    EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
    TextDump d;
    ASSERT_TRUE(text_load_dump(dump.c_str(), &d));
    unlink(dump.c_str());
    EXPECT_TRUE(text_at(25, 25, ERROR_TEXT, 15, 4));
    EXPECT_FALSE(outer.exists("escape.alb"));
    EXPECT_FALSE(outer.exists("class/sub"));
    EXPECT_EQ(outer.list(), std::vector<std::string>{"class"});
    std::string bytes;
    EXPECT_FALSE(outer.read_file("class/OT093015.stu", &bytes)) << "results file left behind";
  }
}
