// tutor-web's log on standard error: one line per session start and end,
// and the refusals, which come in floods when a client misbehaves: in a
// minute, a line of a kind is written once and its repeats are counted,
// and after WEB_LOG_DISTINCT different lines of that kind (a refusal) or
// WEB_LOG_SESSION_LINES (a session's start and end) every further one is
// counted too. At the end of the minute each line's count is written ("N
// more like this in the last minute: ..."), then the count of the lines
// past the limit ("N more of this kind in the last minute, the last:
// ..."). Text that came from a peer is logged through web_log_clean.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

enum WebLogKind {
  WEB_LOG_REFUSED_ORIGIN,   // a page from another site
  WEB_LOG_REFUSED_BUSY,     // every seat taken
  WEB_LOG_REFUSED_PEER,     // too many sessions from one address
  WEB_LOG_REFUSED_RATE,     // sessions started too fast from one address
  WEB_LOG_REFUSED_REQUEST,  // an upgrade or a header the server does not take
  WEB_LOG_DROPPED,          // an idle connection closed to make room
  WEB_LOG_ACCEPT,           // accept failed (descriptors run out)
  WEB_LOG_LIBRARY,          // the library's own error lines
  WEB_LOG_LOCKOUT,          // a connection or session refused for want of room in a table
  WEB_LOG_SESSION,          // a session's start, end or failure, a seat given up
  WEB_LOG_KIND_COUNT
};

enum {
  WEB_LOG_WINDOW_US = 60 * 1000000,
  WEB_LOG_DISTINCT = 10,  // different lines of one kind written in a minute
  WEB_LOG_SESSION_LINES = 600,  // different session lines written in a minute
};

// A line, always written.
void web_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A line of a kind that may repeat: written, or counted when the same line
// or WEB_LOG_DISTINCT others of its kind were written in this minute.
// now_us is a monotonic clock.
void web_log_repeat(WebLogKind kind, long long now_us, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// The same with the arguments of a caller's own printf-like function.
void web_log_repeatv(WebLogKind kind, long long now_us, const char* fmt, va_list ap) __attribute__((format(printf, 3, 0)));
// Writes the sum line of every kind whose minute is over at now_us (all of
// them when `all`, at the end), and closes those minutes.
void web_log_flush(long long now_us, bool all);
// When the next minute ends that has something counted; -1 when none.
long long web_log_next_flush_us();
// Peer text fit for the log: printable ASCII and printable UTF-8 stay;
// control characters (C0, DEL, C1), bytes that are not valid UTF-8 and
// the characters that turn text around, split lines or hide (U+061C,
// U+200B-F, U+2028-E, U+2060-9, U+FEFF) become escapes (\xHH, \u{HHHH}); a
// backslash becomes "\\". At most `max` bytes of the text are looked at.
std::string web_log_clean(std::string_view text, size_t max = 200);

// Where the lines go (standard error when never set); for the tests.
void web_log_sink(void (*sink)(const char* line, void* ctx), void* ctx);
// Forgets every counted line (tests).
void web_log_reset();
