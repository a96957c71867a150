// Builders for key scripts. Keys typed as text get the scan code of the key
// that types them on a PC keyboard (US layout for Latin, the Russian layout
// for Cyrillic), as the graphics backend reports them; the text backends
// know no scan codes for characters and deliver 0 there.
#include "platform/base/script.h"

#include <cassert>

#include "platform/base/cp866.h"

namespace {

// Scan code of each printable ASCII character, 0x20-0x7E.
constexpr uint8_t ASCII_SCAN[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Scan code of the 32 Cyrillic letters А-Я on the Russian layout.
constexpr uint8_t CYRILLIC_SCAN[32] = {
    0x21, 0x33, 0x20, 0x16, 0x26, 0x14, 0x27, 0x19,  // А Б В Г Д Е Ж З
    0x30, 0x10, 0x13, 0x25, 0x2F, 0x15, 0x24, 0x22,  // И Й К Л М Н О П
    0x23, 0x2E, 0x31, 0x12, 0x1E, 0x1A, 0x11, 0x2D,  // Р С Т У Ф Х Ц Ч
    0x17, 0x18, 0x1B, 0x1F, 0x32, 0x28, 0x34, 0x2C,  // Ш Щ Ъ Ы Ь Э Ю Я
};

uint8_t script_scan_of(uint8_t ch) {
  switch (ch) {
    case KEY_BACKSPACE: return SC_BACKSPACE;
    case KEY_TAB: return SC_TAB;
    case KEY_ENTER: return SC_ENTER;
    case KEY_ESC: return SC_ESC;
    default: break;
  }
  if (ch >= 0x20 && ch <= 0x7E) return ASCII_SCAN[ch - 0x20];
  if (ch >= 0x80 && ch <= 0x9F) return CYRILLIC_SCAN[ch - 0x80];  // А-Я
  if (ch >= 0xA0 && ch <= 0xAF) return CYRILLIC_SCAN[ch - 0xA0];  // а-п
  if (ch >= 0xE0 && ch <= 0xEF) return CYRILLIC_SCAN[ch - 0xE0 + 16];  // р-я
  if (ch == 0xF0 || ch == 0xF1) return 0x29;  // Ё ё
  return 0;
}

}  // namespace

void script_key(Script* s, Key k) {
  ScriptStep step{};
  step.kind = STEP_KEY;
  step.key = k;
  s->push_back(step);
}

void script_ext(Script* s, uint8_t scan) { script_key(s, key_ext(scan)); }

void script_text(Script* s, std::string_view utf8) {
  std::string bytes = utf8_to_cp866(utf8);
  // Every character of a test script must exist in CP866; a dropped one
  // would silently change what the test types.
  size_t code_points = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++code_points;
  assert(bytes.size() == code_points);
  (void)code_points;
  for (char c : bytes) {
    uint8_t ch = static_cast<uint8_t>(c);
    script_key(s, Key{ch, script_scan_of(ch)});
  }
}

void script_clock(Script* s, int hour, int minute, int second) {
  ScriptStep step{};
  step.kind = STEP_CLOCK;
  step.time = TimeOfDay{hour, minute, second, 0};
  s->push_back(step);
}
