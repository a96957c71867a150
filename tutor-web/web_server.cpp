// The server loop on libwebsockets. One record per session in a table of
// --max-sessions slots; the browser's connection and the tutor's terminal
// each have a libwebsockets handle, and bytes pass between them unchanged:
// what the page sends goes to the terminal only, what tutor writes goes to
// the page as binary messages.
//
// Why libwebsockets (Debian's libwebsockets-dev) and not Boost.Beast: it is
// a C library of plain callbacks over plain records, which is how the rest
// of this package is written, and it builds with our -fno-exceptions
// -fno-rtti as it is (Beast's templates and Asio's error handling expect
// exceptions to be replaceable at best). One event loop serves the page's
// files from a mount, the WebSocket handshake with its Origin check, and
// the terminals' descriptors, which it adopts as raw files; timers for
// reaping and the idle limit run on the same loop, so an idle server sleeps.
//
// The server accepts its connections itself (the listening socket is one
// more descriptor on the loop) and hands each to libwebsockets: so it can
// keep count of the connections that are not sessions yet, drop the oldest
// idle one when there are too many, and stop accepting for a moment when
// the descriptors run out instead of trying again at once.
//
// Sections: state, log, sessions and reaping, the terminal, the browser's
// connection, the HTTP side, accepting, start and stop.
#include "tutor-web/web_server.h"

#include <libwebsockets.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tutor-web/web_close_codes.h"
#include "tutor-web/web_frame_guard.h"
#include "tutor-web/web_labs.h"
#include "tutor-web/web_limits.h"
#include "tutor-web/web_log.h"
#include "tutor-web/web_mount.h"
#include "tutor-web/web_origin.h"
#include "tutor-web/web_pty.h"

enum {
  WEB_OUT_MAX = 16384,          // terminal output waiting for the browser
  WEB_IN_MAX = 16384,           // typed bytes waiting for the terminal
  WEB_REAP_TICK_US = 10000,     // how often a hung-up tutor is looked for
  WEB_HANGUP_GRACE_US = 3000000,  // then it is killed
  WEB_PEER_MAX = 64,
  WEB_CLOSE_GRACE_S = 10,       // a closing connection that cannot send is cut
  WEB_RX_BUFFER = 4096,
  WEB_ACCEPT_PAUSE_US = 250000,  // accept failed: how long the listener rests
  WEB_ACCEPT_BATCH = 64,         // connections taken at one wake-up
  WEB_SIGNIN_ENTERS = 3,         // title key, menu item, surname: signed in
};

// ---------------------------------------------------------------------------
// State

struct WebSession {
  bool in_use;
  struct lws* ws;   // the browser's connection; null once closed
  struct lws* pty;  // the terminal's master side; null once closed
  pid_t pid;        // tutor; 0 once reaped
  char peer[WEB_PEER_MAX];
  long long last_input_us;
  long long hangup_us;  // when the terminal was closed
  bool killed;
  int close_code;  // sent when the connection closes; 0: none yet
  int enters;      // Enter keys so far, up to WEB_SIGNIN_ENTERS
  WebBucket input;  // the session's share of the loop
  bool rx_paused_rate;  // typed faster than its share: read later
  bool rx_paused_full;  // tutor does not read: read later
  size_t out_len;
  size_t in_len;
  lws_sorted_usec_list_t sul_ended;
  lws_sorted_usec_list_t sul_reap;
  lws_sorted_usec_list_t sul_rx;
  unsigned char out[LWS_PRE + WEB_OUT_MAX];
  // Room for what the library still hands over after reading was stopped.
  unsigned char in[WEB_IN_MAX + 4 * WEB_RX_BUFFER];
};

// A connection that is not a session (yet): the page's files, a handshake,
// a refused session on its way out.
struct WebPending {
  bool in_use;
  bool dropping;  // closed to make room, not gone yet
  struct lws* wsi;
  char tcp_peer[WEB_PEER_MAX];
  long long active_us;  // accepted, or its last request
};

// A hung-up session's process group, killed when the grace is over.
struct WebGroupKill {
  pid_t pgid;
  long long due_us;
};

// The per-connection data libwebsockets keeps for a browser's connection.
struct WebConn {
  WebSession* s;
  int refuse_code;  // closing at once with this code (no session)
  char peer[WEB_PEER_MAX];  // the address the session counts under
};

struct WebServer {
  const WebOptions* options;
  std::string tutor_path;
  std::string web_dir;
  struct lws_context* ctx;
  struct lws_vhost* vhost;
  int port;
  std::vector<WebSession*> slots;
  lws_sorted_usec_list_t sul_idle;
  bool idle_scheduled;
  bool stopping;  // the context is being destroyed: nothing more is scheduled
  int max_sessions;  // what the descriptors allow (options->max_sessions or less)
  int pending_cap;
  int listen_fd;
  bool listen_adopted;  // the loop owns the listening socket and closes it
  struct lws* listen_wsi;
  lws_sorted_usec_list_t sul_accept;
  lws_sorted_usec_list_t sul_log;
  lws_sorted_usec_list_t sul_kill;
  std::vector<WebPending> pending;
  int pending_count;  // in use and not dropping
  WebPeerTable* peers;
  std::vector<WebGroupKill> kills;
};

