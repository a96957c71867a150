// Inside the graphics platform's browser build: the key wait that both the
// canvas (gfx_window_browser.cpp) and the lab's console lines
// (console_browser.cpp) use. The page's script keeps the keyboard events in
// a queue of its own; a wait gives the tab back to the browser (Asyncify)
// until one arrives.
#pragma once
#include "platform/base/keys.h"

// The next PC key; with present set the canvas shows the surface first.
Key gfx_browser_wait_key(bool present);
// The page's keyboard events turned into keys so far; true when one waits.
bool gfx_browser_key_ready();
