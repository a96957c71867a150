/*
 * Turns numbers into text, cuts strings to a byte limit and selects the font for drawing and
 * measuring.
 */
#include "pathlab/lab_text.h"

#include "platform/gfx/gfx.h"

std::string lab_number(int value) { return std::to_string(value); }

std::string lab_bounded(std::string_view text, size_t max) {
  return std::string(text.substr(0, text.size() < max ? text.size() : max));
}

void lab_default_font() { gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 1); }
