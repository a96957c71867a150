// The lab's main sequence on the headless backend, with a fixed clock so the
// random state is known, answered by an independent model of the exercise.
#include <gtest/gtest.h>

#include "pathlab/lab_text.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/support/child_run.h"

namespace {

const std::vector<int> kRequests = {0, 4, 8, 5};

Exercise make(const TimeOfDay& t) { return exercise_make(3, 2, 3, 3, {4, 0}, {3, 1}, t); }

// A clock whose random state gives the requests above both a path and
// none, the last request none (so its marks must go without a path drawn),
// and a first request whose answer depends on the order of the ДКПН list
// (entered as 4, 0; asked in ascending order).
TimeOfDay mixed_clock() {
  for (int sec = 0; sec < 3600; ++sec) {
    TimeOfDay t{10, 20 + sec / 60, sec % 60, 0};
    Exercise e = make(t);
    bool order_matters = e.types[0][0] == 0 && e.outs[0][0] != e.outs[1][1];
    Script s;
    for (int sub : kRequests) keys_request(&s, &e, sub);
    if (!e.ppk.empty() && !e.kpz.empty() && e.kpz.back() == kRequests.back() && order_matters) return t;
  }
  ADD_FAILURE() << "no clock gives both buffers";
  return TimeOfDay{10, 20, 0, 0};
}

struct LabRun : ::testing::Test {
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str())); }
  // Right answers to every request of kRequests, at a clock that gives both buffers.
  TimeOfDay clock{};
  Exercise e;
  Script s;
  void answer_all_right() {
    clock = mixed_clock();
    e = make(clock);
    keys_setup(&s, e, kRequests);
    for (int sub : kRequests) keys_request(&s, &e, sub);
  }
};

std::string joined(const std::vector<int>& v) {
  std::string out;
  for (int n : v) out += (out.empty() ? "" : ",") + std::to_string(n);
  return out;
}

// The result window's interior is at (150, 170); its lines at (10, 10) ...
bool result_line(int y, const std::string& utf8) { return screen_shows_text(160, 170 + y, utf8_to_cp866(utf8), 10); }

