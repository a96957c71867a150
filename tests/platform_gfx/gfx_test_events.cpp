/*
 * Feeds the window loop a zeroed SDL key-down event carrying just the Esc scancode, with no key-up
 * after it.
 */
#include "tests/platform_gfx/gfx_test_events.h"

#include <SDL.h>

void gfx_test_push_escape() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&e);
}
