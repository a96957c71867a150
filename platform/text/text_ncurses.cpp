// The terminal backend on ncursesw. It draws the page shown from the screen
// model, row by row where the model marks changes, and leaves it to ncurses
// to send only the cells that differ from what the terminal already shows.
//
// Sections: state, colours, drawing, keys, signals and start/restore.
#include "platform/base/keys.h"

// keys.h and curses.h both name KEY_BACKSPACE and KEY_ENTER (curses as
// macros): the DOS characters are taken under other names before curses
// comes in.
static constexpr uint8_t DOS_BACKSPACE = KEY_BACKSPACE;
static constexpr uint8_t DOS_ENTER = KEY_ENTER;

#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/cp866.h"
#include "platform/text/text_backend_impl.h"
#include "platform/text/text_screen.h"

enum {
  TERM_ESC_DELAY_MS = 25,  // a lone Esc counts as Esc after this long
  TERM_PAIRS_16 = 1 + 16 * 8,
  TERM_PAIRS_8 = 64,
  TERM_READ_FAILURES_MAX = 100,
};

//------------------------------------------------------------------------
// State
//------------------------------------------------------------------------

enum TermColourMode { TERM_MONO, TERM_COLOURS_8, TERM_COLOURS_16 };

struct TermState {
  bool started = false;
  SCREEN* screen = nullptr;
  TermColourMode colours = TERM_MONO;
  bool too_small = false;       // the notice is up instead of the page
  int beeps_sent = 0;           // text_beep_count() already sounded
  int cursor_state = -1;        // last curs_set value
  bool have_pending = false;    // a key read by text_key_waiting
  Key pending{};
};

static TermState g_term;
static volatile sig_atomic_t g_term_signal = 0;

static const char TERM_SMALL_NOTICE[] = "Окно меньше 80x25: увеличьте окно терминала";

//------------------------------------------------------------------------
// Colours: DOS numbers by name to the terminal's
//------------------------------------------------------------------------

// DOS colour 0-7 (black, blue, green, cyan, red, magenta, brown, light grey).
static const short TERM_DOS_COLOUR[8] = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

// Pair numbers on an 8-colour terminal: bg * 8 + fg, but light grey on black
// (7 on 0) takes pair 0, which is fixed to the terminal's default white on
// black, and black on black takes pair 7 instead.
static short term_pair8(int fg, int bg) {
  int p = bg * 8 + fg;
  if (p == 7) return 0;
  if (p == 0) return 7;
  return short(p);
}