TEST_F(LabRun, RightAnswersReachTheResultWithBothBuffers) {
  answer_all_right();
  ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
  int n = e.questions;
  EXPECT_EQ(n, 9 * int(e.ppk.size()) + 7 * int(e.kpz.size()));
  std::string questions = n % 10 == 1 && n % 100 != 11 ? "Был задан " + std::to_string(n) + " вопрос,"
                          : (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
                              ? "Было задано " + std::to_string(n) + " вопроса,"
                              : "Было задано " + std::to_string(n) + " вопросов,";
  EXPECT_TRUE(result_line(10, questions)) << questions;
  EXPECT_TRUE(result_line(20, "зарегистрировано 0 ошибок."));
  EXPECT_TRUE(result_line(40, "Буфер ППК: " + joined(e.ppk)));
  EXPECT_TRUE(result_line(50, "Буфер КПЗ: " + joined(e.kpz)));
}

// One question window as it must look: interior at (10, 350), 300 wide.
struct QuestionWindow {
  std::string title;
  int height;
  std::vector<std::pair<std::pair<int, int>, std::string>> lines, labels;  // ((x, y), UTF-8 text)
  int button_x, button_y;
};

std::vector<QuestionWindow> path_questions(int r, int s, const std::string& type) {
  std::string rs = std::to_string(r), ss = std::to_string(s);
  return {
      {"Вопрос первый", 60, {{{10, 5}, "Введите содержимое " + rs + "-й ячейки"}, {{10, 15}, "буфера запросов на подключение КПН"}},
       {{{10, 30}, "Содержимое:"}}, 200, 40},
      {"Вопрос второй", 60, {{{10, 5}, "БОЛЬШОЙ русской буквой введите тип "}, {{10, 15}, "требуемого КПН ('Д' или 'Т')"}},
       {{{10, 30}, "Тип КПН:"}}, 200, 40},
      {"Вопрос третий", 70,
       {{{10, 5}, "Введите состояние пл-AB, доступных"}, {{10, 15}, "АК - " + ss + " в порядке возрастания"},
        {{10, 25}, "номеров промлиний"}},
       {{{10, 40}, "Состояние:"}}, 220, 50},
      {"Вопрос четвертый", 80, {{{10, 5}, "В порядке возрастания номеров"}, {{10, 15}, "выходов КС введите состояния " + type}},
       {{{10, 30}, "Состояние:"}}, 220, 60},
      {"Вопрос пятый", 60, {{{10, 5}, "Можно ли подключить " + type}, {{10, 15}, "к АК - " + ss + " ?"}}, {{{10, 30}, "[да/нет]:"}},
       220, 40},
      {"Вопрос шестой", 80, {{{10, 5}, "Для записи в РВ - " + ss + " введите"}, {{10, 15}, "координаты одного из свободных СП:"}},
       {{{10, 30}, "Номер ПЛ:"}, {{10, 50}, "Номер выхода КС:"}}, 220, 60},
      {"Вопрос седьмой", 125,
       {{{10, 5}, "Для отметки найденного СП занятым,"}, {{10, 15}, "введите координаты соответствующих"},
        {{10, 25}, "элементов массивов состояний, зна-"}, {{10, 35}, "чения которых заменяются на '0'"},
        {{10, 50}, "  МСЗ ПЛ            МСЗ ВЫХ"}},
       {{{18, 65}, "Слово:"}, {{10, 80}, "Разряд:"}, {{158, 65}, "Слово:"}, {{150, 80}, "Разряд:"}}, 220, 110},
      {"Вопрос восьмой", 70,
       {{{10, 5}, "Введите номер первой свободной"}, {{10, 15}, "ячейки буфера запросов на формирова-"}, {{10, 25}, "ние ППК "}},
       {{{10, 40}, "Номер:"}}, 200, 50},
      {"Вопрос девятый", 60, {{{10, 5}, "Введите заявку на формирование ППК"}, {{10, 15}, "для подключения КПН к АК - " + ss}},
       {{{10, 30}, "Заявка:"}}, 200, 40},
  };
}

std::vector<QuestionWindow> no_path_questions(int r, int s, const std::string& type) {
  std::vector<QuestionWindow> q = path_questions(r, s, type);
  q.resize(5);
  q.push_back({"Вопрос шестой", 70,
               {{{10, 5}, "Введите номер первой свободной"}, {{10, 15}, "ячейки буфера запросов на формирова-"},
                {{10, 25}, "ние КПЗ  "}},
               {{{10, 40}, "Номер:"}}, 200, 50});
  q.push_back({"Вопрос седьмой", 60, {{{10, 5}, "Введите заявку на подключение КПЗ"}, {{10, 15}, "к АК - " + std::to_string(s)}},
               {{{10, 30}, "Заявка:"}}, 200, 40});
  return q;
}

// The window on the screen: title, text lines (light green), field labels
// (light grey), the button's caption and the frame below its height.
void expect_window(const QuestionWindow& q, const std::string& what) {
  const int x = 10, y = 350, w = 300;
  std::string title = utf8_to_cp866(q.title);
  EXPECT_TRUE(screen_shows_text(x + w / 2 - 8 * int(title.size()) / 2, y - 14, title, 15)) << what;
  for (auto& l : q.lines)
    EXPECT_TRUE(screen_shows_text(x + l.first.first, y + l.first.second, utf8_to_cp866(l.second), 10)) << what << ": " << l.second;
  for (auto& l : q.labels)
    EXPECT_TRUE(screen_shows_text(x + l.first.first, y + l.first.second, utf8_to_cp866(l.second), 7)) << what << ": " << l.second;
  EXPECT_TRUE(screen_shows_text(x + q.button_x + 9, y + q.button_y + 1, utf8_to_cp866("Готово"), 10)) << what;
  const int frame[] = {COLOUR_DARK_GREY, COLOUR_BLACK, COLOUR_DARK_GREY, COLOUR_DARK_GREY, COLOUR_DARK_GREY, COLOUR_BLACK};
  for (int k = 0; k <= 5 && y + q.height + k < GFX_H; ++k)
    EXPECT_EQ(gfx_get_pixel(x + 150, y + q.height + k), frame[k]) << what << " frame row " << k;
}

TEST_F(LabRun, EveryQuestionWindowOfBothKindsOfRequest) {
  clock = mixed_clock();
  e = make(clock);
  keys_setup(&s, e, kRequests);
  for (size_t r = 0; r < kRequests.size(); ++r) {
    int sub = kRequests[r];
    Exercise before = e;
    std::vector<size_t> starts;
    Script full = s;
    keys_request(&full, &e, sub, false, nullptr, &starts);
    bool path = e.ppk.size() > before.ppk.size();
    bool first_of_kind = path ? e.ppk.size() == 1 : e.kpz.size() == 1;
    if (first_of_kind) {
      int a = sub / e.f.inputs_per_a, i = sub % e.f.inputs_per_a;
      std::string type = before.types[a][i] ? "ТКПН" : "ДКПН";
      std::vector<QuestionWindow> windows =
          path ? path_questions(int(r) + 1, sub, type) : no_path_questions(int(r) + 1, sub, type);
      ASSERT_EQ(starts.size(), windows.size());
      for (size_t k = 0; k < windows.size(); ++k) {
        Script upto(full.begin(), full.begin() + long(starts[k]));
        ASSERT_EQ(run_lab(dir.path, upto, clock), PLATFORM_EXIT_SCRIPT_END);
        expect_window(windows[k], "request " + std::to_string(r + 1) + " question " + std::to_string(k + 1));
      }
    }
    s = full;
  }
  EXPECT_FALSE(e.ppk.empty());
  EXPECT_FALSE(e.kpz.empty());
}

TEST_F(LabRun, AfterTheResultOnlyEnterEndsTheRun) {
  answer_all_right();
  script_text(&s, "\r");  // the result's button
  script_text(&s, "x 5");
  ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_FALSE(result_line(40, "Буфер ППК: " + joined(e.ppk)));  // the window is gone
  // The БЗО panel at (190, 160) and the two buffer panels keep their entries.
  for (size_t k = 0; k < kRequests.size(); ++k)
    EXPECT_TRUE(screen_shows_text(190 + 24, 160 + int(k) * 15 + 5, std::to_string(kRequests[k]), 10));
  for (size_t k = 0; k < e.ppk.size(); ++k)
    EXPECT_TRUE(screen_shows_text(290 + 24, 160 + int(k) * 15 + 5, std::to_string(e.ppk[k]), 15));
  for (size_t k = 0; k < e.kpz.size(); ++k)
    EXPECT_TRUE(screen_shows_text(240 + 24, 160 + int(k) * 15 + 5, std::to_string(e.kpz[k]), 15));
  // Every state cell shows its final value, unmarked: "МСПЛ" at (10, 25), "МС ВЫХ" at (160, 25).
  for (int a = 0; a < 3; ++a)
    for (int j = 0; j < 2; ++j)
      EXPECT_TRUE(screen_shows_text(10 + (j + 1) * 14 + 4, 25 + (a + 1) * 14 + 4, std::to_string(e.links[a][j]), 10))
          << "link cell " << j << "," << a;
  for (int b = 0; b < 2; ++b)
    for (int o = 0; o < 3; ++o)
      EXPECT_TRUE(screen_shows_text(160 + (o + 1) * 14 + 4, 25 + (b + 1) * 14 + 4, std::to_string(e.outs[b][o]), 10))
          << "output cell " << o << "," << b;
  script_text(&s, "\r");
  EXPECT_EQ(run_lab(dir.path, s, clock), 0);
}

TEST_F(LabRun, AnyFreePathIsAcceptedAndTheOneNamedIsTaken) {
  // A clock at which the first request has free paths over two links.
  Exercise e;
  TimeOfDay clock{12, 0, 0, 0};
  for (int sec = 0; sec < 3600; ++sec) {
    clock = TimeOfDay{12, sec / 60, sec % 60, 0};
    e = make(clock);
    Exercise first = e, last = e;
    Script probe;
    keys_request(&probe, &first, 0, false);
    keys_request(&probe, &last, 0, true);
    // Both links free; the first path goes over link 0, the last over link 1.
    if (e.links[0][0] && e.links[0][1] && !first.links[0][0] && !last.links[0][1]) break;
  }
  Script s;
  keys_setup(&s, e, {0, 4});
  keys_request(&s, &e, 0, true);
  ASSERT_EQ(e.links[0][0], 1) << "no clock with two links to choose from";
  ASSERT_EQ(e.links[0][1], 0);
  keys_any(&s);  // the second request's announcement
  ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
  // Link 1 (A switch 0 to B switch 1) is busy in "МСПЛ" and dashed in the scheme; link 0 stays free.
  EXPECT_TRUE(screen_shows_text(10 + 2 * 14 + 4, 25 + 14 + 4, "0", 10));
  EXPECT_TRUE(screen_shows_text(10 + 1 * 14 + 4, 25 + 14 + 4, "1", 10));
  EXPECT_TRUE(screen_shows_text(190 + 24, 160 + 5, "0", 10));
  EXPECT_TRUE(screen_shows_text(290 + 24, 160 + 5, "0", 15));  // in the БЗППК
}

TEST_F(LabRun, TheTenthWrongAnswerEndsWithGameOver) {
  TimeOfDay clock{9, 0, 0, 0};
  Exercise e = make(clock);
  Script s;
  keys_setup(&s, e, {1, 2});
  keys_any(&s);  // announcement
  for (int k = 1; k <= 9; ++k) {
    keys_fill(&s, {"77"});  // question 1, wrong
    if (k == 9) {
      ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
      EXPECT_TRUE(screen_shows_text(260, 260, cp866("Вы ошиблись, подумайте !  "), 15));
      EXPECT_TRUE(screen_shows_text(260, 270, cp866("      9-я ошибка"), 15));
    }
    keys_any(&s);
  }
  keys_fill(&s, {"77"});
  ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(screen_shows_text(260, 270, cp866("Тестирование прервано."), 15));
  EXPECT_TRUE(screen_shows_text(260, 260, cp866(" Допушено 10 ошибок."), 15));
  keys_any(&s);
  EXPECT_EQ(run_lab(dir.path, s, clock), 0);
}

TEST_F(LabRun, QuestionTwoRefusesASmallLetter) {
  // A clock at which subscriber 0 has a decade telephone.
  TimeOfDay clock{8, 0, 0, 0};
  for (int sec = 0; sec < 60 && make(clock).types[0][0] != 0; ++sec) clock.second = sec;
  ASSERT_EQ(make(clock).types[0][0], 0);
  Exercise e = make(clock);
  Script s;
  keys_setup(&s, e, {0, 1});
  keys_any(&s);
  keys_fill(&s, {"0"});
  keys_fill(&s, {"д"});
  ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(screen_shows_text(260, 270, cp866("      1-я ошибка"), 15));
  keys_any(&s);
  keys_fill(&s, {"Д"});  // right: question 3 comes
  ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(screen_shows_text(20, 355, cp866("Введите состояние пл-AB, доступных"), 10));
}

// Each set-up warning, shown where and how the set-up says, then the entry
// asked again from 0.
TEST_F(LabRun, SetUpWarnings) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> dialogs;  // entries of each set-up dialog in turn
    int x, y;
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {"too many sets", {{"2", "2", "2", "2"}, {"2", "3"}}, 170, 210, "Количество комплектов не должно",
       "превышать количество выходов."},
      {"doubled ДКПН outputs", {{"2", "2", "2", "2"}, {"2", "2"}, {"1", "1"}}, 20, 345,
       "Проверьте, чтобы в один выход включался", "только один комплект"},
      {"ТКПН on a ДКПН output", {{"2", "2", "2", "2"}, {"2", "2"}, {"0", "3"}, {"1", "3"}}, 20, 345,
       "Проверьте, чтобы в один выход включался", "только один комплект !"},
      {"doubled requests", {{"2", "2", "2", "2"}, {"2", "2"}, {"0", "3"}, {"1", "2"}, {"2"}, {"3", "3"}}, 20, 345,
       "Проверьте, чтобы от одного АК", "исходила только одна заявка"},
  };
  TimeOfDay clock{11, 0, 0, 0};
  for (const Case& c : cases) {
    Script s;
    script_text(&s, "\r");
    for (const auto& d : c.dialogs) keys_fill(&s, d);
    ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END) << c.what;
    EXPECT_TRUE(screen_shows_text(c.x, c.y, utf8_to_cp866(c.line1), 10)) << c.what;
    EXPECT_TRUE(screen_shows_text(c.x, c.y + 10, utf8_to_cp866(c.line2), 10)) << c.what;
    script_text(&s, "\r");  // "Продолжить"
    ASSERT_EQ(run_lab(dir.path, s, clock), PLATFORM_EXIT_SCRIPT_END) << c.what;
    EXPECT_FALSE(screen_shows_text(c.x, c.y, utf8_to_cp866(c.line1), 10)) << c.what;
  }
}

TEST_F(LabRun, NoGraphicsGivesBothFailureLinesAndStatusOne) {
  std::string out;
  EXPECT_EQ(run_lab(dir.path, Script{}, TimeOfDay{1, 2, 3, 0}, &out, "No available video device"), 1);
  EXPECT_EQ(out, "Graphics error: No available video device\ngraphics are not initialised\n");
}

}  // namespace
