/*
 * Paints a fixed 640x480 scene through the gfx calls: a background, two panels from one shared
 * routine, then separate lines, text and marks on top. Colours, line style, text style and write
 * mode stay set from one call to the next, so the order of the calls decides the picture.
 */
#include "tests/platform_gfx/gfx_test_pattern.h"

#include <cstdio>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

void gfx_draw_test_panel(int x, int y, int w, int h, int colour, const char* title) {
  gfx_set_colour(0);
  gfx_rectangle(x - 1, y - 1, x + w + 1, y + h + 1);
  // Room for the title: 20 pixels above the body, 5 on the other sides. The panel at (20, 30)
  // sized 180x60 gets an outer frame from (15, 10) to (205, 95).
  gfx_rectangle(x - 5, y - 20, x + w + 5, y + h + 5);
  gfx_set_colour(8);
  for (int i = 2; i <= 4; ++i) gfx_rectangle(x - i, y - i, x + w + i, y + h + i);
  gfx_set_fill_colour(8);
  gfx_bar(x - 4, y - 19, x + w + 4, y - 3);
  gfx_set_colour(15);
  gfx_text(x + w / 2 - gfx_text_width(title) / 2, y - 14, title);
  gfx_set_fill_colour(colour);
  gfx_bar(x, y, x + w, y + h);
  gfx_set_colour(10);
  gfx_text(x + 4, y + 4, cp866("Число строк:"));
  gfx_text(x + 4, y + 14, "0123456789");
}

void gfx_draw_test_pattern() {
  gfx_set_fill_colour(3);
  gfx_bar(0, 0, 639, 479);
  gfx_draw_test_panel(20, 30, 180, 60, 1, cp866("Схема построения КП").bytes);
  gfx_draw_test_panel(240, 30, 150, 60, 4, cp866("Предупреждение").bytes);
  gfx_set_colour(7);
  gfx_set_line_style(0xF0F0);
  gfx_line(20, 120, 400, 150);
  gfx_set_line_style(GFX_SOLID);
  gfx_set_colour(10);
  for (int i = 0; i < 10; ++i) gfx_circle(30 + 12 * i, 170, 1);
  gfx_circle(500, 100, 40);
  gfx_set_colour(12);
  gfx_set_text_style(GFX_FONT_SMALL, GFX_HORIZONTAL, 4);
  gfx_text(30, 190, cp866("12 Д Т"));
  gfx_set_text_style(GFX_FONT_SMALL, GFX_UPWARDS, 4);
  gfx_text(30, 210, "10");
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 2);
  gfx_set_colour(14);
  gfx_text(400, 310, cp866("Alt+X - Выход"));
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 1);
  gfx_set_write_mode(GFX_XOR);
  gfx_set_colour(15);
  gfx_rectangle(100, 250, 300, 300);
  // Back to plain drawing, or the text and bar below would be combined with the background.
  gfx_set_write_mode(GFX_COPY);
  gfx_set_colour(0);
  gfx_text(12, 460, cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя ░▒▓█"));
  gfx_set_palette(6, GfxRgb{0x20, 0x40, 0x60});
  gfx_set_fill_colour(6);
  gfx_bar(600, 440, 630, 470);
}
