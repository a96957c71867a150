/*
 * Writes log lines with a time stamp to stderr or to a sink, and keeps repeated lines from
 * flooding the log. web_log writes at once; web_log_repeat passes through a record per kind, which
 * writes a line the first time and counts it afterwards. The counts come out when the minute is
 * closed, either by the next line of that kind or by web_log_flush, for which
 * web_log_next_flush_us gives the time. web_log_clean is separate and makes text from outside fit
 * to print on one line.
 */
#include "tutor-web/web_log.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/messages.h"

namespace {

// A line of a minute: written once, its repeats counted.
struct WebLogLine {
  // Repeats are found by this hash; the text is kept for the closing summary.
  size_t hash;
  int repeats;
  std::string text;
};

// The minute starts with its first line, not on the clock's minute, and each kind has its own.
struct WebLogRepeat {
  bool open;  // a minute runs since `since_us`
  long long since_us;
  std::vector<WebLogLine> written;  // the different lines written in it
  int others;                       // different lines past the limit, counted, not written
  std::string last_other;           // the last of them
};

// Different lines of a kind written in a minute: the session lines are
// many and each its own, the refusals few.
int web_log_limit(WebLogKind kind) { return kind == WEB_LOG_SESSION ? WEB_LOG_SESSION_LINES : WEB_LOG_DISTINCT; }

size_t web_log_hash(const char* text) {
  size_t h = 1469598103934665603ull;
  for (const char* p = text; *p; ++p) h = (h ^ (unsigned char)*p) * 1099511628211ull;
  return h;
}

WebLogRepeat g_repeats[WEB_LOG_KIND_COUNT];
void (*g_sink)(const char*, void*) = nullptr;
void* g_sink_ctx = nullptr;

void web_log_write(const char* text) {
  char when[32];
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  char line[700];
  snprintf(line, sizeof line, "%s tutor-web: %s\n", when, text);
  // A sink replaces stderr and receives the finished line, stamp and newline included.
  if (g_sink) {
    g_sink(line, g_sink_ctx);
    return;
  }
  fputs(line, stderr);
  fflush(stderr);
}

// Each line's own count, then the count of the lines past the limit.
void web_log_close_minute(WebLogRepeat* r) {
  char text[700];
  for (const WebLogLine& l : r->written)
    if (l.repeats > 0) {
      snprintf(text, sizeof text, _("%d more like this in the last minute: %s"), l.repeats, l.text.c_str());
      web_log_write(text);
    }
  if (r->others > 0) {
    snprintf(text, sizeof text, _("%d more of this kind in the last minute, the last: %s"), r->others,
             r->last_other.c_str());
    web_log_write(text);
  }
  r->open = false;
  r->written.clear();
  r->others = 0;
}

bool web_log_counted(const WebLogRepeat& r) {
  if (r.others > 0) return true;
  for (const WebLogLine& l : r.written)
    if (l.repeats > 0) return true;
  return false;
}

}  // namespace

void web_log(const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  web_log_write(text);
}

void web_log_repeat(WebLogKind kind, long long now_us, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  web_log_repeatv(kind, now_us, fmt, ap);
  va_end(ap);
}

void web_log_repeatv(WebLogKind kind, long long now_us, const char* fmt, va_list ap) {
  WebLogRepeat* r = &g_repeats[kind];
  // An expired minute is closed before the new line is looked up; otherwise the line would be
  // counted into the old minute and not written.
  if (r->open && now_us - r->since_us >= WEB_LOG_WINDOW_US) web_log_close_minute(r);
  char text[512];
  vsnprintf(text, sizeof text, fmt, ap);
  if (!r->open) {
    r->open = true;
    r->since_us = now_us;
  }
  size_t h = web_log_hash(text);
  for (WebLogLine& l : r->written)
    if (l.hash == h) {
      ++l.repeats;
      return;
    }
  // A line past the limit is not remembered, so each of its repeats adds to `others` too.
  if (int(r->written.size()) >= web_log_limit(kind)) {
    ++r->others;
    r->last_other = text;
    return;
  }
  r->written.push_back({h, 0, text});
  web_log_write(text);
}

// `all` closes minutes that are still running, so their counts are not held back.
void web_log_flush(long long now_us, bool all) {
  for (WebLogRepeat& r : g_repeats)
    if (r.open && (all || now_us - r.since_us >= WEB_LOG_WINDOW_US)) web_log_close_minute(&r);
}

// Returns -1 when no minute has anything counted. An open minute without counts needs no wake-up,
// because closing it would write nothing.
long long web_log_next_flush_us() {
  long long next = -1;
  for (const WebLogRepeat& r : g_repeats)
    if (r.open && web_log_counted(r) && (next < 0 || r.since_us + WEB_LOG_WINDOW_US < next))
      next = r.since_us + WEB_LOG_WINDOW_US;
  return next;
}

void web_log_sink(void (*sink)(const char*, void*), void* ctx) {
  g_sink = sink;
  g_sink_ctx = ctx;
}

// Pending counts are dropped unwritten; the sink stays set.
void web_log_reset() {
  for (WebLogRepeat& r : g_repeats) {
    r.open = false;
    r.written.clear();
    r.others = 0;
  }
}

// Control characters, line separators, and invisible or direction-changing marks, which could
// break a log line or make it read differently from its bytes.
static bool web_log_hidden(unsigned cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

// `max` limits the input bytes; the result can be longer, as one escaped byte takes four
// characters.
std::string web_log_clean(std::string_view text, size_t max) {
  bool cut = text.size() > max;
  if (cut) text = text.substr(0, max);
  std::string out;
  char esc[16];
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    long c = utf8_next(text, &i);  // i moves past the character, or one byte
    if (c < 0) {
      snprintf(esc, sizeof esc, "\\x%02X", (unsigned char)text[at]);
      out += esc;
      continue;
    }
    unsigned cp = unsigned(c);
    if (web_log_hidden(cp)) {
      if (cp < 0x100) snprintf(esc, sizeof esc, "\\x%02X", cp);
      else snprintf(esc, sizeof esc, "\\u{%04X}", cp);
      out += esc;
    } else if (cp == '\\') {
      // Doubled so that escapes stay unambiguous: the byte 1B prints as \x1B, while those four
      // characters typed out print as \\x1B.
      out += "\\\\";
    } else {
      out.append(text.substr(at, i - at));
    }
  }
  if (cut) out += "...";
  return out;
}
