// The terminal backend on ncursesw. It draws the page shown from the screen
// model, row by row where the model marks changes, and leaves it to ncurses
// to send only the cells that differ from what the terminal already shows.
//
// Sections: state, colours, drawing, keys (read here, decoded in
// text_term_keys.cpp), signals and start/restore.
// keys.h and curses.h both name KEY_BACKSPACE and KEY_ENTER (curses as
// macros): keys.h, and the key decoder that uses its names, come in before
// curses does, and nothing below curses uses the DOS names.
#include "platform/base/keys.h"
#include "platform/text/text_term_keys.h"

#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/base/cp866.h"
#include "platform/base/messages.h"
#include "platform/text/text_backend_impl.h"
#include "platform/text/text_screen.h"

enum {
  TERM_EMERGENCY_MAX = 256,      // bytes that restore the terminal from a signal handler
  TERM_EMERGENCY_WRITE_S = 2,    // how long a signal handler tries to write them
  TERM_PAIRS_16 = 1 + 16 * 8,
  TERM_PAIRS_8 = 64,
  TERM_READ_FAILURES_MAX = 100,
  TERM_RESIZE_WAIT_MS = 500,  // how long a size request may take to be honoured
};

// ---------------------------------------------------------------------------
// State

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
  TermKeys keys;                // the decoder of the bytes read (its source set at start)
};

static TermState g_term;

static void term_prepare_emergency();

static const char TERM_SMALL_NOTICE[] = "Окно меньше 80x25: увеличьте окно терминала";

// ---------------------------------------------------------------------------
// Colours: DOS numbers by name to the terminal's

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

// ---------------------------------------------------------------------------
// Drawing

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

// ---------------------------------------------------------------------------
// Keys: the DOS pair for what the terminal sends

// The bytes are decoded in text_term_keys.cpp (keypad mode stays off, so
// every sequence comes as its bytes); here they are read and resizes are
// handled.

static void term_on_resize() {
  g_term.too_small = !term_big_enough();
  if (g_term.too_small) term_show_notice();
  else term_redraw_all();
  term_present();
  term_prepare_emergency();  // the bottom row may have moved
}

