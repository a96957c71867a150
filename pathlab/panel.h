// Panels: framed, titled rectangles of the graphics screen that can save the
// area they cover and put it back, with drawing in interior coordinates.
//
// A panel covers (x-5, y-20)-(x+w+5, y+h+5) around its interior (x, y, w, h):
// a 5-pixel frame left, right and below and a 20-pixel title bar above.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/gfx.h"

enum {
  PANEL_SLOTS = 41,  // handles 0..40; 0 is never handed out
  PANEL_TITLE_MAX = 255,
  PANEL_FRAME = 5,
  PANEL_TITLE_BAR = 20,
};

struct Panel {
  std::string title;
  int16_t x = 0, y = 0, w = 0, h = 0;
  int16_t colour = 0;
  bool in_use = false;
  bool save_under = false;
  GfxImage saved;  // the covered area at the last panel_draw
};

struct PanelPool {
  Panel slots[PANEL_SLOTS];
};

void panel_pool_reset();
// Number of panels in use (for checks of the pool's bounds).
int panel_pool_used();
const Panel* panel_get(int handle);  // nullptr for a free or invalid handle

// The lowest free handle from 1 up, or 0 when all 40 are taken (nothing is
// then created and every operation on handle 0 does nothing).
int panel_create(int x, int y, int w, int h, int colour, std::string_view title, bool save_under);
void panel_draw(int handle);
void panel_restore_under(int handle);
void panel_free(int handle);
void panel_move(int handle, int x, int y);

// Screen primitives in interior coordinates, with the current colour, line
// style, fill and font.
void panel_line(int handle, int x1, int y1, int x2, int y2);
void panel_bar(int handle, int x1, int y1, int x2, int y2);
void panel_rect(int handle, int x1, int y1, int x2, int y2);
void panel_circle(int handle, int x, int y, int radius);
void panel_text(int handle, int x, int y, std::string_view text);
