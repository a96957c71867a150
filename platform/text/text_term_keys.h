// The terminal's keys as the DOS pair (a character, or 0 and a scan code),
// decoded from the bytes a terminal sends: UTF-8 characters and the escape
// sequences of the common terminals. The terminal backend feeds it the
// bytes it reads; tests feed it bytes of their own.
#pragma once
#include "platform/base/keys.h"

enum {
  TERM_ESC_DELAY_MS = 25,       // a lone Esc counts as Esc after this long (ESCDELAY changes it)
  TERM_SEQUENCE_WAIT_MS = 500,  // at least this long for the rest of a started sequence
  TERM_SEQUENCE_MAX = 16,       // parameter bytes kept of one sequence (the rest is read, not kept)
  TERM_SC_F11 = 0x85,           // PC scan codes of F11 and F12
  TERM_SC_F12 = 0x86,
};

struct TermKeys {
  // The next byte (0-255) within timeout_ms (-1: no limit, 0: only one
  // already there), or -1 when none came in time.
  int (*next_byte)(void* ctx, int timeout_ms);
  void* ctx;
  int esc_delay_ms = TERM_ESC_DELAY_MS;
  bool have_pushback = false;  // a character read past the end of a sequence
  char32_t pushback = 0;
};

// Reads one character, or one sequence, within timeout_ms: 1 with *k its
// key; 0 when it gives no DOS key (dropped: read on); -1 when nothing came
// in time.
int term_keys_next(TermKeys* t, int timeout_ms, Key* k);