static WebServer g_web;
static volatile sig_atomic_t g_web_stop = 0;

static long long web_mono_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static long long web_idle_us() { return (long long)(g_web.options->idle_minutes * 60.0 * 1e6); }

// A session that has not signed in yet has the shorter limit of the two.
static long long web_session_idle_us(const WebSession* s) {
  long long idle = web_idle_us();
  if (s->enters >= WEB_SIGNIN_ENTERS) return idle;
  long long signin = (long long)(g_web.options->signin_minutes * 60.0 * 1e6);
  return signin < idle ? signin : idle;
}

// ---------------------------------------------------------------------------
// Log: lines on standard error (web_log.h); the sums of repeated refusals
// are written from a timer that runs only while something is counted

static void web_log_flush_cb(lws_sorted_usec_list_t* sul) {
  (void)sul;
  long long now = web_mono_us();
  web_log_flush(now, false);
  long long next = web_log_next_flush_us();
  if (next >= 0 && !g_web.stopping)
    lws_sul_schedule(g_web.ctx, 0, &g_web.sul_log, web_log_flush_cb, lws_usec_t(next > now ? next - now : 1));
}

static void web_refused(WebLogKind kind, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void web_refused(WebLogKind kind, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  long long now = web_mono_us();
  web_log_repeat(kind, now, "%s", text);
  long long next = web_log_next_flush_us();
  if (next >= 0 && g_web.ctx && !g_web.stopping)
    lws_sul_schedule(g_web.ctx, 0, &g_web.sul_log, web_log_flush_cb, lws_usec_t(next > now ? next - now : 1));
}

// The library's error lines carry no peer text we asked for, but may carry
// some all the same: cleaned, and counted like the refusals.
static void web_lws_log(int level, const char* line) {
  (void)level;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  web_log_repeat(WEB_LOG_LIBRARY, web_mono_us(), "libwebsockets: %s", web_log_clean(text).c_str());
}

// ---------------------------------------------------------------------------
// Sessions and reaping

static WebSession* web_session_take() {
  for (WebSession* s : g_web.slots)
    if (!s->in_use) {
      memset((void*)s, 0, offsetof(WebSession, out));
      s->in_use = true;
      return s;
    }
  return nullptr;
}

static int web_sessions_of(const char* peer) {
  int n = 0;
  for (WebSession* s : g_web.slots)
    if (s->in_use && strcmp(s->peer, peer) == 0) ++n;
  return n;
}

// A slot is free again once the connection is closed and tutor reaped.
static void web_session_release_if_done(WebSession* s) {
  if (s->in_use && !s->ws && !s->pty && s->pid == 0) {
    lws_sul_cancel(&s->sul_ended);
    lws_sul_cancel(&s->sul_reap);
    lws_sul_cancel(&s->sul_rx);
    s->in_use = false;
    if (WebPeer* p = web_peer_get(g_web.peers, s->peer, web_mono_us()))
      if (p->sessions > 0) --p->sessions;
  }
}

// Every process of a hung-up session's group that outlives the grace is
// killed, not only tutor: SIGHUP went to the whole group as well.
static void web_group_kill_cb(lws_sorted_usec_list_t* sul) {
  (void)sul;
  long long now = web_mono_us();
  long long next = -1;
  size_t keep = 0;
  for (const WebGroupKill& k : g_web.kills) {
    if (k.due_us <= now) {
      kill(-k.pgid, SIGKILL);
      continue;
    }
    g_web.kills[keep++] = k;
    if (next < 0 || k.due_us < next) next = k.due_us;
  }
  g_web.kills.resize(keep);
  if (next >= 0 && !g_web.stopping) lws_sul_schedule(g_web.ctx, 0, &g_web.sul_kill, web_group_kill_cb, lws_usec_t(next - now));
}

static void web_group_kill_later(pid_t pgid, long long due_us) {
  g_web.kills.push_back({pgid, due_us});
  if (!g_web.stopping) {
    long long now = web_mono_us();
    long long first = due_us;
    for (const WebGroupKill& k : g_web.kills)
      if (k.due_us < first) first = k.due_us;
    lws_sul_schedule(g_web.ctx, 0, &g_web.sul_kill, web_group_kill_cb, lws_usec_t(first > now ? first - now : 1));
  }
}

static void web_reap_tick(lws_sorted_usec_list_t* sul);

// True when tutor has ended (and is logged and reaped).
static bool web_session_reap(WebSession* s) {
  if (s->pid == 0) return true;
  int status = 0;
  pid_t r = waitpid(s->pid, &status, WNOHANG);
  if (r == 0) return false;
  if (r < 0 && errno == EINTR) return false;
  web_log("end peer %s pid %d %s", s->peer, int(s->pid),
          r == s->pid ? web_wait_status_text(status).c_str() : "status unknown");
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
    lws_sul_schedule(g_web.ctx, 0, &s->sul_reap, web_reap_tick, WEB_REAP_TICK_US);
    return;
  }
  web_session_release_if_done(s);
}

// The terminal has been closed: tutor has had its hang-up (or has ended).
static void web_session_terminal_closed(WebSession* s) {
  s->pty = nullptr;
  s->hangup_us = web_mono_us();
  if (!web_session_reap(s) && !g_web.stopping) lws_sul_schedule(g_web.ctx, 0, &s->sul_reap, web_reap_tick, WEB_REAP_TICK_US);
  web_session_release_if_done(s);
}