static void term_init_colours() {
  g_term.colours = TERM_MONO;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= TERM_PAIRS_16) {
    g_term.colours = TERM_COLOURS_16;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(short(1 + fg * 8 + bg), short(TERM_DOS_COLOUR[fg & 7] + (fg & 8)), TERM_DOS_COLOUR[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= TERM_PAIRS_8) {
    g_term.colours = TERM_COLOURS_8;
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        if (term_pair8(fg, bg) != 0) init_pair(term_pair8(fg, bg), TERM_DOS_COLOUR[fg], TERM_DOS_COLOUR[bg]);
  }
}

static void term_attr(int fg, int bg, attr_t* attr, short* pair) {
  switch (g_term.colours) {
    case TERM_COLOURS_16:
      *attr = A_NORMAL;
      *pair = short(1 + fg * 8 + bg);
      return;
    case TERM_COLOURS_8:
      *attr = (fg & 8) ? A_BOLD : A_NORMAL;
      *pair = term_pair8(fg & 7, bg);
      return;
    case TERM_MONO:
      break;
  }
  *pair = 0;
  *attr = (bg != 0 ? A_REVERSE : A_NORMAL) | ((fg & 8) ? A_BOLD : A_NORMAL);
}

//------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------

static bool term_big_enough() { return LINES >= TEXT_ROWS && COLS >= TEXT_COLS; }

static void term_set_cursor(int state) {
  if (state == g_term.cursor_state) return;
  curs_set(state);
  g_term.cursor_state = state;
}

static void term_draw_row(int page, int row) {
  for (int col = 1; col <= TEXT_COLS; ++col) {
    TextCell c = text_cell(page, row, col);
    wchar_t glyph[2] = {wchar_t(CP866_GLYPH[c.ch]), 0};
    attr_t attr;
    short pair;
    term_attr(c.fg, c.bg, &attr, &pair);
    cchar_t cc;
    setcchar(&cc, glyph, attr, pair, nullptr);
    // The bottom right cell: insert instead of add so the terminal does not scroll.
    if (row == TEXT_ROWS && col == TEXT_COLS && LINES == TEXT_ROWS && COLS == TEXT_COLS)
      mvwins_wch(stdscr, row - 1, col - 1, &cc);
    else
      mvwadd_wch(stdscr, row - 1, col - 1, &cc);
  }
}

static void term_show_notice() {
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  mvwaddnstr(stdscr, 0, 0, TERM_SMALL_NOTICE, -1);
  term_set_cursor(0);
  wnoutrefresh(stdscr);
  doupdate();
}

// Whole-screen redraw after a resize or a change of the page shown.
static void term_redraw_all() {
  werase(stdscr);
  text_mark_all_dirty();
}

void term_present() {
  if (!g_term.started) return;
  bool small = !term_big_enough();
  if (small) {
    if (!g_term.too_small) term_show_notice();
    g_term.too_small = true;
    return;
  }
  if (g_term.too_small) {
    g_term.too_small = false;
    term_redraw_all();
  }
  int page = text_shown_page();
  for (int row = 1; row <= TEXT_ROWS; ++row) {
    if (!text_row_dirty(row)) continue;
    term_draw_row(page, row);
    text_mark_drawn(row);
  }
  if (text_cursor_shown()) {
    wmove(stdscr, text_cursor_row() - 1, text_cursor_col() - 1);
    term_set_cursor(1);
  } else {
    term_set_cursor(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
  while (g_term.beeps_sent < text_beep_count()) {
    beep();
    ++g_term.beeps_sent;
  }
  g_term.beeps_sent = text_beep_count();  // a lowered count (a reset) starts again
}

//------------------------------------------------------------------------
// Keys: the DOS pair for what the terminal sends
//------------------------------------------------------------------------

// Scan codes of the function keys F1-F10.
static uint8_t term_fkey_scan(int n) { return uint8_t(SC_F1 + n - 1); }

// The DOS key for one ncurses key code, or false when it has none.
static bool term_decode_code(int code, Key* k) {
  switch (code) {
    case KEY_UP: *k = key_ext(SC_UP); return true;
    case KEY_DOWN: *k = key_ext(SC_DOWN); return true;
    case KEY_LEFT: *k = key_ext(SC_LEFT); return true;
    case KEY_RIGHT: *k = key_ext(SC_RIGHT); return true;
    case KEY_HOME: case KEY_A1: *k = key_ext(SC_HOME); return true;
    case KEY_END: case KEY_C1: *k = key_ext(SC_END); return true;
    case KEY_NPAGE: case KEY_C3: *k = key_ext(SC_PGDN); return true;
    case KEY_PPAGE: case KEY_A3: *k = key_ext(SC_PGUP); return true;
    case KEY_IC: *k = key_ext(SC_INS); return true;
    case KEY_DC: *k = key_ext(SC_DEL); return true;
    case KEY_BTAB: *k = key_ext(SC_SHIFT_TAB); return true;
    case KEY_BACKSPACE: *k = key_char(DOS_BACKSPACE); return true;
    case KEY_ENTER: *k = key_char(DOS_ENTER); return true;
    default: break;
  }
  for (int n = 1; n <= 10; ++n)
    if (code == KEY_F(n)) {
      *k = key_ext(term_fkey_scan(n));
      return true;
    }
  return false;
}

static bool term_decode_char(wint_t wc, Key* k) {
  if (wc == 127) {  // most terminals send DEL for Backspace
    *k = key_char(DOS_BACKSPACE);
    return true;
  }
  int b = cp866_from_unicode(char32_t(wc));
  if (b <= 0) return false;  // no CP866 code (or NUL): dropped
  *k = key_char(uint8_t(b));
  return true;
}

[[noreturn]] static void term_die_of_signal();

// One key from the terminal; waits as long as `wait` says (blocking or
// not). False when none came.
static bool term_get_key(bool wait, Key* out) {
  int failures = 0;  // blocking reads that failed in a row
  for (;;) {
    if (g_term_signal) term_die_of_signal();
    wtimeout(stdscr, wait ? -1 : 0);
    wint_t wc = 0;
    errno = 0;
    int rc = wget_wch(stdscr, &wc);
    if (rc == ERR) {
      if (g_term_signal) term_die_of_signal();
      if (!wait) return false;
      if (errno == EINTR) continue;
      // A blocking read that keeps failing means the terminal is gone (a
      // hang-up without a signal): nothing more can be typed, and spinning
      // here would burn the CPU.
      if (++failures >= TERM_READ_FAILURES_MAX || !isatty(STDIN_FILENO)) {
        term_restore();
        exit(1);
      }
      continue;
    }
    failures = 0;
    if (rc == KEY_CODE_YES) {
      if (wc == KEY_RESIZE) {
        g_term.too_small = !term_big_enough();
        if (g_term.too_small) term_show_notice();
        else term_redraw_all();
        term_present();
        continue;
      }
      if (g_term.too_small) continue;  // nothing typed counts while the page cannot be seen
      if (term_decode_code(int(wc), out)) return true;
      continue;
    }
    if (g_term.too_small) continue;
    if (term_decode_char(wc, out)) return true;
  }
}

Key term_read_key() {
  term_present();
  if (g_term.have_pending) {
    g_term.have_pending = false;
    return g_term.pending;
  }
  Key k{};
  term_get_key(true, &k);
  return k;
}

bool term_key_waiting() {
  term_present();
  if (g_term.have_pending) return true;
  Key k{};
  if (!term_get_key(false, &k)) return false;
  g_term.pending = k;
  g_term.have_pending = true;
  return true;
}

//------------------------------------------------------------------------
// Signals, start and restore
//------------------------------------------------------------------------

static void term_on_signal(int sig) {
  if (g_term_signal) {
    // A second signal while the first is being handled: no more waiting.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  g_term_signal = sig;
}

static void term_die_of_signal() {
  int sig = int(g_term_signal);
  term_restore();
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

// A crash (a failed assert, a bad pointer) cannot wait for the key loop:
// the terminal is put back at once, as well as it can be from a signal
// handler, and the signal then does what it would have done.
static void term_on_crash(int sig) {
  term_restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

static void term_catch_signals() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = term_on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked key wait returns and ends the run
  const int ends[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int s : ends) sigaction(s, &sa, nullptr);
  sa.sa_handler = term_on_crash;
  sa.sa_flags = SA_RESETHAND;
  const int crashes[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  for (int s : crashes) {
    struct sigaction old;
    // A handler already there (a sanitizer's) keeps its place.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) sigaction(s, &sa, nullptr);
  }
}

static bool term_locale_utf8(std::string* error) {
  setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0)) return true;
  if (error)
    *error = std::string("the terminal's locale uses ") + (codeset ? codeset : "an unknown character set") +
             ", not UTF-8, so Cyrillic cannot be shown; start it with a UTF-8 locale, e.g. "
             "LANG=C.UTF-8 or LANG=ru_RU.UTF-8";
  return false;
}

bool term_start(std::string* error) {
  if (g_term.started) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (error) *error = "standard input and output must be a terminal";
    return false;
  }
  if (!term_locale_utf8(error)) return false;
  term_catch_signals();
  const char* term = getenv("TERM");
  g_term.screen = newterm(term && *term ? term : nullptr, stdout, stdin);
  if (!g_term.screen) {
    if (error) *error = std::string("the terminal type \"") + (term ? term : "") + "\" is not known";
    return false;
  }
  set_term(g_term.screen);
  set_escdelay(TERM_ESC_DELAY_MS);
  cbreak();
  noecho();
  nonl();  // Enter arrives as 13, Ctrl+J as 10
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  term_init_colours();
  g_term.started = true;
  g_term.cursor_state = -1;
  g_term.beeps_sent = text_beep_count();
  g_term.too_small = !term_big_enough();
  atexit(term_restore);
  if (g_term.too_small) term_show_notice();
  else term_redraw_all();
  return true;
}

void term_restore() {
  if (!g_term.started) return;
  g_term.started = false;
  curs_set(1);
  endwin();
  delscreen(g_term.screen);
  g_term.screen = nullptr;
}
