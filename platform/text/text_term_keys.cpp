// The terminal's keys as the DOS pair, decoded from the bytes the terminal
// sends. The terminal's keypad mode stays off and every escape sequence is
// decoded here from the bytes, not from the terminfo entry of TERM: over
// SSH or in a multiplexer the keys come from whatever terminal the user
// sits at, which need not be the one TERM names. The sequences of xterm, VT220,
// rxvt, PuTTY, the Linux console and tmux are known; modifiers (CSI 1;5A)
// are ignored, so Ctrl+Up is Up. A sequence that is not known is read to
// its end and dropped, never taken as Esc followed by characters.
#include "platform/text/text_term_keys.h"

#include <string>

#include "platform/base/cp866.h"

static const char ESC_BYTE = 27;

// Scan codes of the function keys F1-F12 (F11 and F12 have their own).
static bool term_fkey(int n, Key* k) {
  if (n >= 1 && n <= 10) *k = key_ext(uint8_t(SC_F1 + n - 1));
  else if (n == 11) *k = key_ext(TERM_SC_F11);
  else if (n == 12) *k = key_ext(TERM_SC_F12);
  else return false;
  return true;
}

static bool term_decode_char(char32_t wc, Key* k) {
  if (wc == 127) {  // most terminals send DEL for Backspace
    *k = key_char(KEY_BACKSPACE);
    return true;
  }
  int b = cp866_from_unicode(char32_t(wc));
  if (b <= 0) return false;  // no CP866 code (or NUL): dropped
  *k = key_char(uint8_t(b));
  return true;
}

// The rest of a sequence once its introducer has come: the terminal sends
// a key in one write, so it is already there unless the link split it; a
// started sequence is therefore waited for longer than a lone Esc.
static int term_sequence_wait_ms(const TermKeys* t) {
  return t->esc_delay_ms > TERM_SEQUENCE_WAIT_MS ? t->esc_delay_ms : TERM_SEQUENCE_WAIT_MS;
}

// The next character within timeout_ms (-1: no limit), its UTF-8 bytes
// put together here: a byte that cannot start or continue a character (a
// terminal set to an 8-bit character set) is dropped alone, so it never
// takes the keys after it along. False when nothing came in time.
static bool term_next_char(TermKeys* t, int timeout_ms, char32_t* out) {
  if (t->have_pushback) {
    t->have_pushback = false;
    *out = t->pushback;
    return true;
  }
  for (;;) {
    int b = t->next_byte(t->ctx, timeout_ms);
    if (b < 0) return false;
    if (b < 0x80) {
      *out = char32_t(b);
      return true;
    }
    int more;
    if (b >= 0xC2 && b <= 0xDF) more = 1;
    else if (b >= 0xE0 && b <= 0xEF) more = 2;
    else if (b >= 0xF0 && b <= 0xF4) more = 3;
    else continue;  // not a lead byte
    char bytes[4] = {char(b)};
    bool whole = true;
    for (int i = 0; i < more; ++i) {
      int c = t->next_byte(t->ctx, term_sequence_wait_ms(t));
      if (c < 0) { whole = false; break; }
      if ((c & 0xC0) != 0x80) {
        whole = false;
        if (c < 0x80) {  // a new character: read as typed
          t->pushback = char32_t(c);
          t->have_pushback = true;
        }
        break;
      }
      bytes[i + 1] = char(c);
    }
    if (!whole) {
      if (t->have_pushback) {
        t->have_pushback = false;
        *out = t->pushback;
        return true;
      }
      continue;
    }
    // Put together, the bytes are read by the one decoder: an overlong form
    // or a surrogate gives no key, as a stray byte does.
    size_t at = 0;
    long wc = utf8_next(std::string_view(bytes, size_t(more + 1)), &at);
    if (wc < 0) continue;
    *out = char32_t(wc);
    return true;
  }
}

static void term_push_back(TermKeys* t, char32_t wc) {
  t->pushback = wc;
  t->have_pushback = true;
}

// The final bytes that name the same key after CSI and after SS3: the cursor
// keys, Home, End and F1-F4.
static bool term_cursor_final(char32_t final, Key* k) {
  switch (final) {
    case 'A': *k = key_ext(SC_UP); return true;
    case 'B': *k = key_ext(SC_DOWN); return true;
    case 'C': *k = key_ext(SC_RIGHT); return true;
    case 'D': *k = key_ext(SC_LEFT); return true;
    case 'H': *k = key_ext(SC_HOME); return true;
    case 'F': *k = key_ext(SC_END); return true;
    case 'P': case 'Q': case 'R': case 'S': return term_fkey(int(final - 'P') + 1, k);
    default: return false;
  }
}

