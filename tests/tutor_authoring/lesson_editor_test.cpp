// The lesson editor on the scripted screen: create mode, edit mode, and the
// rebuild that must never tear a lesson.
#include "tests/support/fault_sweep.h"
#include "tests/tutor_authoring/authoring_fixture.h"
#include "tutor/authoring/teacher_tools.h"
#include "tutor/files/lesson_file.h"

namespace {

// Keys for the texts and keys of one block: a key before each text, the
// text typed and saved with Esc and "Д", then the key string and the
// self-assessment answer.
void block_texts(Script* s, std::string_view question, std::string_view answer, std::string_view key_string,
                 bool self_assessment) {
  script_text(s, " ");
  script_text(s, question);
  script_text(s, "\x1bД");
  script_text(s, " ");
  script_text(s, answer);
  script_text(s, "\x1bД");
  script_text(s, key_string);
  script_text(s, "\r");
  script_text(s, self_assessment ? "д" : "н");
}

class LessonEditor : public TutorFolder {
 protected:
  int edit(const Script& s) { return run(s, [] { lesson_editor(); }); }
  const std::string three_questions = c(
      "Урок\r\n"
      "[1] 2V \r\nВопрос один $\r\nОтвет один #\r\n\"раз\"\r\n"
      "[2] 3V \r\nВопрос два $\r\nОтвет два #\r\n\"два\"\r\n"
      "[3] 3. \r\nВопрос три $\r\nОтвет три #\r\n\"три\"&\r\n");
  // Edit mode on LES.ALB: question q entered again as "Новый" with V 9.
  Script edit_script(std::string_view q, std::string_view last_answer) {
    Script s = keys({"R", "les\r", q, "\r", last_answer});
    if (last_answer != "Д") script_text(&s, "9\rн");
    script_text(&s, "\r\r\r\r");
    block_texts(&s, "Новый", "", "н", false);
    return s;
  }
};

TEST_F(LessonEditor, CreateModeWritesATwoQuestionLessonExactly) {
  Script s = keys({"S", "les1\r",
                   "1\r", "2\r", "д", "4\r", "н", "\r", "\r", "3\r", "1\r"});  // V 2 and 4, T 3, P 1
  block_texts(&s, "Что такое АТС?", "Станция", "АТС + станция , узел", true);
  script_text(&s, "x\r");  // not a number: asked again
  script_text(&s, "+\r");
  script_text(&s, "2\r1\r\r\r\r");  // last question 2, N 1
  block_texts(&s, "Вопрос два", "", "", false);
  EXPECT_EQ(edit(s), RUN_RETURNED);
  EXPECT_EQ(contents("les1.ALB"), c("[1] 2V 4V 3T 1P \r\n"
                                    "Что такое АТС? $\r\n"
                                    "Станция #\r\n"
                                    "\"АТС\"И\"станция\"V\"узел\"\r\n"
                                    "[2] 2. 1N \r\n"
                                    "Вопрос два $\r\n"
                                    "#\r\n"
                                    "\"\"&\r\n"));

  // The lesson runner's reader finds both questions and their pieces.
  LessonFile lf;
  lf.bytes = contents("les1.ALB");
  LessonIndex index;
  int last = -1;
  ASSERT_EQ(lesson_build_index(lf, &index, &last), LESSON_INDEX_OK);
  ASSERT_EQ(index.count, 2);
  int q1 = lesson_find(index, 1), q2 = lesson_find(index, 2);
  ASSERT_GE(q1, 0);
  ASSERT_GE(q2, 0);
  BranchParams p;
  ASSERT_TRUE(lesson_read_header(lf, lesson_entry_pos(index.entries[q1]), &p));
  EXPECT_EQ(p.value[PARAM_V], 2);
  EXPECT_EQ(p.value[PARAM_T], 3);
  EXPECT_EQ(p.value[PARAM_P], 1);
  EXPECT_EQ(p.value[PARAM_N], 0);
  TextRange text, answer, key_text;
  size_t answer_start;
  ASSERT_TRUE(lesson_question_text(lf, lesson_entry_pos(index.entries[q1]), &text, &answer_start));
  EXPECT_EQ(lesson_piece(lf, text), c("Что такое АТС? "));
  ASSERT_TRUE(lesson_model_answer(lf, answer_start, &answer, &key_text));
  EXPECT_EQ(lesson_piece(lf, answer), c("Станция "));
  bool self = false;
  EXPECT_NE(lesson_cut_keys(lesson_piece(lf, key_text), &self).find(c("\"АТС\"И")), std::string::npos);
  EXPECT_TRUE(self);
  ASSERT_TRUE(lesson_read_header(lf, lesson_entry_pos(index.entries[q2]), &p));
  EXPECT_EQ(p.value[PARAM_V], 0);  // the last question ends the lesson
  EXPECT_EQ(p.value[PARAM_N], 1);
  ASSERT_TRUE(lesson_question_text(lf, lesson_entry_pos(index.entries[q2]), &text, &answer_start));
  ASSERT_TRUE(lesson_model_answer(lf, answer_start, &answer, &key_text));
  lesson_cut_keys(lesson_piece(lf, key_text), &self);
  EXPECT_FALSE(self);
}

TEST_F(LessonEditor, EmptyNameMakesNonameAndPlusFirstGivesOneLastQuestion) {
  Script s = keys({"s", "\r", "+\r", "5\r", "\r\r\r\r"});
  block_texts(&s, "Q", "A", "k", true);
  EXPECT_EQ(edit(s), RUN_RETURNED);
  EXPECT_EQ(contents("NONAME.ALB"), "[5] 5. \r\nQ $\r\nA #\r\n\"k\"\r\n");
}

TEST_F(LessonEditor, ScreensShowTheirPromptsAndTheKeyLabel) {
  EXPECT_EQ(edit(keys({"S", "les\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(1, 6, " + "));
  EXPECT_EQ(text_cell(0, 1, 7).bg, 7);
  EXPECT_TRUE(shows(1, 9, " - ввод последнего вопроса и возрат в основное меню "));
  EXPECT_EQ(row(3), "Введите номер  1  вопроса :");
  EXPECT_EQ(edit(keys({"S", "les\r", "1\r", "x\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(5), "Введите номер вопроса,на который будет переход,");
  EXPECT_EQ(row(6), "Если ответ правилен :");  // asked again after "x"
  EXPECT_EQ(edit(keys({"S"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(1), "********************  СОЗДАНИЕ ФАЙЛА ЗАНЯТИЯ **********************");
  EXPECT_EQ(row(3), "Введите имя файла занятия ( латинскими буквами ) ───►");
}

TEST_F(LessonEditor, NameWithAPathIsRefusedAndAskedAgain) {
  EXPECT_EQ(edit(keys({"S", "../evil\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(5), "Имя файла - без пути, без диска и без \"..\": файл лежит в текущем каталоге");
  EXPECT_EQ(row(3), "Введите имя файла занятия ( латинскими буквами ) ───►");
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
  EXPECT_EQ(edit(keys({"S", "C:x\r", "/tmp/x\r", "ok\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(3), "Введите номер  1  вопроса :");  // "ok" taken; the lesson comes with its last question
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

// A create run broken off (here: its keys run out) leaves the lesson as it
// was and no empty work file: before its first question is done nothing,
// after it the work file with the questions finished so far.
TEST_F(LessonEditor, CreateBrokenOffLeavesNoEmptyWorkFile) {
  ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
  EXPECT_EQ(edit(keys({"S", "les\r", "1\r", "2\r", "н", "\r\r\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"LES.ALB"});
  Script s = keys({"S", "les\r", "1\r", "2\r", "н", "\r\r\r\r"});
  block_texts(&s, "Q", "A", "k", true);
  script_text(&s, "2\r");
  EXPECT_EQ(edit(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(contents("GOS.ISP"), "[1] 2V \r\nQ $\r\nA #\r\n\"k\"\r\n");
  EXPECT_EQ(contents("LES.ALB"), three_questions);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"GOS.ISP", "LES.ALB"}));
}

TEST_F(LessonEditor, EditReplacesAMiddleBlockAndKeepsWhatFollowsOnce) {
  ASSERT_TRUE(dir.write_file("les.alb", three_questions));  // found without regard to case
  Script s = edit_script("2", "д");  // lower-case "д" means not last
  script_text(&s, "+\r");
  EXPECT_EQ(edit(s), RUN_RETURNED);
  std::string want = c("Урок\r\n"
                       "[1] 2V \r\nВопрос один $\r\nОтвет один #\r\n\"раз\"\r\n"
                       "[2] 9V \r\nНовый $\r\n#\r\n\"н\"&\r\n"
                       "[3] 3. \r\nВопрос три $\r\nОтвет три #\r\n\"три\"&\r\n");
  EXPECT_EQ(contents("les.alb"), want);
  EXPECT_EQ(contents("GOS.ISP"), c("[2] 9V \r\nНовый $\r\n#\r\n\"н\"&\r\n"));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"GOS.ISP", "les.alb"}));
}

TEST_F(LessonEditor, EditTheLastBlockAndANumberNotInTheFile) {
  ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
  Script s = edit_script("3", "Д");
  // Second pass on the rebuilt file: question 7 is new and goes at the end.
  Script more = edit_script("7", "н");
  s.insert(s.end(), more.begin() + 2, more.end());  // no mode key or name this time
  script_text(&s, "+\r");
  EXPECT_EQ(edit(s), RUN_RETURNED);
  EXPECT_EQ(contents("LES.ALB"), c("Урок\r\n"
                                   "[1] 2V \r\nВопрос один $\r\nОтвет один #\r\n\"раз\"\r\n"
                                   "[2] 3V \r\nВопрос два $\r\nОтвет два #\r\n\"два\"\r\n"
                                   "[3] 3. \r\nНовый $\r\n#\r\n\"н\"&\r\n"
                                   "[7] 9V \r\nНовый $\r\n#\r\n\"н\"&\r\n"));
}

TEST_F(LessonEditor, FileOfSixHundredLinesIsLeftAlone) {
  std::string big;
  for (int i = 0; i < 600; ++i) big += "[1] line\r\n";
  ASSERT_TRUE(dir.write_file("BIG.ALB", big));
  EXPECT_EQ(edit(keys({"R", "big\r"})), RUN_RETURNED);
  EXPECT_EQ(contents("BIG.ALB"), big);
  EXPECT_FALSE(dir.exists("GOS.ISP"));
  // 599 lines can be edited.
  std::string fits = big.substr(10);
  ASSERT_TRUE(dir.write_file("BIG.ALB", fits));
  EXPECT_EQ(edit(keys({"R", "big\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(3), "Введите номер редактируемого вопроса :");
}

TEST_F(LessonEditor, FileOfFewLinesButPastTheSizeLimitIsLeftAlone) {
  // Ten lines of 200,000 bytes: far fewer than 600 lines, but more than the
  // editor reads, so an edit would have written the lesson back cut short.
  std::string big = "[1] 2V \r\n";
  for (int i = 0; i < 10; ++i) big += std::string(200000, 'x') + "\r\n";
  ASSERT_TRUE(dir.write_file("BIG.ALB", big));
  Script s = keys({"R", "big\r", "1\r", "Д", "\r\r\r\r"});
  block_texts(&s, "Q", "A", "k", true);
  script_text(&s, "+\r");
  EXPECT_EQ(edit(s), RUN_RETURNED);
  EXPECT_EQ(contents("BIG.ALB"), big);
  EXPECT_FALSE(dir.exists("GOS.ISP"));
}

TEST_F(LessonEditor, EditingAMissingLessonSaysSoAndReturns) {
  EXPECT_EQ(edit(keys({"R", "nothere\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_NE(row(12).find("nothere.ALB"), std::string::npos) << row(12);
  EXPECT_NE(row(12).find("НЕ НАЙДЕН"), std::string::npos) << row(12);
  EXPECT_EQ(edit(keys({"R", "nothere\r", " "})), RUN_RETURNED);
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

TEST_F(LessonEditor, LongLinesOfAHandWrittenLessonSurviveAnEdit) {
  std::string long_text(400, 'x');
  ASSERT_TRUE(dir.write_file("LES.ALB", "[1] 2V \r\n" + long_text + " $\r\n#\r\n\"\"\r\n[2] 2. \r\nq $\r\n#\r\n\"\"\r\n"));
  Script s = edit_script("2", "Д");
  script_text(&s, "+\r");
  EXPECT_EQ(edit(s), RUN_RETURNED);
  EXPECT_EQ(contents("LES.ALB"),
            "[1] 2V \r\n" + long_text + " $\r\n#\r\n\"\"\r\n" + c("[2] 2. \r\nНовый $\r\n#\r\n\"н\"&\r\n"));
}

// Create mode over an existing lesson: two questions typed in full.
Script create_over_les() {
  Script s = keys({"S", "les\r", "1\r", "2\r", "н", "\r\r\r\r"});
  block_texts(&s, "Вопрос", "Ответ", "ключ", true);
  script_text(&s, "+\r");
  script_text(&s, "2\r\r\r\r\r");
  block_texts(&s, "Последний", "", "к", false);
  return s;
}
const char CREATED[] = "[1] 2V \r\nВопрос $\r\nОтвет #\r\n\"ключ\"\r\n[2] 2. \r\nПоследний $\r\n#\r\n\"к\"&\r\n";

// A teacher who meant to edit starts create mode on an existing lesson and
// breaks it off: wherever that happens, the lesson is left byte for byte.
// Only the run that writes its last question replaces the lesson, and the
// old one stays beside it as NAME.BAK.
TEST_F(LessonEditor, CreateOverALessonBrokenOffAtAnyStepKeepsIt) {
  const Script full = create_over_les();
  bool ended_by_itself = false;
  for (size_t n = 0; n <= full.size() && !ended_by_itself; ++n) {
    ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
    unlink(dir.file("LES.BAK").c_str());
    int status = edit(Script(full.begin(), full.begin() + long(n)));
    if (status == RUN_RETURNED) {
      ended_by_itself = true;
      EXPECT_EQ(n, full.size());
      EXPECT_EQ(contents("LES.ALB"), c(CREATED));
      EXPECT_EQ(contents("LES.BAK"), three_questions);
    } else {
      ASSERT_EQ(status, PLATFORM_EXIT_SCRIPT_END) << "after " << n << " keys";
      EXPECT_EQ(contents("LES.ALB"), three_questions) << "after " << n << " keys";
      EXPECT_FALSE(dir.exists("LES.BAK")) << "after " << n << " keys";
    }
  }
  EXPECT_TRUE(ended_by_itself);
}

TEST_F(LessonEditor, CreateKeepsOneGenerationOfBackupAndANewLessonHasNone) {
  ASSERT_TRUE(dir.write_file("les.alb", three_questions));  // found without regard to case
  ASSERT_TRUE(dir.write_file("les.BAK", "an older generation\r\n"));
  EXPECT_EQ(edit(create_over_les()), RUN_RETURNED);
  EXPECT_EQ(contents("les.alb"), c(CREATED));
  EXPECT_EQ(contents("les.BAK"), three_questions);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"GOS.ISP", "les.BAK", "les.alb"}));

  TempDir fresh;
  dir.path.swap(fresh.path);  // an empty folder for the second run
  EXPECT_EQ(edit(create_over_les()), RUN_RETURNED);
  EXPECT_EQ(contents("les.ALB"), c(CREATED));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"GOS.ISP", "les.ALB"}));
  dir.path.swap(fresh.path);
}

// The R key on the Russian layout gives "К" (or "к"): edit mode, as "R"
// gives it; any other key is create mode.
TEST_F(LessonEditor, RussianRKeyStartsEditMode) {
  ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
  for (const char* key : {"К", "к", "R", "r"}) {
    EXPECT_EQ(edit(keys({key})), PLATFORM_EXIT_SCRIPT_END) << key;
    EXPECT_EQ(row(1), "*****************  РЕДАКТИРОВАНИЕ ФАЙЛА ЗАНЯТИЯ ******************") << key;
    EXPECT_EQ(edit(keys({key, "les\r"})), PLATFORM_EXIT_SCRIPT_END) << key;
    EXPECT_EQ(row(3), "Введите номер редактируемого вопроса :") << key;
  }
  for (const char* key : {"S", "Ы", "x"}) {
    EXPECT_EQ(edit(keys({key})), PLATFORM_EXIT_SCRIPT_END) << key;
    EXPECT_EQ(row(1), "********************  СОЗДАНИЕ ФАЙЛА ЗАНЯТИЯ **********************") << key;
  }
  EXPECT_EQ(contents("LES.ALB"), three_questions);
}

// Every file operation of a create run over a lesson made to fail in turn,
// then a crash at each: the lesson is the old one or the new one, whole,
// and a backup, when there is one, is the old lesson.
TEST_F(LessonEditor, CreateFailingOrCrashingAtEachStepNeverLosesTheLesson) {
  const Script s = create_over_les();
  bool reached_new = false;
  for (int crash = 0; crash <= 1; ++crash) {
    for (int op = 1; op <= 40; ++op) {
      ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
      unlink(dir.file("LES.BAK").c_str());
      int status = run(s, [op, crash] {
        dos_fault_reset();
        dos_fault_at(op, EIO, crash != 0);
        lesson_editor();
      });
      std::string now = contents("LES.ALB");
      EXPECT_TRUE(now == three_questions || now == c(CREATED)) << "op " << op << " crash " << crash;
      if (now == c(CREATED)) {
        EXPECT_EQ(contents("LES.BAK"), three_questions) << "op " << op << " crash " << crash;
      }
      if (dir.exists("LES.BAK")) {
        EXPECT_EQ(contents("LES.BAK"), three_questions) << "op " << op << " crash " << crash;
      }
      if (!crash && status == RUN_RETURNED && now == c(CREATED)) reached_new = true;
      if (crash) {
        EXPECT_TRUE(status == DOS_CRASH_EXIT || status == RUN_RETURNED) << status;
      }
    }
  }
  EXPECT_TRUE(reached_new);
}

// Every file operation of an edit made to fail in turn, then a crash at
// each, until the edit runs to its end: the lesson is always the old one or
// the new one, whole.
TEST_F(LessonEditor, RebuildFailingOrCrashingAtEachStepNeverTearsTheLesson) {
  const std::string new_lesson = c("Урок\r\n"
                                   "[1] 2V \r\nВопрос один $\r\nОтвет один #\r\n\"раз\"\r\n"
                                   "[2] 9V \r\nНовый $\r\n#\r\n\"н\"&\r\n"
                                   "[3] 3. \r\nВопрос три $\r\nОтвет три #\r\n\"три\"&\r\n");
  Script s = edit_script("2", "н");
  script_text(&s, "+\r");
  for (int crash = 0; crash <= 1; ++crash) {
    for (int op = 1;; ++op) {
      ASSERT_LT(op, FAULT_SWEEP_MAX) << "crash " << crash;
      ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
      int status = run(s, [op, crash] {
        dos_fault_reset();
        dos_fault_at(op, EIO, crash != 0);
        lesson_editor();
        if (!fault_reached(op)) text_exit(FAULT_NOT_REACHED_EXIT);
      });
      std::string now = contents("LES.ALB");
      if (status == FAULT_NOT_REACHED_EXIT) {  // the whole edit ran
        EXPECT_EQ(now, new_lesson) << "crash " << crash;
        break;
      }
      EXPECT_TRUE(now == three_questions || now == new_lesson) << "op " << op << " crash " << crash;
      if (crash) {
        EXPECT_TRUE(status == DOS_CRASH_EXIT || status == RUN_RETURNED) << status;
      }
    }
  }
}

TEST_F(LessonEditor, FailedRebuildShowsTheErrorDisplay) {
  ASSERT_TRUE(dir.write_file("LES.ALB", three_questions));
  int status = run(keys({"R", "les\r"}), [] {
    dos_fault_reset();
    dos_fault_at(1, EACCES);  // the lesson cannot be read
    lesson_editor();
  });
  EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(25, 25, " **** НЕТ ДОСТУПА К ФАЙЛУ les.ALB **** "));
  EXPECT_EQ(contents("LES.ALB"), three_questions);
}

}  // namespace
