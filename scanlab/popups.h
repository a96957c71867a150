// Pop-up boxes over the middle of the screen, (120, 200)-(480, 300). Each
// saves what it covers and puts it back unchanged when it closes.
#pragma once
#include <string_view>

#include "platform/gfx/gfx.h"

enum PopUpOutline { POPUP_PLAIN, POPUP_ALARM };

struct PopUp {
  GfxImage saved;
  bool open = false;
};

enum { POPUP_LEFT = 120, POPUP_TOP = 200, POPUP_RIGHT = 480, POPUP_BOTTOM = 300 };

// Saves the rectangle, fills it white and outlines it.
void pop_up_frame(PopUp* p, PopUpOutline outline);
// Fills the inside white and outlines it again (the box stays open).
void pop_up_clear(PopUpOutline outline);
void pop_up_close(PopUp* p);

// Each waits for its key and closes before it returns.
void attention_box(int run_number);
void end_of_run_box();
void error_box();
bool yes_no_box(std::string_view cp866_question);
