#include "tutor-web/web_log.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>

#include "platform/base/cp866.h"
#include "platform/base/messages.h"

namespace {

struct WebLogRepeat {
  bool open;             // a minute runs since `since_us`
  long long since_us;
  int written;           // different lines written in it
  size_t hashes[WEB_LOG_DISTINCT];
  int more;              // lines counted, not written
  char last[512];        // the last of them
};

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
  if (g_sink) {
    g_sink(line, g_sink_ctx);
    return;
  }
  fputs(line, stderr);
  fflush(stderr);
}

void web_log_close_minute(WebLogRepeat* r) {
  if (r->more > 0) {
    char text[600];
    snprintf(text, sizeof text, _("%d more like this in the last minute, the last: %s"), r->more, r->last);
    web_log_write(text);
  }
  r->open = false;
  r->more = 0;
  r->written = 0;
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
  WebLogRepeat* r = &g_repeats[kind];
  if (r->open && now_us - r->since_us >= WEB_LOG_WINDOW_US) web_log_close_minute(r);
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (!r->open) {
    r->open = true;
    r->since_us = now_us;
    r->more = 0;
    r->written = 0;
  }
  size_t h = web_log_hash(text);
  bool seen = false;
  for (int i = 0; i < r->written; ++i) seen = seen || r->hashes[i] == h;
  if (seen || r->written >= WEB_LOG_DISTINCT) {
    ++r->more;
    snprintf(r->last, sizeof r->last, "%s", text);
    return;
  }
  r->hashes[r->written++] = h;
  web_log_write(text);
}

void web_log_flush(long long now_us, bool all) {
  for (WebLogRepeat& r : g_repeats)
    if (r.open && (all || now_us - r.since_us >= WEB_LOG_WINDOW_US)) web_log_close_minute(&r);
}

long long web_log_next_flush_us() {
  long long next = -1;
  for (const WebLogRepeat& r : g_repeats)
    if (r.open && r.more > 0 && (next < 0 || r.since_us + WEB_LOG_WINDOW_US < next)) next = r.since_us + WEB_LOG_WINDOW_US;
  return next;
}

void web_log_sink(void (*sink)(const char*, void*), void* ctx) {
  g_sink = sink;
  g_sink_ctx = ctx;
}

void web_log_reset() {
  for (WebLogRepeat& r : g_repeats) r = WebLogRepeat{};
}

static bool web_log_hidden(unsigned cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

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
      out += "\\\\";
    } else {
      out.append(text.substr(at, i - at));
    }
  }
  if (cut) out += "...";
  return out;
}
