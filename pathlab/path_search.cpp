// Filling the request buffer, analysing a request and questioning the
// student on every request in buffer order.
#include "pathlab/path_search.h"

#include "pathlab/dialog.h"
#include "pathlab/entry_row.h"
#include "pathlab/lab_text.h"
#include "pathlab/panel.h"
#include "pathlab/questions.h"
#include "pathlab/scheme.h"
#include "pathlab/state_table.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

// Ten rows of BUFFER_ROW pixels give the height of 150 used in buffer_panel.
enum { BUFFER_PANEL_W = 40, BUFFER_ROW = 15 };

// ---------------------------------------------------------------------------
// Analysis

static std::string set_states(const PathLab* lab, const int* outputs, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) {
    // An output number is split into its line and switch, since the table is addressed by these
    // two. The digits follow the order of the outputs array, which place_sets has sorted.
    SwitchLine p = output_place(lab->field, outputs[k]);
    out.push_back(char('0' + table_get(lab->outputs_table, p.line, p.sw)));
  }
  return out;
}

// Works out the right answers for subscriber s from the tables as they stand now. An accepted path
// sets cells to 0, so the analysis has to be made anew for each request, after the previous one is
// finished.
void analyse_request(const PathLab* lab, int s, RequestAnalysis* out) {
  const FieldStructure& f = lab->field;
  const SetPlacement& sets = lab->sets;
  *out = RequestAnalysis{};
  out->subscriber = s;
  SwitchLine place = subscriber_place(f, s);
  out->a = place.sw;
  out->i = place.line;
  bool tone = table_get(lab->set_types_table, out->i, out->a) == 1;
  std::string_view letter = tone ? LETTER_TONE.view() : LETTER_DECADE.view();
  out->set_type = letter[0];
  out->type_name = std::string(letter) + cp866("КПН").str();
  // One digit per link in ascending order: links 0 to 3 being free, busy, free, free give "1011".
  for (int j = 0; j < f.links_per_a; ++j) out->link_states.push_back(char('0' + table_get(lab->links_table, j, out->a)));
  out->decade_set_states = set_states(lab, sets.decade_outputs, sets.decade_count);
  out->tone_set_states = set_states(lab, sets.tone_outputs, sets.tone_count);
  const int* wanted = tone ? sets.tone_outputs : sets.decade_outputs;
  int wanted_count = tone ? sets.tone_count : sets.decade_count;
  for (int j = 0; j < f.links_per_a; ++j) {
    // A busy link rules out the whole B switch behind it. Link j leads to B switch j, which is why
    // j serves as the switch index in the outputs table below. With link states "101", the outputs
    // of B switches 0 and 2 are searched and those of 1 are skipped.
    if (table_get(lab->links_table, j, out->a) != 1) continue;
    for (int o = 0; o < f.outputs_per_b; ++o) {
      int n = output_number(f, j, o);
      // An output counts when it is free and also carries a set of the wanted type.
      if (table_get(lab->outputs_table, o, j) != 1 || !outputs_contain(wanted, wanted_count, n)) continue;
      // The bound guards the fixed array, which has room for ten links with ten outputs each.
      if (out->candidate_count < CANDIDATES_MAX)
        out->candidates[out->candidate_count++] = PathCandidate{link_number(f, out->a, j), n};
    }
  }
}

