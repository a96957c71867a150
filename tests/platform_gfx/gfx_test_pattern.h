// A lab-like test picture for the window and benchmark programs.
#pragma once

// Framed, titled panels with text in every font, a dashed line, dots,
// exclusive-or marks and a changed palette entry.
void gfx_draw_test_pattern();
// One framed panel with a title bar and a few text lines, as the labs draw.
void gfx_draw_test_panel(int x, int y, int w, int h, int colour, const char* cp866_title);
