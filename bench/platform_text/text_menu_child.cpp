// A bare menu on the terminal backend: five items of 23 characters, the
// selected one in black on light grey. 'j' moves the selection down, Esc
// ends the program.
#include <cstdio>
#include <string>

#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"

enum { MENU_ITEMS = 5, MENU_ROW = 8, MENU_COL = 28 };

static void menu_item(int i, bool selected) {
  char text[64];
  snprintf(text, sizeof text, "  menu item number %d   ", i + 1);  // 23 characters
  if (selected) text_set_colour(0, 7);
  else text_set_colour(14, 0);
  text_locate(MENU_ROW + 2 * i, MENU_COL, false);
  text_write(std::string(text, 23));
}

int main() {
  std::string error;
  if (!text_start(&error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  text_set_colour(7, 0);
  text_locate(1, 20, false);
  text_write("A menu with a help line below");
  text_locate(25, 12, false);
  text_write("keys: j moves down, Esc leaves");
  int sel = 0;
  for (int i = 0; i < MENU_ITEMS; ++i) menu_item(i, i == sel);
  for (;;) {
    Key k = text_read_key();
    if (k.ch == 27) text_exit(0);
    if (k.ch == 'j') {
      menu_item(sel, false);
      sel = (sel + 1) % MENU_ITEMS;
      menu_item(sel, true);
    }
  }
}
