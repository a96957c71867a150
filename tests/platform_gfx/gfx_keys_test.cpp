// The window's key table: SDL key and text events to PC keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx_keys.h"
#include "tests/platform_gfx/gfx_keys_show.h"

namespace {

// Runs lists of key down, text and key up events through the key translator and checks the PC keys
// that come out. A character and its scan code arrive in separate events, so the translator has to
// join them; several rows cover ways this pairing can go, such as text that never arrives, text
// without a key, or a new key before the text. Each list starts from a reset state, and the
// results are compared as hex strings, so a failure shows the keys.
enum EventKind { DOWN, UP, TEXT };

struct Event {
  EventKind kind;
  // Used by DOWN and UP; the TEXT events here leave it 0, and feed() does not pass it on for them.
  int scancode;
  int mod;
  // Read for TEXT alone and null otherwise. It may hold several characters: ДТ gives two keys.
  const char* text;
};

std::vector<Key> feed(const std::vector<Event>& events) {
  GfxKeyState s;
  gfx_keys_reset(&s);
  std::vector<Key> keys;
  for (const Event& e : events) {
    Key out[GFX_KEYS_MAX_OUT];
    // The modifiers of an UP event are not passed on, so a row's result depends on those of its
    // DOWN events.
    int n = e.kind == DOWN ? gfx_keys_on_down(&s, e.scancode, e.mod, out)
            : e.kind == UP ? gfx_keys_on_up(&s, e.scancode, out)
                           : gfx_keys_on_text(&s, e.text, out);
    keys.insert(keys.end(), out, out + n);
  }
  return keys;
}

// A typed key as SDL delivers it: key down, its text, key up.
std::vector<Event> typed(int scancode, int mod, const char* text) {
  std::vector<Event> e{{DOWN, scancode, mod, nullptr}};
  // Null text leaves the TEXT event out, as for Enter or the arrows, and also for the X whose text
  // never comes; that row still expects one key, with character 0.
  if (text) e.push_back({TEXT, 0, 0, text});
  e.push_back({UP, scancode, mod, nullptr});
  return e;
}

struct KeyCase {
  const char* name;
  std::vector<Event> events;
  std::vector<Key> expected;
};

TEST(KeyTable, EveryKeyTheLabsUse) {
  // Capital and small Т have different CP866 codes, 0x92 and 0xE2, but share the scan code of the
  // N key.
  const uint8_t DE = uint8_t(cp866("Д").view()[0]), TE = uint8_t(cp866("Т").view()[0]);
  const uint8_t te = uint8_t(cp866("т").view()[0]);
  // Alt+X is followed by its text x, yet the row expects a single key with character 0, so that
  // text must be swallowed. The row that types a plain x afterwards checks that the swallowing
  // does not outlast the Alt+X press.
  const KeyCase cases[] = {
      {"x", typed(SDL_SCANCODE_X, 0, "x"), {{'x', SC_X}}},
      {"Shift+X", typed(SDL_SCANCODE_X, KMOD_LSHIFT, "X"), {{'X', SC_X}}},
      {"Alt+X", typed(SDL_SCANCODE_X, KMOD_LALT, "x"), {{0, SC_X}}},
      {"Alt+Shift+X", typed(SDL_SCANCODE_X, KMOD_LALT | KMOD_LSHIFT, "X"), {{0, SC_X}}},
      {"X on the Cyrillic layout", typed(SDL_SCANCODE_X, 0, "ч"), {{uint8_t(cp866("ч").view()[0]), SC_X}}},
      {"y", typed(SDL_SCANCODE_Y, 0, "y"), {{'y', SC_Y}}},
      {"Y on the Cyrillic layout", typed(SDL_SCANCODE_Y, KMOD_LSHIFT, "Н"), {{uint8_t(cp866("Н").view()[0]), SC_Y}}},
      {"n", typed(SDL_SCANCODE_N, 0, "n"), {{'n', SC_N}}},
      {"Т on its key", typed(SDL_SCANCODE_N, KMOD_LSHIFT, "Т"), {{TE, SC_N}}},
      {"т on its key", typed(SDL_SCANCODE_N, 0, "т"), {{te, SC_N}}},
      {"Д on its key", typed(SDL_SCANCODE_L, KMOD_RSHIFT, "Д"), {{DE, 0x26}}},
      {"Д as text alone", {{TEXT, 0, 0, "Д"}}, {{DE, 0}}},
      {"two letters of text alone", {{TEXT, 0, 0, "ДТ"}}, {{DE, 0}, {TE, 0}}},
      {"1", typed(SDL_SCANCODE_1, 0, "1"), {{'1', SC_1}}},
      {"Shift+1", typed(SDL_SCANCODE_1, KMOD_LSHIFT, "!"), {{'!', SC_1}}},
      {"0", typed(SDL_SCANCODE_0, 0, "0"), {{'0', SC_0}}},
      {"space", typed(SDL_SCANCODE_SPACE, 0, " "), {{' ', 0x39}}},
      {"comma", typed(SDL_SCANCODE_COMMA, 0, ","), {{',', 0x33}}},
      {"keypad 5 with Num Lock", typed(SDL_SCANCODE_KP_5, KMOD_NUM, "5"), {{'5', 0x4C}}},
      {"Enter", typed(SDL_SCANCODE_RETURN, 0, nullptr), {{KEY_ENTER, SC_ENTER}}},
      {"keypad Enter", typed(SDL_SCANCODE_KP_ENTER, 0, nullptr), {{KEY_ENTER, SC_ENTER}}},
      {"Esc", typed(SDL_SCANCODE_ESCAPE, 0, nullptr), {{KEY_ESC, SC_ESC}}},
      {"Backspace", typed(SDL_SCANCODE_BACKSPACE, 0, nullptr), {{KEY_BACKSPACE, SC_BACKSPACE}}},
      {"Tab", typed(SDL_SCANCODE_TAB, 0, nullptr), {{KEY_TAB, SC_TAB}}},
      {"Shift+Tab", typed(SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr), {{0, SC_SHIFT_TAB}}},
      {"Up", typed(SDL_SCANCODE_UP, 0, nullptr), {{0, SC_UP}}},
      {"Down", typed(SDL_SCANCODE_DOWN, 0, nullptr), {{0, SC_DOWN}}},
      {"Left", typed(SDL_SCANCODE_LEFT, 0, nullptr), {{0, SC_LEFT}}},
      {"Right", typed(SDL_SCANCODE_RIGHT, KMOD_LSHIFT, nullptr), {{0, SC_RIGHT}}},
      {"Home", typed(SDL_SCANCODE_HOME, 0, nullptr), {{0, SC_HOME}}},
      {"End", typed(SDL_SCANCODE_END, 0, nullptr), {{0, SC_END}}},
      {"Page Down", typed(SDL_SCANCODE_PAGEDOWN, 0, nullptr), {{0, SC_PGDN}}},
      {"Insert", typed(SDL_SCANCODE_INSERT, 0, nullptr), {{0, SC_INS}}},
      {"Delete", typed(SDL_SCANCODE_DELETE, 0, nullptr), {{0, SC_DEL}}},
      {"F1", typed(SDL_SCANCODE_F1, 0, nullptr), {{0, SC_F1}}},
      {"F2", typed(SDL_SCANCODE_F2, 0, nullptr), {{0, SC_F2}}},
      {"keypad 8 without Num Lock", typed(SDL_SCANCODE_KP_8, 0, nullptr), {{0, SC_UP}}},
      {"Ctrl+C", typed(SDL_SCANCODE_C, KMOD_LCTRL, "c"), {{3, 0x2E}}},
      {"a key whose text never comes", typed(SDL_SCANCODE_X, 0, nullptr), {{0, SC_X}}},
      {"next key before the text", {{DOWN, SDL_SCANCODE_X, 0, nullptr}, {DOWN, SDL_SCANCODE_RETURN, 0, nullptr}},
       {{0, SC_X}, {KEY_ENTER, SC_ENTER}}},
      {"modifiers alone", typed(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, nullptr), {}},
      // Alt+X whose text never comes, still held: the next key's text is its own.
      {"a key typed while Alt+X is held",
       {{DOWN, SDL_SCANCODE_X, KMOD_LALT, nullptr}, {DOWN, SDL_SCANCODE_Y, 0, nullptr}, {TEXT, 0, 0, "y"},
        {UP, SDL_SCANCODE_Y, 0, nullptr}, {UP, SDL_SCANCODE_X, 0, nullptr}},
       {{0, SC_X}, {'y', SC_Y}}},
      {"a character with no CP866 code", typed(SDL_SCANCODE_E, 0, "€"), {{0, 0x12}}},
      {"Alt+X then x", [] {
         // Both presses go into one list because feed() resets the state at each call; in separate
         // lists, a leftover from Alt+X could not reach the second x.
         std::vector<Event> e = typed(SDL_SCANCODE_X, KMOD_LALT, "x");
         for (const Event& t : typed(SDL_SCANCODE_X, 0, "x")) e.push_back(t);
         return e;
       }(),
       {{0, SC_X}, {'x', SC_X}}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(gfx_keys_show(feed(c.events)), gfx_keys_show(c.expected)) << c.name;
}

TEST(KeyTable, ScanCodesDoNotDependOnLayoutOrShift) {
  // The same physical key always gives the same scan code, whatever text
  // the layout makes of it.
  const char* texts[] = {"q", "Q", "й", "Й"};
  for (const char* t : texts) {
    // The modifiers stay 0 even for the capitals, so the case of the character has to come from
    // the text.
    std::vector<Key> k = feed(typed(SDL_SCANCODE_Q, 0, t));
    // Ends the test before k[0] is read if no key came out.
    ASSERT_EQ(k.size(), 1u) << t;
    EXPECT_EQ(k[0].scan, 0x10) << t;
    EXPECT_EQ(k[0].ch, uint8_t(utf8_to_cp866(t)[0])) << t;
  }
  EXPECT_EQ(gfx_keys_pc_scan(SDL_SCANCODE_A), 0x1E);
  // M is six places after Z in the bottom row, so its code is 0x2C + 6 = 0x32.
  EXPECT_EQ(gfx_keys_pc_scan(SDL_SCANCODE_M), 0x32);
  EXPECT_EQ(gfx_keys_pc_scan(SDL_SCANCODE_9), 0x0A);
  // 0 means no scan code, the same value that a character arriving as text alone carries.
  EXPECT_EQ(gfx_keys_pc_scan(SDL_SCANCODE_UNKNOWN), 0);
}

}  // namespace
