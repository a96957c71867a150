// The 16 colours of the PC's screens by name: the colours of the text screen
// (foreground and background) and the palette indices of the graphics screen
// in its standard palette.
#pragma once

enum {
  COLOUR_BLACK = 0,
  COLOUR_BLUE = 1,
  COLOUR_GREEN = 2,
  COLOUR_CYAN = 3,
  COLOUR_RED = 4,
  COLOUR_MAGENTA = 5,
  COLOUR_BROWN = 6,
  COLOUR_LIGHT_GREY = 7,
  COLOUR_DARK_GREY = 8,
  COLOUR_LIGHT_BLUE = 9,
  COLOUR_LIGHT_GREEN = 10,
  COLOUR_LIGHT_CYAN = 11,
  COLOUR_LIGHT_RED = 12,
  COLOUR_LIGHT_MAGENTA = 13,
  COLOUR_YELLOW = 14,
  COLOUR_WHITE = 15,
};
