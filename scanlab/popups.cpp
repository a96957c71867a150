/*
 * Draws the boxes over the middle of the screen and waits in them for a key. pop_up_frame saves
 * the covered rectangle and pop_up_close puts it back, so the two must be paired on the same
 * PopUp; the ready-made boxes do both within one call. pop_up_clear only paints, which lets an
 * open box be reused for another question.
 */
#include "scanlab/popups.h"

#include <cassert>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx_backend.h"
#include "scanlab/screen_kit.h"

void pop_up_clear(PopUpOutline outline) {
  kit_bar(POPUP_LEFT, POPUP_TOP, POPUP_RIGHT, POPUP_BOTTOM, COLOUR_WHITE);
  if (outline == POPUP_PLAIN) {
    kit_rect(121, 201, 479, 299, COLOUR_BLACK);
    kit_rect(122, 202, 478, 298, COLOUR_BLACK);
  } else {
    // Four nested rectangles give a thick outline, from (121, 201)-(479, 299) inward to (124,
    // 204)-(476, 296).
    for (int d = 1; d <= 4; ++d)
      kit_rect(POPUP_LEFT + d, POPUP_TOP + d, POPUP_RIGHT - d, POPUP_BOTTOM - d, COLOUR_RED);
  }
}

void pop_up_frame(PopUp* p, PopUpOutline outline) {
  // Opening twice would replace the saved screen with a picture of the box itself.
  assert(!p->open);
  // The save has to come before pop_up_clear paints over the area.
  gfx_save(POPUP_LEFT, POPUP_TOP, POPUP_RIGHT, POPUP_BOTTOM, &p->saved);
  p->open = true;
  pop_up_clear(outline);
}

void pop_up_close(PopUp* p) {
  assert(p->open);
  gfx_restore(POPUP_LEFT, POPUP_TOP, p->saved);
  p->saved = GfxImage{};
  p->open = false;
}

void attention_box(int run_number) {
  PopUp p;
  pop_up_frame(&p, POPUP_PLAIN);
  kit_text(204, 220, COLOUR_BLUE, cp866("*** В Н И М А Н И Е ***"));
  kit_text(208, 240, COLOUR_BLUE, cp866("Произошел   запуск   ПСК"));
  kit_number(355, 240, COLOUR_BLUE, run_number);
  kit_rect(160, 255, 440, 280, COLOUR_BLUE);
  // The bar grows one pixel at a time, as fast as drawing goes.
  for (int x = 165; x <= 429; ++x) kit_text(x, 265, COLOUR_GREEN, cp866("█"));
  kit_text(240, 286, COLOUR_BLACK, cp866("Press any Key"));
  gfx_read_key();
  pop_up_close(&p);
}

// The alarm box with one line of text and an OK button; any key closes it.
static void alarm_box(int x, int y, std::string_view text, int x2, int y2, std::string_view text2) {
  PopUp p;
  pop_up_frame(&p, POPUP_ALARM);
  kit_text(x, y, COLOUR_BLUE, text);
  // With an empty second line its coordinates are unused, so error_box can pass zeros.
  if (!text2.empty()) kit_text(x2, y2, COLOUR_BLUE, text2);
  kit_bar(260, 252, 322, 278, COLOUR_WHITE);
  kit_rect(261, 253, 323, 279, COLOUR_RED);
  kit_rect(262, 254, 324, 280, COLOUR_RED);
  kit_set_text_scale(2);
  kit_text(278, 260, COLOUR_BLACK, cp866("OK"));
  // The scale is put back so that later texts are drawn at normal size.
  kit_set_text_scale(1);
  gfx_read_key();
  pop_up_close(&p);
}

void end_of_run_box() {
  alarm_box(218, 220, cp866("КОНЕЦ  РАБОТЫ  ПСК"), 168, 240, cp866("ПЕРЕДАЧА  УПРАВЛЕНИЯ  ДИСПЕЧЕРУ"));
}

void error_box() { alarm_box(168, 220, cp866("ВЫ  ДОПУСТИЛИ  ОШИБКУ, ПОДУМАЙТЕ !"), 0, 0, {}); }

bool yes_no_box(std::string_view cp866_question) {
  PopUp p;
  pop_up_frame(&p, POPUP_PLAIN);
  kit_text(188, 220, COLOUR_BLUE, cp866_question);
  kit_text(218, 244, COLOUR_BLUE, cp866("(Да - Y/ Нет - N)"));
  bool yes;
  // Other keys, SC_X among them, are dropped here, so yes is set on both ways out of the loop.
  for (;;) {
    Key k = gfx_read_key();
    if (k.scan == SC_Y) { yes = true; break; }
    if (k.scan == SC_N) { yes = false; break; }
  }
  pop_up_close(&p);
  return yes;
}
