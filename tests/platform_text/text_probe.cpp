// A tiny program on the real terminal backend for the end-to-end tests: it
// draws a few known cells and writes every key it gets as "[ch,scan]" on the
// screen. 'q' ends it, 'a' aborts, 'b' beeps, 'p' shows page 1 until the
// next key, '#' clears the keys shown so far, 'h' hangs (a busy loop that
// reads no key, as a program caught in a slow file would).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/cp866.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"

int main() {
  std::string error;
  if (!text_start(&error)) {
    fprintf(stderr, "text_probe: %s\n", error.c_str());
    return 1;
  }
  if (FILE* f = fopen("probe.pid", "w")) {
    fprintf(f, "%d\n", int(getpid()));
    fclose(f);
  }
  text_set_colour(7, 0);
  text_locate(1, 1, false);
  for (int b = 1; b < 32; ++b) text_write_char(uint8_t(b));
  text_write_char(0x7F);
  text_write_char(0x00);
  text_write_char('|');
  text_set_colour(14, 0);
  text_locate(2, 1, false);
  text_write(cp866("Привет, мир! Ёё ░▒▓█ ═║╔╗"));
  text_locate(3, 1, false);
  for (int fg = 0; fg < 16; ++fg) {
    text_set_colour(fg, 1);
    text_write_char(uint8_t(fg < 10 ? '0' + fg : 'A' + fg - 10));
  }
  text_set_colour(15, 4);
  text_write(" err ");
  text_set_pages(1, 0);
  text_set_colour(11, 0);
  text_clear();
  text_write("page one");
  text_set_pages(0, 0);
  text_set_colour(7, 0);
  text_locate(4, 1, false);
  text_write("ready");
  text_locate(5, 1, true);
  int clearings = 0;
  for (;;) {
    Key k = text_read_key();
    if (text_shown_page() == 1) text_set_pages(0, 0);
    if (k.ch == 'q') text_exit(0);
    if (k.ch == 'a') abort();  // a crash
    if (k.ch == 'b') text_beep();
    if (k.ch == 'p') text_set_pages(0, 1);
    if (k.ch == 'h') {
      text_locate(4, 1, false);
      text_write("hanging");
      text_present();
      volatile unsigned long spin = 0;
      for (;;) spin = (unsigned long)spin + 1UL;
    }
    if (k.ch == '#') {  // row 4 then counts the clearings: "ready 1", "ready 2", ...
      for (int r = 5; r <= 24; ++r) {
        text_locate(r, 1, false);
        for (int c = 1; c < 80; ++c) text_write_char(' ');  // column 80 would scroll
      }
      char line[32];
      snprintf(line, sizeof line, "ready %d", ++clearings);
      text_locate(4, 1, false);
      text_write(line);
      text_locate(5, 1, true);
      continue;
    }
    char buf[16];
    snprintf(buf, sizeof buf, "[%d,%d]", k.ch, k.scan);
    text_write(buf);
  }
}
