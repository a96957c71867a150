// Question windows, error counting, request messages and the result window.
//
// Sections: question forms | answer rules | messages | result
#include "pathlab/questions.h"

#include <initializer_list>

#include "pathlab/dialog.h"
#include "pathlab/lab_text.h"
#include "pathlab/panel.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"

// ---------------------------------------------------------------------------
// Question forms

enum { QUESTION_X = 10, QUESTION_Y = 350, QUESTION_W = 300 };

// The text is an owned string because many lines are put together with a number at the call.
struct FormLine {
  int x, y;
  std::string text;
};

// The label is a view and must stay valid until ask_form returns. A literal written in the
// argument list of the call does, as temporaries live to the end of the full expression.
struct FormField {
  int x, y;
  FieldKind kind;
  int width, min, max;
  std::string_view label;
};

// The lower limit is 0, since subscribers, links, outputs, switches and lines are all counted from
// 0.
static FormField number_field(int x, int y, int width, int max, std::string_view label) {
  return FormField{x, y, FIELD_NUMERIC, width, 0, max, label};
}

// A text field has no numeric range, so both limits are 0.
static FormField text_entry(int x, int y, int width, std::string_view label) {
  return FormField{x, y, FIELD_TEXT, width, 0, 0, label};
}

// One question window, fresh every time (numbers start at 0, texts empty),
// with the button "Готово": run, read, background put back, closed. The
// answer's text is that of the first field when it is a text field.
static Answer ask_form(std::string_view title, int height, std::initializer_list<FormLine> lines,
                       std::initializer_list<FormField> fields, int button_x, int button_y) {
  int d = dialog_create(QUESTION_X, QUESTION_Y, QUESTION_W, height, title);
  for (const FormLine& l : lines) dialog_add_text(d, l.x, l.y, l.text);
  for (const FormField& f : fields) dialog_add_field(d, f.x, f.y, f.width, f.min, f.max, f.label, f.kind);
  dialog_set_button(d, button_x, button_y, cp866("Готово"));
  dialog_run(d);
  Answer a;
  // Stops at whichever is smaller, the number of fields or the room in the answer. Dialog fields
  // count from 1, so field 1 goes into numbers[0].
  for (int i = 0; i < int(fields.size()) && i < ANSWER_NUMBERS; ++i) a.numbers[i] = dialog_value(d, i + 1);
  // Copied out before dialog_close, after which the handle must not be used.
  if (fields.size() > 0 && fields.begin()->kind == FIELD_TEXT) a.text = dialog_text(d, 1);
  dialog_restore_under(d);
  dialog_close(d);
  return a;
}

static std::string cat(std::string_view a, int n, std::string_view b = {}) {
  return std::string(a) + lab_number(n) + std::string(b);
}

// FormLine wants a std::string, and the conversion from a view has to be written out.
static std::string str(std::string_view t) { return std::string(t); }

// This and the other ask functions show one window and return what was entered without judging it;
// the caller in path_search compares and repeats. The limit of 100 leaves room for wrong answers
// too.
Answer ask_cell_contents(int r) {
  return ask_form(cp866("Вопрос первый"), 60,
                  {{10, 5, cat(cp866("Введите содержимое "), r, cp866("-й ячейки"))},
                   {10, 15, str(cp866("буфера запросов на подключение КПН"))}},
                  {number_field(10, 30, 2, 100, cp866("Содержимое:"))}, 200, 40);
}

Answer ask_set_type() {
  return ask_form(cp866("Вопрос второй"), 60,
                  {{10, 5, str(cp866("БОЛЬШОЙ русской буквой введите тип "))},
                   {10, 15, str(cp866("требуемого КПН ('Д' или 'Т')"))}},
                  {text_entry(10, 30, 1, cp866("Тип КПН:"))}, 200, 40);
}

Answer ask_link_states(int s) {
  Answer a = ask_form(cp866("Вопрос третий"), 70,
                      {{10, 5, str(cp866("Введите состояние пл-AB, доступных"))},
                       {10, 15, cat(cp866("АК - "), s, cp866(" в порядке возрастания"))},
                       {10, 25, str(cp866("номеров промлиний"))}},
                      {text_entry(10, 40, 10, cp866("Состояние:"))}, 220, 50);
  // Blanks are dropped so that digits typed in groups still match: "10 11" becomes "1011", the
  // form of the reference string.
  a.text = without_blanks(a.text);
  return a;
}

Answer ask_set_states(std::string_view type_name) {
  return ask_form(cp866("Вопрос четвертый"), 80,
                  {{10, 5, str(cp866("В порядке возрастания номеров"))},
                   {10, 15, str(cp866("выходов КС введите состояния ")) + str(type_name)}},
                  {text_entry(10, 30, 15, cp866("Состояние:"))}, 220, 60);
}

Answer ask_can_connect(int s, std::string_view type_name) {
  return ask_form(cp866("Вопрос пятый"), 60,
                  {{10, 5, str(cp866("Можно ли подключить ")) + str(type_name)}, {10, 15, cat(cp866("к АК - "), s, " ?")}},
                  {text_entry(10, 30, 10, cp866("[да/нет]:"))}, 220, 40);
}

