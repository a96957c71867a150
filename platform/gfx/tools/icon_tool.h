// The labs' icon tools: each lab draws its icon in draw_icon(); the shared
// main() in icon_tool.cpp checks the arguments and writes the picture.
//
//   <lab>_make_icon <output.png> <scale 1-16>
#pragma once

// The icon is ICON_SIZE x ICON_SIZE pixels of the 16-colour surface, drawn
// from its top left corner; larger icons enlarge each pixel.
enum { ICON_SIZE = 32 };

// Draws the lab's icon on the reset surface.
void draw_icon();
