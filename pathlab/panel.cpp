// The panel pool and the panel drawing.
#include "pathlab/panel.h"

#include "pathlab/lab_text.h"

static PanelPool g_panels;

// The one check of handles for the functions below: 0, a number out of range or a free slot gives
// nullptr, and the caller then does nothing.
static Panel* panel_slot(int handle) {
  if (handle <= 0 || handle >= PANEL_SLOTS) return nullptr;
  Panel* p = &g_panels.slots[handle];
  return p->in_use ? p : nullptr;
}

// Overwriting a slot also drops its title and saved image, and makes handles given out earlier
// invalid.
void panel_pool_reset() {
  for (Panel& p : g_panels.slots) p = Panel{};
}

int panel_pool_used() {
  int n = 0;
  for (int h = 1; h < PANEL_SLOTS; ++h) n += g_panels.slots[h].in_use;
  return n;
}

const Panel* panel_get(int handle) { return panel_slot(handle); }

// Fills in a slot but draws nothing; the panel appears with panel_draw. Coordinates and sizes are
// narrowed to 16 bits.
int panel_create(int x, int y, int w, int h, int colour, std::string_view title, bool save_under) {
  for (int handle = 1; handle < PANEL_SLOTS; ++handle) {
    Panel* p = &g_panels.slots[handle];
    if (p->in_use) continue;
    *p = Panel{};
    p->title = lab_bounded(title, PANEL_TITLE_MAX);
    p->x = int16_t(x);
    p->y = int16_t(y);
    p->w = int16_t(w);
    p->h = int16_t(h);
    p->colour = int16_t(colour);
    p->in_use = true;
    p->save_under = save_under;
    // Room for the whole covered area; the + 1 counts both edge pixels. An interior of 40 by 150
    // needs 51 * 176 = 8976 pixels.
    if (save_under) p->saved.pixels.reserve(size_t(w + 2 * PANEL_FRAME + 1) * (h + PANEL_TITLE_BAR + PANEL_FRAME + 1));
    return handle;
  }
  return 0;
}

void panel_draw(int handle) {
  Panel* p = panel_slot(handle);
  if (!p) return;
  int x = p->x, y = p->y, w = p->w, h = p->h;
  // Must precede the drawing, or the saved image would hold the panel instead of what it covers.
  if (p->save_under) gfx_save(x - PANEL_FRAME, y - PANEL_TITLE_BAR, x + w + PANEL_FRAME, y + h + PANEL_FRAME, &p->saved);
  gfx_set_colour(COLOUR_BLACK);
  gfx_rectangle(x - 1, y - 1, x + w + 1, y + h + 1);
  // This outermost border lies exactly on the edge of the saved area, so its 5 and 20 must agree
  // with PANEL_FRAME and PANEL_TITLE_BAR.
  gfx_rectangle(x - 5, y - 20, x + w + 5, y + h + 5);
  gfx_set_colour(COLOUR_DARK_GREY);
  for (int i = 2; i <= 4; ++i) gfx_rectangle(x - i, y - i, x + w + i, y + h + i);
  gfx_set_fill_colour(COLOUR_DARK_GREY);
  gfx_bar(x - 4, y - 19, x + w + 4, y - 3);
  lab_default_font();
  gfx_set_colour(COLOUR_WHITE);
  // Centres the title: with w = 40 and a title 24 pixels wide it starts at x + 8.
  gfx_text(x + w / 2 - gfx_text_width(p->title) / 2, y - 14, p->title);
  gfx_set_fill_colour(p->colour);
  gfx_bar(x, y, x + w, y + h);
}

void panel_restore_under(int handle) {
  Panel* p = panel_slot(handle);
  // A width of 0 means that no image has been saved, as before the first panel_draw.
  if (!p || !p->save_under || p->saved.width == 0) return;
  gfx_restore(p->x - PANEL_FRAME, p->y - PANEL_TITLE_BAR, p->saved);
}

void panel_free(int handle) {
  Panel* p = panel_slot(handle);
  if (p) *p = Panel{};  // releases the saved image
}

// Changes the stored position alone; the screen stays as it is until the next panel_draw.
void panel_move(int handle, int x, int y) {
  Panel* p = panel_slot(handle);
  if (!p) return;
  p->x = int16_t(x);
  p->y = int16_t(y);
}

void panel_line(int handle, int x1, int y1, int x2, int y2) {
  if (Panel* p = panel_slot(handle)) gfx_line(p->x + x1, p->y + y1, p->x + x2, p->y + y2);
}

void panel_bar(int handle, int x1, int y1, int x2, int y2) {
  if (Panel* p = panel_slot(handle)) gfx_bar(p->x + x1, p->y + y1, p->x + x2, p->y + y2);
}

void panel_rect(int handle, int x1, int y1, int x2, int y2) {
  if (Panel* p = panel_slot(handle)) gfx_rectangle(p->x + x1, p->y + y1, p->x + x2, p->y + y2);
}

void panel_circle(int handle, int x, int y, int radius) {
  if (Panel* p = panel_slot(handle)) gfx_circle(p->x + x, p->y + y, radius);
}

void panel_text(int handle, int x, int y, std::string_view text) {
  if (Panel* p = panel_slot(handle)) gfx_text(p->x + x, p->y + y, text);
}
