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
// Sections: state, log, sessions and reaping, the terminal, the browser's
// connection, the HTTP side, start and stop.
#include "tutor-web/web_server.h"

#include <libwebsockets.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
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
#include "tutor-web/web_labs.h"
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
  size_t out_len;
  size_t in_len;
  lws_sorted_usec_list_t sul_ended;
  lws_sorted_usec_list_t sul_reap;
  unsigned char out[LWS_PRE + WEB_OUT_MAX];
  unsigned char in[WEB_IN_MAX];
};

// The per-connection data libwebsockets keeps for a browser's connection.
struct WebConn {
  WebSession* s;
  int refuse_code;  // closing at once with this code (no session)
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
};

static WebServer g_web;
static volatile sig_atomic_t g_web_stop = 0;

static long long web_mono_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static long long web_idle_us() { return (long long)(g_web.options->idle_minutes * 60.0 * 1e6); }

// ---------------------------------------------------------------------------
// Log: one line per session start and end on standard error

static void web_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void web_log(const char* fmt, ...) {
  char when[32];
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "%s tutor-web: %s\n", when, text);
  std::fflush(stderr);
}

static void web_lws_log(int level, const char* line) {
  (void)level;
  std::fprintf(stderr, "tutor-web: libwebsockets: %s", line);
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

// A slot is free again once the connection is closed and tutor reaped.
static void web_session_release_if_done(WebSession* s) {
  if (s->in_use && !s->ws && !s->pty && s->pid == 0) {
    lws_sul_cancel(&s->sul_ended);
    lws_sul_cancel(&s->sul_reap);
    s->in_use = false;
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
      kill(s->pid, SIGKILL);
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
    long long due = s->last_input_us + web_idle_us();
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

static void web_idle_arm() {
  if (g_web.idle_scheduled) return;
  lws_sul_schedule(g_web.ctx, 0, &g_web.sul_idle, web_idle_sweep, lws_usec_t(web_idle_us()));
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
      if (s->pid > 0) kill(-s->pid, SIGHUP);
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
// The browser's connection

static bool web_handshake_allowed(struct lws* wsi) {
  char uri[64] = "";
  if (lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) <= 0 || strcmp(uri, "/ws") != 0) return false;
  char origin[256] = "";
  if (lws_hdr_total_length(wsi, WSI_TOKEN_ORIGIN) >= int(sizeof origin)) return false;
  if (lws_hdr_copy(wsi, origin, sizeof origin, WSI_TOKEN_ORIGIN) <= 0) return false;
  struct sockaddr_storage local;
  socklen_t local_len = sizeof local;
  if (getsockname(lws_get_socket_fd(wsi), (struct sockaddr*)&local, &local_len) != 0) return false;
  std::vector<std::string> own = web_own_origins((struct sockaddr*)&local, g_web.port);
  if (web_origin_allowed(origin, own, g_web.options->allow_origins)) return true;
  // The header is the peer's text: no control bytes into the log.
  for (char* p = origin; *p; ++p)
    if ((unsigned char)*p < 0x20 || *p == 0x7f) *p = '?';
  char peer[WEB_PEER_MAX] = "";
  lws_get_peer_simple(wsi, peer, sizeof peer);
  web_log("refused peer %s: page from origin \"%s\" (allowed: %s%s)", peer, origin, own.empty() ? "" : own[0].c_str(),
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
  WebSession* s = web_session_take();
  if (!s) {
    char peer[WEB_PEER_MAX] = "";
    lws_get_peer_simple(wsi, peer, sizeof peer);
    web_log("refused peer %s: all %d seats taken", peer, g_web.options->max_sessions);
    web_refuse(wsi, conn, WEB_CLOSE_BUSY);
    return;
  }
  lws_get_peer_simple(wsi, s->peer, sizeof s->peer);
  std::string error;
  pid_t pid = 0;
  int fd = web_pty_spawn(g_web.tutor_path, g_web.options->course_dir, &pid, &error);
  if (fd < 0) {
    web_log("failed peer %s: %s", s->peer, error.c_str());
    s->in_use = false;
    web_refuse(wsi, conn, WEB_CLOSE_FAILED);
    return;
  }
  lws_sock_file_fd_type desc;
  desc.filefd = fd;
  struct lws* pty = lws_adopt_descriptor_vhost(g_web.vhost, LWS_ADOPT_RAW_FILE_DESC, desc, "tutor-pty", wsi);
  if (!pty) {
    web_log("failed peer %s: the terminal could not join the event loop", s->peer);
    close(fd);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    s->in_use = false;
    web_refuse(wsi, conn, WEB_CLOSE_FAILED);
    return;
  }
  lws_set_opaque_user_data(pty, s);
  s->ws = wsi;
  s->pty = pty;
  s->pid = pid;
  s->last_input_us = web_mono_us();
  conn->s = s;
  web_log("start peer %s pid %d", s->peer, int(pid));
  web_idle_arm();
}

static int web_close_with(struct lws* wsi, int code) {
  static const char* const REASONS[] = {"tutor ended", "all seats taken", "idle", "tutor could not start"};
  const char* why = code >= WEB_CLOSE_ENDED && code <= WEB_CLOSE_FAILED ? REASONS[code - WEB_CLOSE_ENDED] : "";
  lws_close_reason(wsi, (enum lws_close_status)code, (unsigned char*)why, strlen(why));
  return -1;
}

static int web_callback_tutor(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                              size_t len) {
  WebConn* conn = (WebConn*)user;
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return web_handshake_allowed(wsi) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED:
      conn->s = nullptr;
      conn->refuse_code = 0;
      web_session_start(wsi, conn);
      return 0;
    case LWS_CALLBACK_RECEIVE: {
      WebSession* s = conn->s;
      if (!s || !s->pty || s->close_code) return 0;
      s->last_input_us = web_mono_us();
      size_t room = WEB_IN_MAX - s->in_len;
      if (len > room) len = room;  // a flood beyond what tutor reads is dropped
      memcpy(s->in + s->in_len, in, len);
      s->in_len += len;
      web_pty_flush_input(s);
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
        web_session_release_if_done(s);
      }
      return 0;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The HTTP side: the page's files from the mount; no WebSocket here

static int web_callback_http(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                             size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;  // a WebSocket without our protocol
  return lws_callback_http_dummy(wsi, reason, user, in, len);
}

static int web_callback_refuse_ws(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                                  size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;
  return web_callback_pty(wsi, reason, user, in, len);
}

static const struct lws_protocols WEB_PROTOCOLS[] = {
    {"http", web_callback_http, 0, 0, 0, nullptr, 0},
    {"tutor", web_callback_tutor, sizeof(WebConn), WEB_RX_BUFFER, 0, nullptr, 0},
    {"tutor-pty", web_callback_refuse_ws, 0, 0, 0, nullptr, 0},
    {WEB_LABS_PROTOCOL, web_labs_callback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// ---------------------------------------------------------------------------
// Start and stop

static void web_on_stop_signal(int sig) {
  (void)sig;
  g_web_stop = 1;
  if (g_web.ctx) lws_cancel_service(g_web.ctx);
}

// Hangs up every tutor still running and waits for them (killing those
// that outlive the grace), so the server leaves nothing behind.
static void web_hang_up_all() {
  g_web.stopping = true;
  lws_context_destroy(g_web.ctx);  // closes every connection and terminal
  g_web.ctx = nullptr;
  long long start = web_mono_us();
  for (WebSession* s : g_web.slots) {
    if (!s->in_use || s->pid == 0) continue;
    while (!web_session_reap(s)) {
      if (web_mono_us() - start > WEB_HANGUP_GRACE_US && !s->killed) {
        kill(s->pid, SIGKILL);
        s->killed = true;
      }
      usleep(WEB_REAP_TICK_US);
    }
  }
}

// Binds a socket to the address once, so that an address not on this
// machine or a port in use is reported with its cause at start-up
// (libwebsockets would wait for such an address to appear).
static bool web_can_bind(const WebOptions& options, std::string* error) {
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
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = strerror(errno);
    return false;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  bool ok = bind(fd, (struct sockaddr*)&ss, len) == 0;
  if (!ok) *error = strerror(errno);
  close(fd);
  return ok;
}

static void web_slots_free() {
  for (WebSession* s : g_web.slots) free(s);
  g_web.slots.clear();
}

int web_serve(const WebOptions& options, const std::string& tutor_path, const std::string& web_dir) {
  g_web.options = &options;
  g_web.tutor_path = tutor_path;
  g_web.web_dir = web_dir;
  std::string bind_error;
  if (!web_can_bind(options, &bind_error)) {
    std::fprintf(stderr, "tutor-web: cannot listen on %s port %d: %s\n", options.listen_addr.c_str(), options.port,
                 bind_error.c_str());
    return 1;
  }
  for (int i = 0; i < options.max_sessions; ++i) {
    WebSession* s = (WebSession*)calloc(1, sizeof(WebSession));
    if (!s) {
      std::fprintf(stderr, "tutor-web: out of memory for %d sessions\n", options.max_sessions);
      web_slots_free();
      return 1;
    }
    g_web.slots.push_back(s);
  }
  lws_set_log_level(LLL_ERR, web_lws_log);

  // The page's texts are UTF-8; saying so keeps a browser from guessing.
  static struct lws_protocol_vhost_options mime_txt = {nullptr, nullptr, ".txt", "text/plain; charset=utf-8"};
  static struct lws_protocol_vhost_options mime_css = {&mime_txt, nullptr, ".css", "text/css; charset=utf-8"};
  static struct lws_protocol_vhost_options mime_js = {&mime_css, nullptr, ".js", "text/javascript; charset=utf-8"};
  static struct lws_protocol_vhost_options mime_html = {&mime_js, nullptr, ".html", "text/html; charset=utf-8"};
  static struct lws_http_mount mount;
  memset(&mount, 0, sizeof mount);
  mount.mountpoint = "/";
  mount.mountpoint_len = 1;
  mount.origin = g_web.web_dir.c_str();
  mount.def = "index.html";
  mount.origin_protocol = LWSMPRO_FILE;
  mount.extra_mimetypes = &mime_html;
  // Forty tabs opening at the start of a class need not fetch xterm.js
  // forty times: browsers keep the files and ask again after ten minutes.
  mount.cache_max_age = 600;
  mount.cache_reusable = 1;
  mount.cache_revalidate = 1;

  struct lws_context_creation_info info;
  memset(&info, 0, sizeof info);
  info.port = options.port;
  bool any = options.listen_addr == "0.0.0.0" || options.listen_addr == "::";
  info.iface = any ? nullptr : options.listen_addr.c_str();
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
  g_web.port = lws_get_vhost_listen_port(g_web.vhost);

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
               v6 ? "[" : "", shown, v6 ? "]" : "", g_web.port, options.course_dir.c_str(), options.max_sessions);
  std::fflush(stderr);

  while (!g_web_stop)
    if (lws_service(g_web.ctx, 0) < 0) break;

  web_hang_up_all();
  web_slots_free();
  return 0;
}