// numbers[0] is the link and numbers[1] the output, in the order of the fields; process_request
// relies on it.
Answer ask_free_path(int s) {
  return ask_form(cp866("Вопрос шестой"), 80,
                  {{10, 5, cat(cp866("Для записи в РВ - "), s, cp866(" введите"))},
                   {10, 15, str(cp866("координаты одного из свободных СП:"))}},
                  {number_field(10, 30, 2, 100, cp866("Номер ПЛ:")), number_field(10, 50, 2, 100, cp866("Номер выхода КС:"))},
                  220, 60);
}

// The fields come back as link word, link bit, output word, output bit, so their order in the list
// is part of the contract with process_request. The one-digit limit of 9 covers ten switches and
// ten lines counted from 0.
Answer ask_busy_marks() {
  static constexpr auto word = cp866("Слово:");
  static constexpr auto bit = cp866("Разряд:");
  return ask_form(cp866("Вопрос седьмой"), 125,
                  {{10, 5, str(cp866("Для отметки найденного СП занятым,"))},
                   {10, 15, str(cp866("введите координаты соответствующих"))},
                   {10, 25, str(cp866("элементов массивов состояний, зна-"))},
                   {10, 35, str(cp866("чения которых заменяются на '0'"))},
                   {10, 50, str(cp866("  МСЗ ПЛ            МСЗ ВЫХ"))}},
                  {number_field(18, 65, 1, 9, word), number_field(10, 80, 1, 9, bit), number_field(158, 65, 1, 9, word),
                   number_field(150, 80, 1, 9, bit)},
                  220, 110);
}

// The titles differ because the two ways through a request differ in length. When a connection is
// possible, the path and the busy marks are questions six and seven and this one is the eighth;
// otherwise both are left out and this one is the sixth.
Answer ask_first_free_cell(BufferKind buffer) {
  bool ppk = buffer == BUFFER_PPK;
  // view() gives both branches of the choice one common type, whatever the length of the literals.
  return ask_form(ppk ? cp866("Вопрос восьмой").view() : cp866("Вопрос шестой").view(), 70,
                  {{10, 5, str(cp866("Введите номер первой свободной"))},
                   {10, 15, str(cp866("ячейки буфера запросов на формирова-"))},
                   {10, 25, ppk ? str(cp866("ние ППК ")) : str(cp866("ние КПЗ  "))}},
                  {number_field(10, 40, 2, 100, cp866("Номер:"))}, 200, 50);
}

// Follows ask_first_free_cell directly, hence the ninth or the seventh question.
Answer ask_request_entry(BufferKind buffer, int s) {
  bool ppk = buffer == BUFFER_PPK;
  FormLine first = ppk ? FormLine{10, 5, str(cp866("Введите заявку на формирование ППК"))}
                       : FormLine{10, 5, str(cp866("Введите заявку на подключение КПЗ"))};
  FormLine second = ppk ? FormLine{10, 15, cat(cp866("для подключения КПН к АК - "), s)}
                        : FormLine{10, 15, cat(cp866("к АК - "), s)};
  return ask_form(ppk ? cp866("Вопрос девятый").view() : cp866("Вопрос седьмой").view(), 60, {first, second},
                  {number_field(10, 30, 2, 100, cp866("Заявка:"))}, 200, 40);
}

// ---------------------------------------------------------------------------
// Answer rules

