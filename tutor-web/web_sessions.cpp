// The session table and reaping (web_sessions.h).
//
// Sections: seats, process groups, reaping, closing, idle limits.
#include "tutor-web/web_sessions.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/messages.h"
#include "tutor-web/web_close_codes.h"
#include "tutor-web/web_log.h"
#include "tutor-web/web_pty.h"

// ---------------------------------------------------------------------------
// Seats

bool web_sessions_alloc(WebSessions* t, int count) {
  for (int i = 0; i < count; ++i) {
    WebSession* s = (WebSession*)calloc(1, sizeof(WebSession));
    if (!s) {
      web_sessions_free(t);
      return false;
    }
    s->table = t;
    t->slots.push_back(s);
  }
  return true;
}

void web_sessions_free(WebSessions* t) {
  for (WebSession* s : t->slots) free(s);
  t->slots.clear();
}

void web_sessions_log(WebSessions* t, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  web_log_repeatv(WEB_LOG_SESSION, web_mono_us(), fmt, ap);
  va_end(ap);
  if (t->line_counted && web_log_next_flush_us() >= 0) t->line_counted(t->hooks_ctx);
}

WebSession* web_session_take(WebSessions* t) {
  for (WebSession* s : t->slots)
    if (!s->in_use) {
      memset((void*)s, 0, offsetof(WebSession, out));
      s->in_use = true;
      s->table = t;
      return s;
    }
  return nullptr;
}

int web_sessions_of(const WebSessions* t, const char* peer) {
  int n = 0;
  for (const WebSession* s : t->slots)
    if (s->in_use && strcmp(s->peer, peer) == 0) ++n;
  return n;
}

bool web_session_seated(const WebSession* s) { return s->in_use && s->ws && s->pty && s->close_code == 0; }

void web_session_release_if_done(WebSession* s) {
  if (s->in_use && !s->ws && !s->pty && s->pid == 0) {
    lws_sul_cancel(&s->sul_ended);
    lws_sul_cancel(&s->sul_reap);
    lws_sul_cancel(&s->sul_rx);
    s->in_use = false;
    if (WebPeer* p = web_peer_get(s->table->peers, s->peer, web_mono_us()))
      if (p->sessions > 0) --p->sessions;
    if (s->table->seat_freed) s->table->seat_freed(s->table->hooks_ctx);
  }
}

// ---------------------------------------------------------------------------
// The sign-in: a descriptor of tutor's open on a *.stu file (any case) of
// the course folder itself

bool web_results_path(const std::string& folder, const char* path) {
  size_t len = folder.size();
  while (len > 0 && folder[len - 1] == '/') --len;  // "/" is a folder too
  if (strncmp(path, folder.c_str(), len) != 0 || path[len] != '/') return false;
  const char* name = path + len + 1;
  size_t name_len = strlen(name);
  return !strchr(name, '/') && name_len > 4 && strcasecmp(name + name_len - 4, ".stu") == 0;
}