// A key named by a CSI sequence: parameters, intermediate bytes, final byte.
static bool term_csi_key(const std::string& params, const std::string& inter, char32_t final, Key* k) {
  if (!inter.empty()) return false;
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return false;  // private (<=>?): no key
  int n = atoi(params.c_str());  // the first number; modifiers after ';' are ignored
  if (term_cursor_final(final, k)) return true;  // modified F1-F4 of xterm too: CSI 1;2P
  switch (final) {
    case 'Z': *k = key_ext(SC_SHIFT_TAB); return true;
    case '~':  // VT220, xterm, PuTTY, the Linux console, tmux
    case '$':  // rxvt: with Shift
    case '^':  // rxvt: with Ctrl
    case '@':  // rxvt: with Ctrl and Shift
      switch (n) {
        case 1: case 7: *k = key_ext(SC_HOME); return true;  // 7, 8: rxvt
        case 4: case 8: *k = key_ext(SC_END); return true;
        case 2: *k = key_ext(SC_INS); return true;
        case 3: *k = key_ext(SC_DEL); return true;
        case 5: *k = key_ext(SC_PGUP); return true;
        case 6: *k = key_ext(SC_PGDN); return true;
        case 11: case 12: case 13: case 14: case 15: return term_fkey(n - 10, k);
        case 17: case 18: case 19: case 20: case 21: return term_fkey(n - 11, k);
        case 23: case 24: return term_fkey(n - 12, k);
        default: return false;
      }
    default: return false;
  }
}

// After ESC [ (or the one-byte CSI): read the sequence to its end.
static bool term_read_csi(TermKeys* t, Key* k) {
  int wait = term_sequence_wait_ms(t);
  char32_t c;
  if (!term_next_char(t, wait, &c)) return false;
  if (c == '[') {  // the Linux console's F1-F5: ESC [ [ A .. ESC [ [ E
    if (!term_next_char(t, wait, &c)) return false;
    if (c >= 'A' && c <= 'E') return term_fkey(int(c - 'A') + 1, k);
    if (c < 0x40 || c > 0x7E) term_push_back(t, c);
    return false;
  }
  std::string params, inter;
  for (;;) {
    if (c >= 0x30 && c <= 0x3F) {
      if (params.size() < TERM_SEQUENCE_MAX) params += char(c);
    } else if (c == '$') {
      // rxvt ends Shift+key with it; elsewhere an intermediate byte, but no
      // key of any terminal has one, so it ends the sequence here as well.
      break;
    } else if (c >= 0x20 && c <= 0x2F) {
      if (inter.size() < TERM_SEQUENCE_MAX) inter += char(c);
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      // A control character or a non-ASCII one cannot be part of it: the
      // broken sequence is dropped and that character read as typed.
      term_push_back(t, c);
      return false;
    }
    if (!term_next_char(t, wait, &c)) return false;
  }
  return term_csi_key(params, inter, c, k);
}

// After ESC O (or the one-byte SS3): cursor keys in application mode, F1-F4,
// the numeric keypad in application mode.
static bool term_read_ss3(TermKeys* t, Key* k) {
  int wait = term_sequence_wait_ms(t);
  char32_t c;
  if (!term_next_char(t, wait, &c)) return false;
  while ((c >= '0' && c <= '9') || c == ';')  // a modifier, as older xterms send it
    if (!term_next_char(t, wait, &c)) return false;
  if (term_cursor_final(c, k)) return true;
  switch (c) {
    case 'M': *k = key_char(KEY_ENTER); return true;
    case 'I': *k = key_char(KEY_TAB); return true;
    case 'X': *k = key_char('='); return true;
    default: break;
  }
  if (c >= 'j' && c <= 'y') {  // keypad * + , - . / 0-9
    static const char KEYPAD[] = "*+,-./0123456789";
    *k = key_char(uint8_t(KEYPAD[c - 'j']));
    return true;
  }
  if (c < 0x40 || c > 0x7E) term_push_back(t, c);
  return false;
}

// The key that starts with character wc, reading the rest of its sequence;
// false when it gives no DOS key (dropped).
static bool term_decode(TermKeys* t, char32_t wc, Key* k) {
  if (wc == 0x9B) return term_read_csi(t, k);  // one-byte CSI and SS3 of 8-bit terminals
  if (wc == 0x8F) return term_read_ss3(t, k);
  if (wc != char32_t(ESC_BYTE)) return term_decode_char(wc, k);
  char32_t c;
  if (!term_next_char(t, t->esc_delay_ms, &c)) {  // nothing followed: Esc itself
    *k = key_char(KEY_ESC);
    return true;
  }
  if (c == '[') return term_read_csi(t, k);
  if (c == 'O') return term_read_ss3(t, k);
  if (c == char32_t(ESC_BYTE) || c < 0x20 || c == 0x7F) {
    // Esc, then a new sequence or a control key (Enter, Backspace) that
    // came close behind it: both are kept.
    term_push_back(t, c);
    *k = key_char(KEY_ESC);
    return true;
  }
  return false;  // Alt with a character: no DOS key
}


int term_keys_next(TermKeys* t, int timeout_ms, Key* k) {
  char32_t c;
  if (!term_next_char(t, timeout_ms, &c)) return -1;
  return term_decode(t, c, k) ? 1 : 0;
}