// Asks the browser's connection to close with `code` once what tutor wrote
// has been sent.
static void web_session_close_ws(WebSession* s, int code) {
  if (!s->ws) return;
  if (s->close_code == 0) s->close_code = code;
  lws_callback_on_writable(s->ws);
  // A peer that has vanished may never let the rest be sent: the seat is
  // freed all the same.
  lws_set_timeout(s->ws, PENDING_TIMEOUT_USER_OK, WEB_CLOSE_GRACE_S);
}

static void web_session_ended_cb(lws_sorted_usec_list_t* sul) {
  WebSession* s = lws_container_of(sul, WebSession, sul_ended);
  web_session_close_ws(s, WEB_CLOSE_ENDED);
}

// The idle sweep runs at the earliest time a session may have run idle, so
// a server whose sessions all wait for keys does not wake up in between.
static void web_idle_sweep(lws_sorted_usec_list_t* sul) {
  (void)sul;
  g_web.idle_scheduled = false;
  long long now = web_mono_us();
  long long next = -1;
  for (WebSession* s : g_web.slots) {
    if (!s->in_use || !s->ws || s->close_code != 0) continue;
    long long due = s->last_input_us + web_session_idle_us(s);
    if (due <= now) {
      web_session_close_ws(s, WEB_CLOSE_IDLE);
      continue;
    }
    if (next < 0 || due < next) next = due;
  }
  if (next >= 0) {
    lws_sul_schedule(g_web.ctx, 0, &g_web.sul_idle, web_idle_sweep, lws_usec_t(next - now));
    g_web.idle_scheduled = true;
  }
}

// Armed for a new session, which may run idle before any other: the
// sweep looks again at the earliest limit of all.
static void web_idle_arm(const WebSession* s) {
  lws_usec_t at = lws_usec_t(web_session_idle_us(s));
  if (g_web.idle_scheduled) {
    long long now = web_mono_us();
    for (WebSession* o : g_web.slots) {
      if (!o->in_use || !o->ws || o->close_code != 0 || o == s) continue;
      long long due = o->last_input_us + web_session_idle_us(o) - now;
      if (due < (long long)at) at = lws_usec_t(due > 0 ? due : 1);
    }
  }
  lws_sul_schedule(g_web.ctx, 0, &g_web.sul_idle, web_idle_sweep, at);
  g_web.idle_scheduled = true;
}

// ---------------------------------------------------------------------------
// The terminal: tutor's output to the page, typed bytes to tutor