static bool web_holds_results_file(pid_t pid, const std::string& folder) {
  char dir[64];
  snprintf(dir, sizeof dir, "/proc/%d/fd", int(pid));
  DIR* d = opendir(dir);
  if (!d) return false;
  bool found = false;
  while (!found) {
    struct dirent* e = readdir(d);
    if (!e) break;
    if (e->d_name[0] == '.') continue;
    char target[PATH_MAX];
    ssize_t n = readlinkat(dirfd(d), e->d_name, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    found = web_results_path(folder, target);
  }
  closedir(d);
  return found;
}

bool web_session_signed_in(WebSession* s, long long now_us, bool now) {
  if (s->signed_in || s->pid <= 0) return s->signed_in;
  if (!now && s->signin_looked_us != 0 && now_us - s->signin_looked_us < WEB_SIGNIN_LOOK_US) return false;
  s->signin_looked_us = now_us;
  s->signed_in = web_holds_results_file(s->pid, s->table->options->course_dir);
  return s->signed_in;
}

// ---------------------------------------------------------------------------
// Process groups: every process of a hung-up session's group that outlives
// the grace is killed, not only tutor: SIGHUP went to the whole group as well.

static void web_group_kill_cb(lws_sorted_usec_list_t* sul) {
  WebSessions* t = lws_container_of(sul, WebSessions, sul_kill);
  long long now = web_mono_us();
  long long next = -1;
  size_t keep = 0;
  for (const WebGroupKill& k : t->kills) {
    if (k.due_us <= now) {
      kill(-k.pgid, SIGKILL);
      continue;
    }
    t->kills[keep++] = k;
    if (next < 0 || k.due_us < next) next = k.due_us;
  }
  t->kills.resize(keep);
  if (next >= 0 && !t->stopping) lws_sul_schedule(t->ctx, 0, &t->sul_kill, web_group_kill_cb, lws_usec_t(next - now));
}

void web_group_kill_later(WebSessions* t, pid_t pgid, long long due_us) {
  t->kills.push_back({pgid, due_us});
  if (!t->stopping) {
    long long now = web_mono_us();
    long long first = due_us;
    for (const WebGroupKill& k : t->kills)
      if (k.due_us < first) first = k.due_us;
    lws_sul_schedule(t->ctx, 0, &t->sul_kill, web_group_kill_cb, lws_usec_t(first > now ? first - now : 1));
  }
}

void web_sessions_forget_group(WebSessions* t, pid_t pgid) {
  for (size_t i = 0; i < t->kills.size(); ++i)
    if (t->kills[i].pgid == pgid) t->kills.erase(t->kills.begin() + long(i--));
}

// ---------------------------------------------------------------------------
// Reaping

// True when tutor has ended (and is logged and reaped).
static bool web_session_reap(WebSession* s) {
  if (s->pid == 0) return true;
  int status = 0;
  pid_t r = waitpid(s->pid, &status, WNOHANG);
  if (r == 0) return false;
  if (r < 0 && errno == EINTR) return false;
  web_sessions_log(s->table, _("end peer %s pid %d %s"), s->peer, int(s->pid),
          r == s->pid ? web_wait_status_text(status).c_str() : _("status unknown"));
  s->pid = 0;
  return true;
}

// Looks for the hung-up tutor until it has ended; kills it after the grace.
static void web_reap_tick(lws_sorted_usec_list_t* sul) {
  WebSession* s = lws_container_of(sul, WebSession, sul_reap);
  if (!web_session_reap(s)) {
    if (!s->killed && web_mono_us() - s->hangup_us > WEB_HANGUP_GRACE_US) {
      kill(-s->pid, SIGKILL);
      s->killed = true;
    }
    lws_sul_schedule(s->table->ctx, 0, &s->sul_reap, web_reap_tick, WEB_REAP_TICK_US);
    return;
  }
  web_session_release_if_done(s);
}

void web_session_terminal_closed(WebSession* s) {
  s->pty = nullptr;
  s->hangup_us = web_mono_us();
  if (!web_session_reap(s) && !s->table->stopping)
    lws_sul_schedule(s->table->ctx, 0, &s->sul_reap, web_reap_tick, WEB_REAP_TICK_US);
  web_session_release_if_done(s);
}

void web_sessions_reap_all(WebSessions* t) {
  long long start = web_mono_us();
  for (WebSession* s : t->slots) {
    if (!s->in_use || s->pid == 0) continue;
    while (!web_session_reap(s)) {
      if (web_mono_us() - start > WEB_HANGUP_GRACE_US && !s->killed) {
        kill(-s->pid, SIGKILL);
        s->killed = true;
      }
      usleep(WEB_REAP_TICK_US);
    }
  }
  // What else of the groups is still there has had its grace as well.
  long long left = start + WEB_HANGUP_GRACE_US - web_mono_us();
  bool any = false;
  for (const WebGroupKill& k : t->kills) any = any || kill(-k.pgid, 0) == 0;
  if (any && left > 0) usleep(useconds_t(left));
  for (const WebGroupKill& k : t->kills) kill(-k.pgid, SIGKILL);
  t->kills.clear();
}

// ---------------------------------------------------------------------------
// Closing the browser's connection

void web_session_close_ws(WebSession* s, int code) {
  if (!s->ws) return;
  if (s->close_code == 0) s->close_code = code;
  s->write_asked = true;
  lws_callback_on_writable(s->ws);
  // A peer that has vanished may never let the rest be sent: the seat is
  // freed all the same.
  lws_set_timeout(s->ws, PENDING_TIMEOUT_USER_OK, WEB_CLOSE_GRACE_S);
}

static void web_session_ended_cb(lws_sorted_usec_list_t* sul) {
  WebSession* s = lws_container_of(sul, WebSession, sul_ended);
  web_session_close_ws(s, WEB_CLOSE_ENDED);
}

void web_session_ended_later(WebSession* s) {
  if (s->ws && !s->table->stopping) lws_sul_schedule(s->table->ctx, 0, &s->sul_ended, web_session_ended_cb, 1);
}

// ---------------------------------------------------------------------------
// Idle limits

static long long web_minutes_us(double minutes) { return (long long)(minutes * 60.0 * 1e6); }

// When the session is hung up if nothing changes: no key for
// --idle-minutes, or no sign-in --signin-minutes after its start (keys do
// not put that off).
static long long web_session_due_us(const WebSession* s) {
  long long idle = s->last_input_us + web_minutes_us(s->table->options->idle_minutes);
  if (s->signed_in) return idle;
  long long signin = s->started_us + web_minutes_us(s->table->options->signin_minutes);
  return signin < idle ? signin : idle;
}

// The idle sweep runs at the earliest time a session may have run idle, so
// a server whose sessions all wait for keys does not wake up in between.
static void web_idle_sweep(lws_sorted_usec_list_t* sul) {
  WebSessions* t = lws_container_of(sul, WebSessions, sul_idle);
  t->idle_scheduled = false;
  long long now = web_mono_us();
  long long next = -1;
  for (WebSession* s : t->slots) {
    if (!s->in_use || !s->ws || s->close_code != 0) continue;
    long long due = web_session_due_us(s);
    if (due <= now && !s->signed_in && web_session_signed_in(s, now, true)) due = web_session_due_us(s);
    if (due <= now) {
      bool idle = now >= s->last_input_us + web_minutes_us(t->options->idle_minutes);
      web_session_close_ws(s, idle || s->signed_in ? WEB_CLOSE_IDLE : WEB_CLOSE_SIGNIN);
      continue;
    }
    if (next < 0 || due < next) next = due;
  }
  if (next >= 0) {
    lws_sul_schedule(t->ctx, 0, &t->sul_idle, web_idle_sweep, lws_usec_t(next - now));
    t->idle_scheduled = true;
  }
}

// Armed for a new session, which may run idle before any other: the
// sweep looks again at the earliest limit of all.
void web_idle_arm(WebSessions* t, const WebSession* s) {
  long long now = web_mono_us();
  lws_usec_t at = lws_usec_t(web_session_due_us(s) > now ? web_session_due_us(s) - now : 1);
  if (t->idle_scheduled) {
    for (WebSession* o : t->slots) {
      if (!o->in_use || !o->ws || o->close_code != 0 || o == s) continue;
      long long due = web_session_due_us(o) - now;
      if (due < (long long)at) at = lws_usec_t(due > 0 ? due : 1);
    }
  }
  lws_sul_schedule(t->ctx, 0, &t->sul_idle, web_idle_sweep, at);
  t->idle_scheduled = true;
}