// Any of the free paths is accepted. Link and output must match in the same entry; a link from one
// path with an output from another is refused.
bool is_candidate(const RequestAnalysis& r, int link, int output) {
  for (int k = 0; k < r.candidate_count; ++k)
    if (r.candidates[k].link == link && r.candidates[k].output == output) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Request buffer

static int enter_request_count() {
  int d = dialog_create(10, 300, 230, 70, cp866("Заполнение БЗО"));
  dialog_add_text(d, 10, 5, cp866("Введите количество заявок"));
  dialog_add_text(d, 10, 15, cp866("на подключение КПН"));
  dialog_add_field(d, 10, 30, 2, REQUESTS_MIN, REQUESTS_MAX, cp866("Количество заявок:"), FIELD_NUMERIC);
  dialog_set_button(d, 80, 50, cp866("Далее"));
  dialog_run(d);
  // The value is read while the dialog is still open, as in the other dialogs here.
  int n = dialog_value(d, 1);
  dialog_restore_under(d);
  dialog_close(d);
  return n;
}

static void draw_request_panel(const PathLab* lab) {
  const RequestList& q = lab->requests;
  int p = panel_create(190, 160, BUFFER_PANEL_W, BUFFER_ROW * q.count, COLOUR_DARK_GREY, cp866("БЗО"), true);
  panel_draw(p);
  lab_default_font();
  for (int k = 1; k <= q.count; ++k) {
    gfx_set_colour(COLOUR_YELLOW);
    panel_text(p, 1, (k - 1) * BUFFER_ROW + 5, lab_number(k) + ":");
    gfx_set_colour(COLOUR_LIGHT_GREEN);
    panel_text(p, 24, (k - 1) * BUFFER_ROW + 5, lab_number(q.entries[k - 1]));
  }
}

// The count is asked once; the loop repeats just the row of numbers until no subscriber occurs
// twice. The panel is drawn after the loop, so it shows accepted entries.
void fill_request_buffer(PathLab* lab) {
  RequestList* q = &lab->requests;
  q->count = enter_request_count();
  for (;;) {
    int d = entry_row_run(cp866("Заполнение БЗО"), cp866("Заполните буфер заявок на подключение КПН:"), "", q->count,
                          field_subscriber_count(lab->field) - 1);
    for (int k = 1; k <= q->count; ++k) q->entries[k - 1] = dialog_value(d, k);
    bool doubled = outputs_repeat(q->entries, q->count);
    if (doubled)
      doubled_entry_warning(cp866("Проверьте, чтобы от одного АК"), cp866("исходила только одна заявка"), 100);
    dialog_restore_under(d);
    dialog_close(d);
    if (!doubled) break;
  }
  draw_request_panel(lab);
}

// ---------------------------------------------------------------------------
// Processing

static int buffer_panel(int x, std::string_view title) {
  return panel_create(x, 160, BUFFER_PANEL_W, 150, COLOUR_DARK_GREY, title, false);
}

static void draw_buffer_panel(int p) {
  panel_draw(p);
  lab_default_font();
  gfx_set_colour(COLOUR_YELLOW);
  // All ten row numbers are written in advance; enter_into_buffer later fills in the subscribers
  // beside them.
  for (int k = 0; k < REQUESTS_MAX; ++k) panel_text(p, 1, k * BUFFER_ROW + 5, lab_number(k + 1) + ":");
}

// Enters s as the next entry of a buffer, with its two questions.
static void enter_into_buffer(PathLab* lab, BufferKind kind, int s) {
  RequestList* list = kind == BUFFER_PPK ? &lab->ppk : &lab->kpz;
  int panel = kind == BUFFER_PPK ? lab->ppk_panel : lab->kpz_panel;
  // The first free cell, counted from 1. It is both the expected answer and the row to draw in, so
  // it is taken before the count grows: with two entries stored, m is 3 and the text goes to y =
  // 35.
  int m = list->count + 1;
  ExerciseCounters* c = &lab->counters;
  ask_until_right(c, [&] { return ask_first_free_cell(kind).numbers[0] == m; });
  ask_until_right(c, [&] { return ask_request_entry(kind, s).numbers[0] == s; });
  if (list->count < REQUESTS_MAX) list->entries[list->count++] = s;
  lab_default_font();
  gfx_set_colour(COLOUR_WHITE);
  panel_text(panel, 24, (m - 1) * BUFFER_ROW + 5, lab_number(s));
}

// Takes one request through its questions, each compared with the analysis made at the start. The
// tables change after the path and its marks have been answered correctly, so the reference
// answers stay valid up to then.
static void process_request(PathLab* lab, int r, int s) {
  const FieldStructure& f = lab->field;
  ExerciseCounters* c = &lab->counters;
  RequestAnalysis an;
  analyse_request(lab, s, &an);
  announce_request(r);
  ask_until_right(c, [&] { return ask_cell_contents(r).numbers[0] == s; });
  ask_until_right(c, [&] {
    Answer a = ask_set_type();
    // The emptiness test must come first, because the button can be pressed with nothing typed.
    return !a.text.empty() && a.text[0] == an.set_type;
  });
  ask_until_right(c, [&] { return ask_link_states(s).text == an.link_states; });
  // Marked after the right answer; earlier marks would show the student which cells to read.
  for (int j = 0; j < f.links_per_a; ++j) table_mark(lab->links_table, j, an.a);
  bool tone = an.set_type == LETTER_TONE.view()[0];
  ask_until_right(c, [&] {
    return ask_set_states(an.type_name).text == (tone ? an.tone_set_states : an.decade_set_states);
  });
  const int* outputs = tone ? lab->sets.tone_outputs : lab->sets.decade_outputs;
  int output_count = tone ? lab->sets.tone_count : lab->sets.decade_count;
  for (int k = 0; k < output_count; ++k) {
    SwitchLine p = output_place(f, outputs[k]);
    table_mark(lab->outputs_table, p.line, p.sw);
  }
  bool can = an.candidate_count > 0;
  ask_until_right(c, [&] { return answer_is_yes(ask_can_connect(s, an.type_name).text) == can; });
  if (can) {
    // The lambda overwrites this on every attempt, so after the loop it holds the accepted answer.
    // The path the student chose is the one occupied, not simply the first candidate.
    PathCandidate taken{};
    ask_until_right(c, [&] {
      Answer a = ask_free_path(s);
      taken = PathCandidate{a.numbers[0], a.numbers[1]};
      return is_candidate(an, taken.link, taken.output);
    });
    SwitchLine link = link_place(f, taken.link), out = output_place(f, taken.output);
    ask_until_right(c, [&] {
      Answer a = ask_busy_marks();
      // The word is the switch and the bit is the line: link 5 of switch 2 is answered with word
      // 2, bit 5. The table calls below take the two in the opposite order.
      return a.numbers[0] == link.sw && a.numbers[1] == link.line && a.numbers[2] == out.sw &&
             a.numbers[3] == out.line;
    });
    // Both halves of the path become busy, so the analysis of the following requests no longer
    // offers this link or this output.
    table_set(lab->links_table, link.line, link.sw, 0);
    table_set(lab->outputs_table, out.line, out.sw, 0);
    table_draw_cells(lab->links_table);
    table_draw_cells(lab->outputs_table);
    draw_link_state(lab, link.sw, link.line, 0);
    enter_into_buffer(lab, BUFFER_PPK, s);
  } else {
    // No state has changed in this branch; the redraw is for the cells marked during the
    // questions.
    table_draw_cells(lab->links_table);
    table_draw_cells(lab->outputs_table);
    enter_into_buffer(lab, BUFFER_KPZ, s);
  }
  announce_request_done(r);
}

void process_requests(PathLab* lab) {
  lab->kpz_panel = buffer_panel(240, cp866("БЗКПЗ"));
  // The step of 50 pixels between the buffer panels is the interior of 40 plus a frame of 5 on
  // either side, so neighbours just meet.
  lab->ppk_panel = buffer_panel(290, cp866("БЗППК"));
  draw_buffer_panel(lab->ppk_panel);
  draw_buffer_panel(lab->kpz_panel);
  lab->ppk = RequestList{};
  lab->kpz = RequestList{};
  for (int r = 1; r <= lab->requests.count; ++r) process_request(lab, r, lab->requests.entries[r - 1]);
  // error_number is the ordinal of the next mistake and starts at 1, so one less is the number
  // made.
  show_result(lab->counters.questions, lab->counters.error_number - 1, lab->ppk, lab->kpz);
}
