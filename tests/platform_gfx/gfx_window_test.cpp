// The window backend's event loop on SDL's offscreen driver (no display
// needed): keys and text pushed as SDL events, closing the window, and
// reading keys with no window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/support/child_run.h"

namespace {

// Runs in the child process. The driver must be in the environment before gfx_start picks one. A
// failed start ends the child with status 2, so the parent's status check fails.
void start_offscreen() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  gfx_allow_offscreen_driver(true);
  std::string err;
  if (!gfx_start("window test", &err)) {
    std::printf("start failed: %s", err.c_str());
    std::exit(2);
  }
}

// The keycode stays 0: the key is told by its scancode and modifiers alone.
void push_key(SDL_EventType type, SDL_Scancode sc, int mod) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = Uint16(mod);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Text longer than the event's fixed buffer is cut, but still ends in a zero byte.
void push_text(const char* utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  SDL_PushEvent(&e);
}

TEST(Window, EventsArriveAsKeyPairsInOrder) {
  TempDir dir;
  std::string out;
  int status = run_in_child(dir.path.c_str(), [] {
    start_offscreen();
    std::printf("%d ", gfx_key_waiting());
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT);
    push_text("x");
    push_key(SDL_KEYUP, SDL_SCANCODE_X, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_L, KMOD_LSHIFT);
    push_text("Д");
    push_key(SDL_KEYUP, SDL_SCANCODE_L, KMOD_LSHIFT);
    push_text("Т");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F1, 0);
    std::printf("%d", gfx_key_waiting());
    for (int i = 0; i < 4; ++i) {
      Key k = gfx_read_key();
      std::printf(" %02X/%02X", k.scan, k.ch);
    }
    std::printf(" %d", gfx_key_waiting());
    gfx_exit(0);
  }, &out);
  EXPECT_EQ(status, 0) << out;
  // Eight events give four keys. Alt+X gives 2D/00 and its text "x" is dropped; Shift+L and the
  // text after it join into 26/84; text with no key press has scan 00; F1 needs no text. Key
  // releases give nothing. The leading "0 1" and the last 0 are gfx_key_waiting before, during and
  // after.
  EXPECT_NE(out.find("0 1 2D/00 26/84 00/92 3B/00 0"), std::string::npos) << out;
}

TEST(Window, ClosingTheWindowEndsTheProgramWithStatusZero) {
  for (bool window_event : {false, true}) {
    TempDir dir;
    std::string out;
    int status = run_in_child(dir.path.c_str(), [&] {
      start_offscreen();
      SDL_Event e;
      std::memset(&e, 0, sizeof e);
      if (window_event) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
      } else {
        e.type = SDL_QUIT;
      }
      SDL_PushEvent(&e);
      // Must not return: the close event ends the process inside this call. If it did return, the
      // child would leave with status 3 and the printed words.
      gfx_read_key();
      std::printf("read a key");
      std::exit(3);
    }, &out);
    EXPECT_EQ(status, 0) << window_event;
    EXPECT_EQ(out.find("read a key"), std::string::npos);
  }
}

TEST(Window, PresentingClearsTheChangeMark) {
  TempDir dir;
  int status = run_in_child(dir.path.c_str(), [] {
    start_offscreen();
    // Each check has its own exit status, 4 to 7, which tells the failed step without any output.
    gfx_put_pixel(5, 5, 3);
    if (!gfx_dirty()) std::exit(4);
    gfx_present();
    if (gfx_dirty()) std::exit(5);
    gfx_set_palette(3, GfxRgb{1, 2, 3});  // a palette change needs presenting too
    if (!gfx_dirty()) std::exit(6);
    // Asking for a key also presents the picture, so the mark is gone without gfx_present.
    gfx_key_waiting();
    if (gfx_dirty()) std::exit(7);
    gfx_exit(0);
  });
  EXPECT_EQ(status, 0);
}

TEST(Window, ReadingKeysWithoutGraphicsFailsInsteadOfHanging) {
  TempDir dir;
  std::string out;
  int status = run_in_child(dir.path.c_str(), [] {
    // No gfx_start came before, so this call itself has to end the child with status 1; returning
    // would give 3.
    gfx_read_key();
    std::exit(3);
  }, &out, 20);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("graphics are not initialised"), std::string::npos) << out;
}

}  // namespace
