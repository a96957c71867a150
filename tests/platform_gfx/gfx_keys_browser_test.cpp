// Browser keyboard events (KeyboardEvent.code and .key) to PC keys, as the
// browser build of the labs gets them: Latin and Russian layouts, the keys
// a page must keep from the browser, modifiers, and keys the PC had not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx_keys.h"
#include "tests/platform_gfx/gfx_keys_show.h"

namespace {

// Replays browser key events through the key translator and compares the PC keys that come out
// with a table. Each row's events, mostly a press and its release, run through one fresh
// translator state, and the collected keys are compared as hex text. A second test bypasses the
// events and checks the lookup from code name to scan code directly, by counting along the
// keyboard rows.
struct BrowserEvent {
  bool down;
  // Names the physical key, so it stays the same across layouts: KeyQ comes with q, Q or й in the
  // table below.
  const char* code;
  const char* key;
  int modifiers;
};

std::vector<Key> feed(const std::vector<BrowserEvent>& events) {
  GfxKeyState s;
  // The state is new for each list, so a key held in one case cannot affect the next; within a
  // list it carries over from event to event.
  gfx_keys_reset(&s);
  std::vector<Key> keys;
  for (const BrowserEvent& e : events) {
    Key out[GFX_KEYS_MAX_OUT];
    int n = gfx_keys_on_browser(&s, e.down, e.code, e.key, e.modifiers, out);
    // One event may yield no key, as with a lone Shift, so only the first n entries of out are
    // taken.
    keys.insert(keys.end(), out, out + n);
  }
  return keys;
}

// A key pressed and let go, as a browser reports it.
std::vector<BrowserEvent> press(const char* code, const char* key, int modifiers = 0) {
  return {{true, code, key, modifiers}, {false, code, key, modifiers}};
}

// Takes the first CP866 byte, so the argument must be one character and not empty: ru("Ж") is
// 0x86.
uint8_t ru(const char* utf8) { return uint8_t(utf8_to_cp866(utf8)[0]); }

struct BrowserCase {
  const char* name;
  std::vector<BrowserEvent> events;
  std::vector<Key> expected;
};

TEST(BrowserKeys, LayoutsModifiersAndTheKeysABrowserWouldTake) {
  const int SHIFT = GFX_BROWSER_SHIFT, ALT = GFX_BROWSER_ALT, CTRL = GFX_BROWSER_CTRL;
  // Expected keys are written character first, then scan code, while gfx_keys_show prints the scan
  // code first: {'q', 0x10} appears as (10,71).
  const BrowserCase cases[] = {
      {"latin letter", press("KeyQ", "q"), {{'q', 0x10}}},
      {"latin capital", press("KeyQ", "Q", SHIFT), {{'Q', 0x10}}},
      {"cyrillic on the same key", press("KeyQ", "й"), {{ru("й"), 0x10}}},
      {"cyrillic capital", press("Semicolon", "Ж", SHIFT), {{ru("Ж"), 0x27}}},
      {"cyrillic yo on the grave key", press("Backquote", "ё"), {{ru("ё"), 0x29}}},
      {"digit", press("Digit7", "7"), {{'7', 0x08}}},
      {"space", press("Space", " "), {{' ', 0x39}}},
      {"enter", press("Enter", "Enter"), {{KEY_ENTER, 0x1C}}},
      {"keypad enter", press("NumpadEnter", "Enter"), {{KEY_ENTER, 0x1C}}},
      {"escape", press("Escape", "Escape"), {{KEY_ESC, 0x01}}},
      {"backspace", press("Backspace", "Backspace"), {{KEY_BACKSPACE, 0x0E}}},
      {"tab", press("Tab", "Tab"), {{KEY_TAB, 0x0F}}},
      {"shift tab", press("Tab", "Tab", SHIFT), {{0, 0x0F}}},
      {"f1", press("F1", "F1"), {{0, 0x3B}}},
      {"arrows", {press("ArrowUp", "ArrowUp")[0], press("ArrowDown", "ArrowDown")[0],
                  press("ArrowLeft", "ArrowLeft")[0], press("ArrowRight", "ArrowRight")[0]},
       {{0, 72}, {0, 80}, {0, 75}, {0, 77}}},
      {"page keys", {press("PageUp", "PageUp")[0], press("PageDown", "PageDown")[0], press("Home", "Home")[0],
                     press("End", "End")[0], press("Insert", "Insert")[0], press("Delete", "Delete")[0]},
       {{0, 73}, {0, 81}, {0, 71}, {0, 79}, {0, 82}, {0, 83}}},
      {"alt x types no x", press("KeyX", "x", ALT), {{0, 0x2D}}},
      {"alt x on a russian layout", press("KeyX", "ч", ALT), {{0, 0x2D}}},
      {"ctrl c", press("KeyC", "c", CTRL), {{3, 0x2E}}},
      {"altgr gives a character, not alt", press("Digit3", "№", GFX_BROWSER_ALTGRAPH | ALT), {{0xFC, 0x04}}},
      {"keypad digit with num lock", press("Numpad4", "4", GFX_BROWSER_NUMLOCK), {{'4', 0x4B}}},
      {"keypad digit without num lock", press("Numpad4", "ArrowLeft"), {{0, 0x4B}}},
      {"modifiers alone", {{true, "ShiftLeft", "Shift", SHIFT}, {false, "ShiftLeft", "Shift", 0}}, {}},
      {"dead key counts as a key", press("BracketLeft", "Dead"), {{0, 0x1A}}},
      {"unknown code with text", press("", "a"), {{'a', 0}}},
      {"unknown code without text", press("AudioVolumeUp", "AudioVolumeUp"), {}},
      // The 102nd key (beside the left Shift) is not the backslash key.
      {"the 102nd key", press("IntlBackslash", "\\"), {{'\\', 0x56}}},
      {"the backslash key", press("Backslash", "\\"), {{'\\', 0x2B}}},
  };
  for (const BrowserCase& c : cases) EXPECT_EQ(gfx_keys_show(feed(c.events)), gfx_keys_show(c.expected)) << c.name;
}

// The code names of the letter rows give the PC scan codes in order, so one
// wrong entry shows.
TEST(BrowserKeys, LetterRowsInScanCodeOrder) {
  // Letters in a row have consecutive scan codes, so a code is the row's first plus the index: E
  // has index 2 in the top row, giving 0x10 + 2 = 0x12.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const uint8_t first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i) {
      std::string code = std::string("Key") + rows[r][i];
      EXPECT_EQ(gfx_keys_pc_scan(gfx_keys_sdl_from_code(code.c_str())), first[r] + i) << code;
    }
  // The 0 key sits after 9, so it is the tenth step: 10 % 10 names Digit0, and its scan code is 1
  // + 10 = 0x0B.
  for (int d = 1; d <= 10; ++d) {
    std::string code = "Digit" + std::to_string(d % 10);
    EXPECT_EQ(gfx_keys_pc_scan(gfx_keys_sdl_from_code(code.c_str())), 1 + d) << code;
  }
  // F1 gives 0x3B and F10 gives 0x44; the run stops there because the PC codes of F11 and F12 do
  // not follow on.
  for (int f = 1; f <= 10; ++f) {
    std::string code = "F" + std::to_string(f);
    EXPECT_EQ(gfx_keys_pc_scan(gfx_keys_sdl_from_code(code.c_str())), 0x3A + f) << code;
  }
  EXPECT_EQ(gfx_keys_sdl_from_code(nullptr), 0);
  EXPECT_EQ(gfx_keys_sdl_from_code("keyq"), 0);  // code names are exact
}

}  // namespace
