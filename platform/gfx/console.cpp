// The labs' text console: CP866 lines out in UTF-8, one raw key in.
#include "platform/gfx/console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/base/cp866.h"
#include "platform/base/locale_text.h"
#include "platform/gfx/gfx_backend_impl.h"

// A CP866 text as the terminal's character set has it, by way of the PC
// glyphs. A character the set lacks shows as '?'; so do the glyphs of the
// control bytes in a CP866 locale, whose set has the controls themselves
// there, and a control byte never reaches the terminal raw.
static std::string console_encode(std::string_view cp866_text) {
  return utf8_to_locale(cp866_to_utf8(cp866_text));
}

void console_write_line(std::string_view cp866_text) {
  std::string line = console_encode(cp866_text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// The terminal gives bytes; a UTF-8 character arrives as several, read here
// in full so one key press is one key. Escape sequences (cursor keys) are
// read as far as they have arrived and count as Esc, which the labs' text
// moments treat as any key.
static Key console_read_raw(int fd) {
  unsigned char b[8];
  ssize_t n;
  do n = read(fd, b, 1);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return Key{0, 0};
  int sequence = utf8_sequence_length(b[0]);
  int more = sequence > 1 ? sequence - 1 : 0;
  for (int i = 1; i <= more; ++i)
    if (read(fd, b + i, 1) != 1) return Key{0, 0};
  if (b[0] == 0x1B) return Key{KEY_ESC, SC_ESC};
  if (b[0] == '\r' || b[0] == '\n') return Key{KEY_ENTER, SC_ENTER};
  if (b[0] == 0x7F || b[0] == 0x08) return Key{KEY_BACKSPACE, SC_BACKSPACE};
  std::string ch = utf8_to_cp866(std::string_view(reinterpret_cast<char*>(b), size_t(more + 1)));
  return Key{ch.empty() ? uint8_t(0) : uint8_t(ch[0]), 0};
}

// The terminal's settings while a wait has it raw, for the signal handlers:
// a Ctrl+C or a kill during the wait must not leave the terminal without
// echo.
static termios console_saved;
static struct sigaction console_old_actions[3];
static const int CONSOLE_SIGNALS[3] = {SIGINT, SIGTERM, SIGHUP};

static void console_restore_and_reraise(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &console_saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

static void console_guard(bool on) {
  for (int i = 0; i < 3; ++i) {
    if (on) {
      struct sigaction a {};
      a.sa_handler = console_restore_and_reraise;
      sigemptyset(&a.sa_mask);
      sigaction(CONSOLE_SIGNALS[i], &a, &console_old_actions[i]);
    } else {
      sigaction(CONSOLE_SIGNALS[i], &console_old_actions[i], nullptr);
    }
  }
}

Key console_wait_key() {
  if (gfx_headless_active()) return gfx_headless_read_key();
  int fd = STDIN_FILENO;
  if (!isatty(fd)) return Key{0, 0};
  termios saved;
  if (tcgetattr(fd, &saved) != 0) return Key{0, 0};
  console_saved = saved;
  console_guard(true);
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    console_guard(false);
    return Key{0, 0};
  }
  Key k = console_read_raw(fd);
  if (k.ch == KEY_ESC) {  // the rest of a cursor key's escape sequence, if any
    raw.c_cc[VMIN] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
      unsigned char rest[16];
      while (read(fd, rest, sizeof rest) > 0) {}
    }
  }
  tcsetattr(fd, TCSANOW, &saved);
  console_guard(false);
  return k;
}