std::string without_blanks(std::string_view text) {
  // Removes spaces anywhere in the text, not just at the ends; other characters, tabs included,
  // stay.
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// Whatever is not in the list, an empty answer included, counts as no.
bool answer_is_yes(std::string_view cp866_text) {
  static constexpr auto yes_1 = cp866("д");
  static constexpr auto yes_2 = cp866("Д");
  static constexpr auto yes_3 = cp866("ДА");
  static constexpr auto yes_4 = cp866("Да");
  static constexpr auto yes_5 = cp866("да");
  // The comparison is byte for byte with no folding of case, so each accepted spelling needs its
  // own entry: "Yes" is found, "YES" is not. Blanks are removed first, so " y " passes.
  static const std::string_view yes_words[] = {yes_1, yes_2, yes_3, yes_4, yes_5, "Y", "Yes", "y", "yes"};
  std::string t = without_blanks(cp866_text);
  for (std::string_view w : yes_words)
    if (t == w) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Messages

// A message panel with two white lines; it waits for a key, then puts the
// background back and frees itself.
// The lines go at (tx, ty) and (tx, ty + 10).
static void message_run(int x, int y, int w, int h, int colour, std::string_view title, int tx, int ty,
                        std::string_view line1, std::string_view line2) {
  int p = panel_create(x, y, w, h, colour, title, true);
  panel_draw(p);
  lab_default_font();
  gfx_set_colour(COLOUR_WHITE);
  panel_text(p, tx, ty, line1);
  panel_text(p, tx, ty + 10, line2);
  // Holds the program until a key is pressed, so the exercise goes on after the message has been
  // seen.
  gfx_read_key();
  // The background goes back before the slot is freed, because panel_free drops the saved image.
  panel_restore_under(p);
  panel_free(p);
}

// n is the ordinal of the mistake just made. Past the tolerated number the process ends inside
// this function, and neither the remaining questions nor the result window follow.
void count_error(int n) {
  // Set before either width below is measured, as both panels are sized from their text.
  lab_default_font();
  if (n >= ERRORS_TOLERATED + 1) {
    static constexpr auto last = cp866("Тестирование прервано.");
    // The text starts 10 pixels in, so the extra 12 leave 2 pixels free on the right.
    int p = panel_create(250, 250, gfx_text_width(last) + 12, 40, COLOUR_RED, "GAME OVER", true);
    panel_draw(p);
    gfx_set_colour(COLOUR_WHITE);
    panel_text(p, 10, 10, cp866(" Допушено 10 ошибок."));
    panel_text(p, 10, 20, last);
    gfx_read_key();
    gfx_exit(0);  // closes graphics
  }
  // The two blanks at the end belong to the layout. The panel is as wide as the whole string while
  // the text starts 10 pixels in; the blanks, 16 pixels in this font, take up that shift, and the
  // visible part stays inside.
  static constexpr auto first = cp866("Вы ошиблись, подумайте !  ");
  message_run(250, 250, gfx_text_width(first), 40, COLOUR_RED, cp866("Предупреждение"), 10, 10, first,
              cat("      ", n, cp866("-я ошибка")));
}

void announce_request(int r) {
  message_run(180, 200, 280, 50, COLOUR_GREEN, cp866("Сообщение"), 30, 15, cat(cp866("Начинается обработка "), r, cp866("-го")),
              cp866("запроса на подключение КПН"));
}

void announce_request_done(int r) {
  message_run(180, 200, 280, 50, COLOUR_GREEN, cp866("Сообщение"), 30, 15,
              cat(cp866("Обработка "), r, cp866("-го запроса на ")), cp866("подключение КПН завершена"));
}

// ---------------------------------------------------------------------------
// Result

NumberEndings number_endings(int n) {
  static constexpr auto o = cp866("о"), a = cp866("а");
  static constexpr auto ov = cp866("ов"), ka = cp866("ка"), ki = cp866("ки"), ok = cp866("ок");
  // Russian endings depend on the last digit, except that 11 to 14 go with the large numbers,
  // hence the second remainder.
  int last = n % 10, last_two = n % 100;
  // 1, 21 and 101 come here, 11 does not. The first two endings serve the line about questions,
  // the last two the line about mistakes.
  if (last == 1 && last_two != 11) return NumberEndings{"", "", a, ka};
  // 2 to 4 and 22 to 24 come here. For 12 the last digit is 2 but last_two is 12, so it falls
  // through to the final return, as do 0 and 5 to 20.
  if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return NumberEndings{o, a, o, ki};
  return NumberEndings{o, ov, o, ok};
}

static std::string joined(const RequestList& list) {
  std::string out;
  for (int k = 0; k < list.count; ++k) {
    // A comma goes before every entry but the first: 5, 12 and 3 give "5,12,3", and an empty
    // buffer gives an empty string.
    if (k) out += ",";
    out += lab_number(list.entries[k]);
  }
  return out;
}

ResultLines result_lines(int questions, int errors, const RequestList& ppk, const RequestList& kpz) {
  // The two numbers get separate endings because they stand with different nouns. With 21
  // questions and 3 mistakes the lines read "Был задан 21 вопрос," and "зарегистрировано 3
  // ошибки.".
  NumberEndings q = number_endings(questions), e = number_endings(errors);
  ResultLines r;
  r.line[0] = cp866("Был").str() + std::string(q.e1) + cp866(" задан").str() + std::string(q.e1) + " " +
              lab_number(questions) + cp866(" вопрос").str() + std::string(q.e2) + ",";
  r.line[1] = cp866("зарегистрирован").str() + std::string(e.f1) + " " + lab_number(errors) + cp866(" ошиб").str() +
              std::string(e.f2) + ".";
  r.line[2] = cp866("Буфер ППК: ").str() + joined(ppk);
  r.line[3] = cp866("Буфер КПЗ: ").str() + joined(kpz);
  return r;
}

// The text is composed by result_lines, which draws nothing; this function just places it, with a
// wider gap between the counts and the two buffers.
void show_result(int questions, int errors, const RequestList& ppk, const RequestList& kpz) {
  ResultLines r = result_lines(questions, errors, ppk, kpz);
  int d = dialog_create(150, 170, 340, 100, cp866("Результат работы"));
  dialog_add_text(d, 10, 10, r.line[0]);
  dialog_add_text(d, 10, 20, r.line[1]);
  dialog_add_text(d, 10, 40, r.line[2]);
  dialog_add_text(d, 10, 50, r.line[3]);
  dialog_set_button(d, 70, 80, cp866("Позовите преподавателя"));
  dialog_run(d);
  dialog_restore_under(d);
  dialog_close(d);
}