static void web_pty_flush_input(WebSession* s) {
  size_t done = 0;
  while (done < s->in_len) {
    ssize_t n = write(lws_get_socket_fd(s->pty), s->in + done, s->in_len - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // full (EAGAIN) or hung up: the rest waits or is dropped at close
  }
  memmove(s->in, s->in + done, s->in_len - done);
  s->in_len -= done;
  if (s->in_len > 0) lws_callback_on_writable(s->pty);
  if (s->rx_paused_full && s->in_len <= WEB_IN_MAX / 2) {
    s->rx_paused_full = false;
    if (s->ws && !s->rx_paused_rate) lws_rx_flow_control(s->ws, 1);
  }
}

static void web_rx_resume_cb(lws_sorted_usec_list_t* sul) {
  WebSession* s = lws_container_of(sul, WebSession, sul_rx);
  s->rx_paused_rate = false;
  if (s->ws && !s->rx_paused_full) lws_rx_flow_control(s->ws, 1);
}

// What the page sent, for tutor's terminal. Nothing is dropped: a session
// that types faster than its share, or faster than tutor reads, is read
// later (the library stops reading its socket), so one client cannot take
// the loop from the others.
static void web_session_input(WebSession* s, const unsigned char* in, size_t len) {
  long long now = web_mono_us();
  s->last_input_us = now;
  for (size_t i = 0; i < len && s->enters < WEB_SIGNIN_ENTERS; ++i)
    if (in[i] == '\r') ++s->enters;
  size_t room = sizeof s->in - s->in_len;
  if (len > room) {
    web_log("dropped %zu typed bytes of peer %s: the terminal's buffer is full", len - room, s->peer);
    len = room;
  }
  memcpy(s->in + s->in_len, in, len);
  s->in_len += len;
  web_pty_flush_input(s);
  if (s->in_len >= WEB_IN_MAX && !s->rx_paused_full) {
    s->rx_paused_full = true;
    lws_rx_flow_control(s->ws, 0);
  }
  long long wait = web_bucket_charge(&s->input, WEB_INPUT_PER_S, WEB_INPUT_BURST, double(len) + WEB_FRAME_COST, now);
  if (wait > 0 && !s->rx_paused_rate) {
    s->rx_paused_rate = true;
    lws_rx_flow_control(s->ws, 0);
    lws_sul_schedule(g_web.ctx, 0, &s->sul_rx, web_rx_resume_cb, lws_usec_t(wait));
  }
}

static int web_callback_pty(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                            size_t len) {
  (void)user;
  (void)in;
  (void)len;
  WebSession* s = (WebSession*)lws_get_opaque_user_data(wsi);
  switch (reason) {
    case LWS_CALLBACK_RAW_RX_FILE: {
      if (!s) return -1;
      if (s->out_len >= WEB_OUT_MAX) {
        lws_rx_flow_control(wsi, 0);
        return 0;
      }
      ssize_t n = read(lws_get_socket_fd(wsi), s->out + LWS_PRE + s->out_len, WEB_OUT_MAX - s->out_len);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
      if (n <= 0) return -1;  // EIO: every tutor-side descriptor is closed, tutor has ended
      s->out_len += size_t(n);
      // Straight on to the page while its socket takes it: a turn of the
      // loop less for every screen update (each turn polls every session's
      // descriptors). Else, or when a close waits, from the writeable call.
      if (s->ws && s->close_code == 0 && !lws_send_pipe_choked(s->ws)) {
        if (lws_write(s->ws, s->out + LWS_PRE, s->out_len, LWS_WRITE_BINARY) >= 0) {
          s->out_len = 0;
          return 0;
        }
      }
      if (s->out_len >= WEB_OUT_MAX) lws_rx_flow_control(wsi, 0);
      if (s->ws) lws_callback_on_writable(s->ws);
      return 0;
    }
    case LWS_CALLBACK_RAW_WRITEABLE_FILE:
      if (s && s->in_len > 0) web_pty_flush_input(s);
      return 0;
    case LWS_CALLBACK_RAW_CLOSE_FILE:
      if (!s) return 0;
      lws_set_opaque_user_data(wsi, nullptr);
      // The terminal is still open here and is closed right after. The
      // kernel's hang-up wakes tutor's key read (which then fails) before
      // it sends SIGHUP, so tutor could see a dead terminal first; the
      // signal sent now is there before that, and tutor ends by it in
      // every case, as on a closed terminal. (After tutor's own end this
      // reaches nobody: it is not reaped yet, so the pid is still its.)
      if (s->pid > 0) {
        kill(-s->pid, SIGHUP);
        web_group_kill_later(s->pid, web_mono_us() + WEB_HANGUP_GRACE_US);
      }
      web_session_terminal_closed(s);
      // Called also while the connection itself is closing (the terminal is
      // its child): the page is told later, from the event loop, if the
      // connection is still there.
      if (s->ws && !g_web.stopping) lws_sul_schedule(g_web.ctx, 0, &s->sul_ended, web_session_ended_cb, 1);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Connections that are not sessions (yet)

static void web_pending_forget(struct lws* wsi) {
  WebPending* p = (WebPending*)lws_get_opaque_user_data(wsi);
  if (!p || p->wsi != wsi) return;
  lws_set_opaque_user_data(wsi, nullptr);
  if (!p->dropping) --g_web.pending_count;
  if (WebPeer* peer = web_peer_get(g_web.peers, p->tcp_peer, web_mono_us()))
    if (peer->pending > 0) --peer->pending;
  p->in_use = false;
  p->wsi = nullptr;
}

static void web_pending_touch(struct lws* wsi) {
  WebPending* p = (WebPending*)lws_get_opaque_user_data(wsi);
  if (p && p->wsi == wsi) p->active_us = web_mono_us();
}

// Closes the connection that has been idle longest (of one address when
// `tcp_peer` is given) to make room for a new one. The descriptor goes at
// the next turn of the loop.
static void web_pending_drop_oldest(const char* tcp_peer) {
  WebPending* oldest = nullptr;
  for (WebPending& p : g_web.pending) {
    if (!p.in_use || p.dropping) continue;
    if (tcp_peer && strcmp(p.tcp_peer, tcp_peer) != 0) continue;
    if (!oldest || p.active_us < oldest->active_us) oldest = &p;
  }
  if (!oldest) return;
  oldest->dropping = true;
  --g_web.pending_count;
  web_refused(WEB_LOG_DROPPED, "dropped an idle connection of peer %s to make room (at most %d connections not sessions)",
              oldest->tcp_peer, g_web.pending_cap);
  lws_set_timeout(oldest->wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
}

// The address counted for a handshake: its own, or the student's behind a
// trusted proxy.
static void web_counted_peer(struct lws* wsi, char out[WEB_PEER_MAX]) {
  char tcp[WEB_PEER_MAX] = "";
  lws_get_peer_simple(wsi, tcp, sizeof tcp);
  std::string canonical;
  std::string tcp_peer = web_canonical_address(tcp, &canonical) ? canonical : std::string(tcp);
  char forwarded[512] = "";
  const char* header = nullptr;
  int len = lws_hdr_total_length(wsi, WSI_TOKEN_X_FORWARDED_FOR);
  if (len > 0 && len < int(sizeof forwarded) && lws_hdr_copy(wsi, forwarded, sizeof forwarded, WSI_TOKEN_X_FORWARDED_FOR) > 0)
    header = forwarded;
  bool bad = false;
  std::string peer = web_forwarded_peer(tcp_peer, header, g_web.options->trusted_proxies, &bad);
  if (len > 0 && !header && web_is_trusted_proxy(tcp_peer, g_web.options->trusted_proxies)) bad = true;
  if (bad)
    web_refused(WEB_LOG_REFUSED_REQUEST, "proxy %s sent X-Forwarded-For \"%s\" without a usable address; counted as the proxy",
                tcp_peer.c_str(), web_log_clean(forwarded).c_str());
  snprintf(out, WEB_PEER_MAX, "%s", peer.c_str());
}

// ---------------------------------------------------------------------------
// The browser's connection

static bool web_handshake_allowed(struct lws* wsi, WebConn* conn) {
  web_pending_touch(wsi);
  char uri[64] = "";
  if (lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) <= 0 || strcmp(uri, "/ws") != 0) return false;
  web_counted_peer(wsi, conn->peer);
  char origin[256] = "";
  if (lws_hdr_total_length(wsi, WSI_TOKEN_ORIGIN) >= int(sizeof origin)) return false;
  if (lws_hdr_copy(wsi, origin, sizeof origin, WSI_TOKEN_ORIGIN) <= 0) return false;
  struct sockaddr_storage local;
  socklen_t local_len = sizeof local;
  if (getsockname(lws_get_socket_fd(wsi), (struct sockaddr*)&local, &local_len) != 0) return false;
  std::vector<std::string> own = web_own_origins((struct sockaddr*)&local, g_web.port);
  if (web_origin_allowed(origin, own, g_web.options->allow_origins)) {
    web_frames_on(lws_get_socket_fd(wsi));
    return true;
  }
  // The header is the peer's text: cleaned for the log.
  web_refused(WEB_LOG_REFUSED_ORIGIN, "refused peer %s: page from origin \"%s\" (allowed: %s%s)", conn->peer,
              web_log_clean(origin).c_str(), own.empty() ? "" : own[0].c_str(),
              g_web.options->allow_origins.empty() ? "" : " and --allow-origin");
  return false;
}

// Refuses the connection: the close with `code` goes out at its next
// writable callback, and a peer that does not take it is cut after the grace.
static void web_refuse(struct lws* wsi, WebConn* conn, int code) {
  conn->refuse_code = code;
  lws_callback_on_writable(wsi);
  lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, WEB_CLOSE_GRACE_S);
}

static void web_session_start(struct lws* wsi, WebConn* conn) {
  long long now = web_mono_us();
  WebPeer* peer = web_peer_get(g_web.peers, conn->peer, now);
  if (!peer || !web_bucket_take_one(&peer->starts, WEB_START_PER_S, WEB_START_BURST, now)) {
    web_refused(WEB_LOG_REFUSED_RATE, "refused peer %s: sessions started too fast (at most %g at once, then one in %g s)",
                conn->peer, WEB_START_BURST, 1 / WEB_START_PER_S);
    return web_refuse(wsi, conn, WEB_CLOSE_RATE);
  }
  if (web_sessions_of(conn->peer) >= g_web.options->max_per_peer) {
    web_refused(WEB_LOG_REFUSED_PEER, "refused peer %s: it has %d sessions already (--max-per-peer)", conn->peer,
                g_web.options->max_per_peer);
    return web_refuse(wsi, conn, WEB_CLOSE_PEER);
  }
  WebSession* s = web_session_take();
  if (!s) {
    web_refused(WEB_LOG_REFUSED_BUSY, "refused peer %s: all %d seats taken", conn->peer, g_web.max_sessions);
    return web_refuse(wsi, conn, WEB_CLOSE_BUSY);
  }
  snprintf(s->peer, sizeof s->peer, "%s", conn->peer);
  std::string error;
  pid_t pid = 0;
  int fd = web_pty_spawn(g_web.tutor_path, g_web.options->course_dir, &pid, &error);
  if (fd < 0) {
    web_log("failed peer %s: %s", s->peer, error.c_str());
    s->in_use = false;
    return web_refuse(wsi, conn, WEB_CLOSE_FAILED);
  }
  // A new group of that number: the old one of a session before is empty.
  for (size_t i = 0; i < g_web.kills.size(); ++i)
    if (g_web.kills[i].pgid == pid) g_web.kills.erase(g_web.kills.begin() + long(i--));
  lws_sock_file_fd_type desc;
  desc.filefd = fd;
  struct lws* pty = lws_adopt_descriptor_vhost(g_web.vhost, LWS_ADOPT_RAW_FILE_DESC, desc, "tutor-pty", wsi);
  if (!pty) {  // the library has closed the terminal
    web_log("failed peer %s: the terminal could not join the event loop", s->peer);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    s->in_use = false;
    return web_refuse(wsi, conn, WEB_CLOSE_FAILED);
  }
  web_pending_forget(wsi);  // a session now, counted in its seat
  ++peer->sessions;
  lws_set_opaque_user_data(pty, s);
  s->ws = wsi;
  s->pty = pty;
  s->pid = pid;
  s->last_input_us = now;
  conn->s = s;
  web_log("start peer %s pid %d", s->peer, int(pid));
  web_idle_arm(s);
}

static int web_close_with(struct lws* wsi, int code) {
  static const char* const REASONS[] = {"tutor ended", "all seats taken", "idle", "tutor could not start",
                                        "too many sessions from this address", "sessions started too fast"};
  const char* why = code >= WEB_CLOSE_ENDED && code <= WEB_CLOSE_RATE ? REASONS[code - WEB_CLOSE_ENDED] : "";
  lws_close_reason(wsi, (enum lws_close_status)code, (unsigned char*)why, strlen(why));
  return -1;
}

static int web_callback_tutor(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                              size_t len) {
  WebConn* conn = (WebConn*)user;
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return web_handshake_allowed(wsi, conn) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED:
      conn->s = nullptr;
      conn->refuse_code = 0;
      web_session_start(wsi, conn);
      return 0;
    case LWS_CALLBACK_RECEIVE: {
      WebSession* s = conn->s;
      if (!s || !s->pty || s->close_code) return 0;
      web_session_input(s, (const unsigned char*)in, len);
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      if (conn->refuse_code) return web_close_with(wsi, conn->refuse_code);
      WebSession* s = conn->s;
      if (!s) return -1;
      if (s->out_len > 0) {
        int n = lws_write(wsi, s->out + LWS_PRE, s->out_len, LWS_WRITE_BINARY);
        if (n < 0) return -1;
        s->out_len = 0;
        if (s->pty) lws_rx_flow_control(s->pty, 1);
        if (s->close_code) lws_callback_on_writable(wsi);  // close after this has gone
        return 0;
      }
      if (s->close_code) return web_close_with(wsi, s->close_code);
      return 0;
    }
    case LWS_CALLBACK_CLOSED: {
      // The terminal, a child of this connection, has been closed just
      // before: tutor has had its hang-up.
      WebSession* s = conn->s;
      conn->s = nullptr;
      if (s) {
        s->ws = nullptr;
        lws_sul_cancel(&s->sul_ended);
        lws_sul_cancel(&s->sul_rx);
        web_session_release_if_done(s);
      }
      return 0;
    }
    case LWS_CALLBACK_WSI_DESTROY:
      web_pending_forget(wsi);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The HTTP side: the page's files from the mount; no WebSocket here, and no
// upgrade to anything but the WebSocket (HTTP/2 serves no purpose here)

static int web_callback_http(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                             size_t len) {
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return 1;  // a WebSocket without our protocol
    case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
      if (in && strcmp((const char*)in, "websocket") == 0) return 0;
      {
        char peer[WEB_PEER_MAX] = "";
        lws_get_peer_simple(wsi, peer, sizeof peer);
        web_refused(WEB_LOG_REFUSED_REQUEST, "refused peer %s: upgrade to \"%s\"", peer,
                    web_log_clean(in ? (const char*)in : "").c_str());
      }
      return -1;
    case LWS_CALLBACK_FILTER_HTTP_CONNECTION:
    case LWS_CALLBACK_HTTP_FILE_COMPLETION:
      web_pending_touch(wsi);
      break;
    case LWS_CALLBACK_WSI_DESTROY:
      web_pending_forget(wsi);
      break;
    default:
      break;
  }
  return lws_callback_http_dummy(wsi, reason, user, in, len);
}

static int web_callback_refuse_ws(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                                  size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;
  return web_callback_pty(wsi, reason, user, in, len);
}

// ---------------------------------------------------------------------------
// Accepting: the listening socket is the server's own

static void web_accept_resume(lws_sorted_usec_list_t* sul) {
  (void)sul;
  if (g_web.listen_wsi) lws_rx_flow_control(g_web.listen_wsi, 1);
}

// A new connection: counted, and handed to the library. Too many that are
// not sessions: the oldest idle one goes (of the same address first, when
// that address has its own share full).
static void web_admit(int fd, const char* tcp_peer) {
  long long now = web_mono_us();
  WebPeer* peer = web_peer_get(g_web.peers, tcp_peer, now);
  if (!peer) {
    close(fd);
    web_refused(WEB_LOG_DROPPED, "dropped a connection of peer %s: too many addresses at once", tcp_peer);
    return;
  }
  if (peer->pending >= WEB_PENDING_PER_PEER && !web_is_trusted_proxy(tcp_peer, g_web.options->trusted_proxies))
    web_pending_drop_oldest(tcp_peer);
  if (g_web.pending_count >= g_web.pending_cap) web_pending_drop_oldest(nullptr);
  WebPending* p = nullptr;
  for (WebPending& q : g_web.pending)
    if (!q.in_use) {
      p = &q;
      break;
    }
  if (!p) {  // every record is on its way out
    close(fd);
    web_refused(WEB_LOG_DROPPED, "dropped a connection of peer %s: too many connections closing", tcp_peer);
    return;
  }
  web_frames_off(fd);
  p->in_use = true;
  p->dropping = false;
  p->active_us = now;
  snprintf(p->tcp_peer, sizeof p->tcp_peer, "%s", tcp_peer);
  lws_adopt_desc_t info;
  memset(&info, 0, sizeof info);
  info.vh = g_web.vhost;
  info.type = lws_adoption_type(LWS_ADOPT_SOCKET | LWS_ADOPT_HTTP);
  info.fd.sockfd = fd;
  info.opaque = p;
  p->wsi = lws_adopt_descriptor_vhost_via_info(&info);
  if (!p->wsi) {  // the library has closed it
    p->in_use = false;
    return;
  }
  ++g_web.pending_count;
  ++peer->pending;
}

static void web_accept_ready() {
  for (int n = 0; n < WEB_ACCEPT_BATCH; ++n) {
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    int fd = accept4(g_web.listen_fd, (struct sockaddr*)&ss, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == EPERM) continue;
      // Out of descriptors or memory: the listener rests for a moment, and
      // the oldest idle connection makes room, instead of trying again at
      // once (which would spin while the queue stays full).
      web_refused(WEB_LOG_ACCEPT, "cannot accept a connection: %s (accepting again in %d ms)", strerror(errno),
                  WEB_ACCEPT_PAUSE_US / 1000);
      web_pending_drop_oldest(nullptr);
      lws_rx_flow_control(g_web.listen_wsi, 0);
      lws_sul_schedule(g_web.ctx, 0, &g_web.sul_accept, web_accept_resume, WEB_ACCEPT_PAUSE_US);
      return;
    }
    char addr[INET6_ADDRSTRLEN] = "?";
    std::string canonical;
    if (ss.ss_family == AF_INET) inet_ntop(AF_INET, &((struct sockaddr_in*)&ss)->sin_addr, addr, sizeof addr);
    else if (ss.ss_family == AF_INET6) inet_ntop(AF_INET6, &((struct sockaddr_in6*)&ss)->sin6_addr, addr, sizeof addr);
    web_admit(fd, web_canonical_address(addr, &canonical) ? canonical.c_str() : addr);
  }
}

// A connection that fetched the course's file may end while bound to the
// labs' protocol: it is forgotten there as well.
static int web_callback_labs(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  if (reason == LWS_CALLBACK_WSI_DESTROY) web_pending_forget(wsi);
  if (reason == LWS_CALLBACK_HTTP) web_pending_touch(wsi);
  return web_labs_callback(wsi, reason, user, in, len);
}

static int web_callback_listen(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                               size_t len) {
  (void)wsi;
  (void)user;
  (void)in;
  (void)len;
  if (reason == LWS_CALLBACK_RAW_RX_FILE) web_accept_ready();
  if (reason == LWS_CALLBACK_RAW_CLOSE_FILE) g_web.listen_wsi = nullptr;
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;
  return 0;
}

static const struct lws_protocols WEB_PROTOCOLS[] = {
    {"http", web_callback_http, 0, 0, 0, nullptr, 0},
    {"tutor", web_callback_tutor, sizeof(WebConn), WEB_RX_BUFFER, 0, nullptr, 0},
    {"tutor-pty", web_callback_refuse_ws, 0, 0, 0, nullptr, 0},
    {"tutor-listen", web_callback_listen, 0, 0, 0, nullptr, 0},
    {WEB_LABS_PROTOCOL, web_callback_labs, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// ---------------------------------------------------------------------------
// Start and stop

static void web_on_stop_signal(int sig) {
  (void)sig;
  g_web_stop = 1;
  if (g_web.ctx) lws_cancel_service(g_web.ctx);
}

// Hangs up every tutor still running and waits for them (killing the
// groups that outlive the grace), so the server leaves nothing behind.
static void web_hang_up_all() {
  g_web.stopping = true;
  lws_context_destroy(g_web.ctx);  // closes every connection and terminal
  g_web.ctx = nullptr;
  long long start = web_mono_us();
  for (WebSession* s : g_web.slots) {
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
  for (const WebGroupKill& k : g_web.kills) any = any || kill(-k.pgid, 0) == 0;
  if (any && left > 0) usleep(useconds_t(left));
  for (const WebGroupKill& k : g_web.kills) kill(-k.pgid, SIGKILL);
  g_web.kills.clear();
  web_log_flush(web_mono_us(), true);
}

// The listening socket, bound at once, so that an address not on this
// machine or a port in use is reported with its cause at start-up.
static int web_listen_open(const WebOptions& options, std::string* error) {
  struct sockaddr_storage ss;
  memset(&ss, 0, sizeof ss);
  socklen_t len = 0;
  int family = options.listen_addr.find(':') == std::string::npos ? AF_INET : AF_INET6;
  if (family == AF_INET) {
    struct sockaddr_in* in = (struct sockaddr_in*)&ss;
    in->sin_family = AF_INET;
    in->sin_port = htons(uint16_t(options.port));
    inet_pton(AF_INET, options.listen_addr.c_str(), &in->sin_addr);
    len = sizeof *in;
  } else {
    struct sockaddr_in6* in6 = (struct sockaddr_in6*)&ss;
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(uint16_t(options.port));
    inet_pton(AF_INET6, options.listen_addr.c_str(), &in6->sin6_addr);
    len = sizeof *in6;
  }
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = strerror(errno);
    return -1;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, (struct sockaddr*)&ss, len) != 0 || listen(fd, SOMAXCONN) != 0) {
    *error = strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// The descriptors: the soft limit goes up to the hard one (systemd starts
// services with a soft limit of 1024), and --max-sessions must fit in what
// there is. A --max-sessions given that does not fit is refused; the
// default is lowered with a warning. False when nothing can start.
static bool web_plan_descriptors(const WebOptions& options) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) {
    rl.rlim_cur = 1024;
    rl.rlim_max = 1024;
  }
  if (rl.rlim_cur < rl.rlim_max) {
    struct rlimit raised = rl;
    raised.rlim_cur = rl.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) rl = raised;
  }
  long limit = rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > (1 << 20) ? (1 << 20) : long(rl.rlim_cur);
  if (!web_frames_init(limit)) {
    std::fprintf(stderr, "tutor-web: out of memory for %ld file descriptors\n", limit);
    return false;
  }
  WebFdPlan plan = web_fd_plan(limit, options.max_sessions);
  if (!plan.fits && (options.max_sessions_given || plan.max_sessions < 1)) {
    std::fprintf(stderr,
                 "tutor-web: %d sessions need %d file descriptors, but the limit is %ld (at most %d sessions fit); "
                 "raise it (ulimit -n, or LimitNOFILE= in the service) or give a smaller --max-sessions\n",
                 options.max_sessions,
                 WEB_FDS_RESERVE + options.max_sessions * WEB_FDS_PER_SESSION + WEB_PENDING_MIN * WEB_FDS_PER_PENDING,
                 limit, plan.max_sessions);
    return false;
  }
  if (!plan.fits)
    std::fprintf(stderr, "tutor-web: warning: the file descriptor limit is %ld: at most %d sessions instead of %d\n",
                 limit, plan.max_sessions, options.max_sessions);
  g_web.max_sessions = plan.max_sessions;
  g_web.pending_cap = plan.pending_cap;
  return true;
}

static void web_slots_free() {
  for (WebSession* s : g_web.slots) free(s);
  g_web.slots.clear();
  free(g_web.peers);
  g_web.peers = nullptr;
  if (g_web.listen_fd >= 0 && !g_web.listen_adopted) close(g_web.listen_fd);
  g_web.listen_fd = -1;
}

int web_serve(const WebOptions& options, const std::string& tutor_path, const std::string& web_dir) {
  g_web.options = &options;
  g_web.tutor_path = tutor_path;
  g_web.web_dir = web_dir;
  g_web.listen_fd = -1;
  if (!web_plan_descriptors(options)) return 1;
  std::string bind_error;
  g_web.listen_fd = web_listen_open(options, &bind_error);
  if (g_web.listen_fd < 0) {
    std::fprintf(stderr, "tutor-web: cannot listen on %s port %d: %s\n", options.listen_addr.c_str(), options.port,
                 bind_error.c_str());
    return 1;
  }
  g_web.peers = (WebPeerTable*)calloc(1, sizeof(WebPeerTable));
  g_web.pending.assign(size_t(g_web.pending_cap + WEB_ACCEPT_BATCH), WebPending{});
  for (int i = 0; i < g_web.max_sessions; ++i) {
    WebSession* s = (WebSession*)calloc(1, sizeof(WebSession));
    if (!s || !g_web.peers) {
      free(s);
      std::fprintf(stderr, "tutor-web: out of memory for %d sessions\n", g_web.max_sessions);
      web_slots_free();
      return 1;
    }
    g_web.slots.push_back(s);
  }
  lws_set_log_level(LLL_ERR, web_lws_log);

  static struct lws_http_mount mount;
  web_file_mount(&mount, "/", g_web.web_dir.c_str(), web_text_types(), nullptr);

  struct lws_context_creation_info info;
  memset(&info, 0, sizeof info);
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;  // the server accepts itself (above)
  info.protocols = WEB_PROTOCOLS;
  info.mounts = web_labs_mounts(g_web.web_dir, options.course_dir, &mount);
  info.gid = -1;
  info.uid = -1;
  info.vhost_name = "tutor-web";
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  if (options.listen_addr.find(':') == std::string::npos) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;

  g_web.ctx = lws_create_context(&info);
  if (!g_web.ctx) {
    std::fprintf(stderr, "tutor-web: cannot start the server\n");
    web_slots_free();
    return 1;
  }
  g_web.vhost = lws_create_vhost(g_web.ctx, &info);
  if (!g_web.vhost) {
    std::fprintf(stderr, "tutor-web: cannot listen on %s port %d (in use, or not an address of this machine)\n",
                 options.listen_addr.c_str(), options.port);
    lws_context_destroy(g_web.ctx);
    web_slots_free();
    return 1;
  }
  {
    struct sockaddr_storage bound;
    socklen_t bound_len = sizeof bound;
    getsockname(g_web.listen_fd, (struct sockaddr*)&bound, &bound_len);
    g_web.port = ntohs(bound.ss_family == AF_INET ? ((struct sockaddr_in*)&bound)->sin_port
                                                  : ((struct sockaddr_in6*)&bound)->sin6_port);
  }
  lws_sock_file_fd_type listen_desc;
  listen_desc.filefd = g_web.listen_fd;
  g_web.listen_wsi = lws_adopt_descriptor_vhost(g_web.vhost, LWS_ADOPT_RAW_FILE_DESC, listen_desc, "tutor-listen", nullptr);
  g_web.listen_adopted = true;
  if (!g_web.listen_wsi) {  // the library has closed it
    std::fprintf(stderr, "tutor-web: the listening socket could not join the event loop\n");
    lws_context_destroy(g_web.ctx);
    web_slots_free();
    return 1;
  }

  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = web_on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const char* shown = options.listen_addr.c_str();
  bool v6 = options.listen_addr.find(':') != std::string::npos;
  std::fprintf(stderr, "tutor-web: listening on http://%s%s%s:%d/ for the course in %s (at most %d sessions)\n",
               v6 ? "[" : "", shown, v6 ? "]" : "", g_web.port, options.course_dir.c_str(), g_web.max_sessions);
  std::fflush(stderr);

  while (!g_web_stop)
    if (lws_service(g_web.ctx, 0) < 0) break;

  web_hang_up_all();
  web_slots_free();
  return 0;
}
