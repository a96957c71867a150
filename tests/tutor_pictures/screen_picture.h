// tutor's 80x25 text screen as a picture: every cell drawn with the PC's
// 8x8 CP866 font of the graphics screen in its colour pair, each glyph row
// doubled (8x16 cells, 640x400 pixels), as a PC's monitor showed the
// 200-line text mode stretched to its height.
#pragma once

#include "platform/text/text_screen.h"

enum {
  PICTURE_CELL_W = 8,
  PICTURE_CELL_H = 16,
  PICTURE_W = int(TEXT_COLS) * PICTURE_CELL_W,
  PICTURE_H = int(TEXT_ROWS) * PICTURE_CELL_H
};
// The cursor, when shown, is the PC's underline: these pixel rows of its cell.
enum { PICTURE_CURSOR_TOP = 13, PICTURE_CURSOR_BOTTOM = 14 };

// Draws page `page` of the text screen model (text_screen.h) into the top
// PICTURE_H rows of the graphics surface (gfx.h), the cursor included when
// it is shown and the page is the one shown. The rows below are cleared.
void picture_draw(int page);
// Writes what picture_draw drew as a PNG of PICTURE_W x PICTURE_H pixels in
// the PC's 16 colours; false when the file cannot be written.
bool picture_write_png(const char* path);