// The next byte from the terminal within timeout_ms (-1: no limit), or -1
// when none came in time. A resize is handled here and is no byte.
static int term_next_byte(int timeout_ms) {
  int failures = 0;  // blocking reads that failed in a row
  for (;;) {
    wtimeout(stdscr, timeout_ms);
    errno = 0;
    int c = wgetch(stdscr);
    if (c == ERR) {
      if (timeout_ms >= 0) return -1;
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
    if (c == KEY_RESIZE) {
      term_on_resize();
      continue;
    }
    if (c < 0 || c > 0xFF) continue;  // no other key codes come with keypad mode off
    return c;
  }
}

static int term_byte_source(void*, int timeout_ms) { return term_next_byte(timeout_ms); }

// One key from the terminal; waits as long as `wait` says (blocking or
// not). False when none came.
static bool term_get_key(bool wait, Key* out) {
  for (;;) {
    Key k{};
    int got = term_keys_next(&g_term.keys, wait ? -1 : 0, &k);
    if (got < 0) return false;
    if (got == 0) continue;
    if (g_term.too_small) continue;  // nothing typed counts while the page cannot be seen
    *out = k;
    return true;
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

// ESCDELAY as ncurses reads it: a whole number of milliseconds, 0 or more;
// anything else keeps the default.
static int term_esc_delay_ms() {
  const char* s = getenv("ESCDELAY");
  if (!s || !*s) return TERM_ESC_DELAY_MS;
  char* end = nullptr;
  errno = 0;
  long v = strtol(s, &end, 10);
  if (errno != 0 || *end != 0 || v < 0 || v > INT_MAX) return TERM_ESC_DELAY_MS;
  return int(v);
}

// ---------------------------------------------------------------------------
// Signals, start and restore

// What a signal handler needs to put the terminal back without ncurses
// (which is not safe to call there): the terminal's settings from before
// the start and the bytes that leave the program's screen, found at start.
struct TermEmergency {
  volatile sig_atomic_t armed = 0;  // the terminal is ours and not yet restored
  struct termios saved;
  bool have_saved = false;
  // Two copies: a resize builds the other one and then switches, so a
  // signal never sees one half built.
  char text[2][TERM_EMERGENCY_MAX];
  size_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
};

static TermEmergency g_emergency;

// A terminfo string with its padding ("$<5>") left out, appended to
// `text` when it fits.
static void term_emergency_add(char* text, size_t* length, const char* s) {
  if (!s || s == (const char*)-1) return;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    if (*length >= TERM_EMERGENCY_MAX) return;
    text[(*length)++] = *p;
  }
}

// Builds the bytes: CAN first (it ends an escape sequence that ncurses may
// have been halfway through), normal colours, the cursor shown, the
// terminal's own screen back, or the cursor to the bottom row where the
// terminal has no second screen.
static void term_prepare_emergency() {
  int next = 1 - int(g_emergency.current);
  char* text = g_emergency.text[next];
  size_t n = 0;
  char can[] = {0x18, 0};
  term_emergency_add(text, &n, can);
  term_emergency_add(text, &n, tigetstr("sgr0"));
  term_emergency_add(text, &n, tigetstr("op"));
  term_emergency_add(text, &n, tigetstr("cnorm"));
  const char* rmcup = tigetstr("rmcup");
  if (rmcup && rmcup != (const char*)-1 && *rmcup) {
    term_emergency_add(text, &n, rmcup);
  } else {
    const char* cup = tigetstr("cup");
    if (cup && cup != (const char*)-1 && LINES > 0) term_emergency_add(text, &n, tiparm(cup, LINES - 1, 0));
    term_emergency_add(text, &n, "\r\n");
  }
  g_emergency.length[next] = n;
  g_emergency.current = next;
}

// Puts the terminal back from inside a signal handler, once: only
// async-signal-safe calls. The settings first, as they never block; the
// bytes then, with an alarm in case the terminal does not take them (its
// output stopped, a stalled connection): the alarm ends the process too.
static void term_emergency_restore() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  if (g_emergency.have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.saved);
  alarm(TERM_EMERGENCY_WRITE_S);
  int cur = int(g_emergency.current);
  size_t done = 0;
  while (done < g_emergency.length[cur]) {
    ssize_t n = write(STDOUT_FILENO, g_emergency.text[cur] + done, g_emergency.length[cur] - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  alarm(0);
}

// Every fatal signal: the terminal is restored, then the signal does what
// it would have done (ends the process, a core where it makes one). Whatever
// the program was doing (waiting for a key, caught in a slow open, in the
// middle of drawing) it does not go on, and a second signal finds the
// terminal already restored.
static void term_on_signal(int sig) {
  int saved_errno = errno;
  term_emergency_restore();
  signal(sig, SIG_DFL);
  raise(sig);  // pending until unblocked: the handler blocks its own signal
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  errno = saved_errno;
  _exit(128 + sig);  // a signal whose default is not to end the process
}

static void term_catch_signals() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = term_on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  const int ends[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                      SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
  for (int s : ends) {
    struct sigaction old;
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
  const int crashes[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
  for (int s : crashes) {
    struct sigaction old;
    // A handler already there (a sanitizer's) keeps its place.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) sigaction(s, &sa, nullptr);
  }
}

// The user's locale for what the terminal needs, the character set
// (LC_CTYPE), and for the system's error texts (LC_MESSAGES); not the rest:
// the numbers of the course's files are written and read with a decimal
// point whatever the language (LC_NUMERIC stays "C"), and loading the other
// categories would only slow the start.
static bool term_locale_utf8(std::string* error) {
  setlocale(LC_CTYPE, "");
  setlocale(LC_MESSAGES, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0)) return true;
  if (error)
    *error = message_format(_("the terminal's locale uses %s, not UTF-8, so Cyrillic cannot be shown; start it "
                              "with a UTF-8 locale, e.g. LANG=C.UTF-8 or LANG=ru_RU.UTF-8"),
                            codeset ? codeset : _("an unknown character set"));
  return false;
}

// A terminal type that can place the cursor anywhere on the screen: the
// page is drawn cell by cell. "dumb" and printing terminals cannot.
static bool term_can_address() {
  const char* cup = tigetstr("cup");
  return cup && cup != (const char*)-1 && *cup;
}

// A terminal too small for the page at the start is asked to grow to it
// (CSI 8;rows;cols t, the window-size request xterm-like terminals honour;
// others ignore it), and given a moment to do so before the notice goes up.
// A dimension that is large enough already is asked for as it is. Keys
// typed meanwhile are dropped, as they are while the notice is up.
static void term_ask_for_size() {
  char request[32];
  int n = snprintf(request, sizeof request, "\033[8;%d;%dt", LINES > TEXT_ROWS ? LINES : TEXT_ROWS,
                   COLS > TEXT_COLS ? COLS : TEXT_COLS);
  doupdate();  // what ncurses holds goes first
  if (write(STDOUT_FILENO, request, size_t(n)) != n) return;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (term_big_enough() || waited >= TERM_RESIZE_WAIT_MS) return;
    wtimeout(stdscr, int(TERM_RESIZE_WAIT_MS - waited));
    wgetch(stdscr);  // a KEY_RESIZE brings the new LINES and COLS
  }
}

bool term_start(std::string* error) {
  if (g_term.started) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (error) *error = _("standard input and output must be a terminal");
    return false;
  }
  if (!term_locale_utf8(error)) return false;
  const char* term = getenv("TERM");
  if (!term || !*term) {
    if (error)
      *error = _("the terminal type is not set (TERM is empty); set it to the terminal's type, e.g. "
                 "TERM=xterm-256color");
    return false;
  }
  g_emergency.have_saved = tcgetattr(STDIN_FILENO, &g_emergency.saved) == 0;
  term_catch_signals();
  g_term.screen = newterm(term, stdout, stdin);
  if (!g_term.screen) {
    if (error) *error = message_format(_("the terminal type \"%s\" is not known"), term);
    return false;
  }
  set_term(g_term.screen);
  if (!term_can_address()) {
    // Nothing has been drawn yet; the settings go back as they were.
    delscreen(g_term.screen);
    g_term.screen = nullptr;
    if (g_emergency.have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.saved);
    if (error)
      *error = message_format(_("the terminal type \"%s\" cannot place the cursor, so the screen cannot be "
                                "drawn; set TERM to the terminal's type, e.g. TERM=xterm-256color"),
                              term);
    return false;
  }
  g_term.keys = TermKeys{term_byte_source, nullptr, term_esc_delay_ms()};
  set_escdelay(g_term.keys.esc_delay_ms);
  cbreak();
  noecho();
  nonl();  // Enter arrives as 13, Ctrl+J as 10
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // escape sequences are decoded here (see Keys)
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  term_init_colours();
  term_prepare_emergency();
  g_term.started = true;
  g_term.cursor_state = -1;
  g_term.beeps_sent = text_beep_count();
  g_emergency.armed = 1;
  atexit(term_restore);
  if (!term_big_enough()) term_ask_for_size();
  g_term.too_small = !term_big_enough();
  if (g_term.too_small) term_show_notice();
  else term_redraw_all();
  return true;
}

void term_restore() {
  if (!g_term.started) return;
  g_term.started = false;
  curs_set(1);
  endwin();
  g_emergency.armed = 0;  // a signal during endwin still found it armed
  delscreen(g_term.screen);
  g_term.screen = nullptr;
}
