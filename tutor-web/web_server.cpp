// The server on libwebsockets: the page's files over HTTP, the WebSocket at
// /ws with a session for each connection, the listening socket, the
// descriptor plan, signals and shutdown. The session table
// (web_sessions.h), the byte pump between terminal and page (web_bridge.h)
// and admission (web_admission.h) each keep a record of their own, made
// here and passed in; this file is the one that knows the event loop.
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
// The loop is libuv's (the library's libuv event library, Debian's
// libwebsockets-evlib-uv, on a loop of our own): it waits with epoll, so a
// key costs the same with 20 sessions or 5,000. The library's own poll()
// loop walks every descriptor at every wake-up, which made the server's
// cost per key grow with the room.
//
// The server accepts its connections itself (the listening socket is one
// more descriptor on the loop) and hands each to libwebsockets: so it can
// keep count of the connections that are not sessions yet, drop the oldest
// idle one when there are too many, and stop accepting for a moment when
// the descriptors run out instead of trying again at once.
//
// Sections: state, the callbacks, accepting, start and stop.
#include "tutor-web/web_server.h"

#include <libwebsockets.h>
#include <uv.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/messages.h"
#include "tutor-web/web_admission.h"
#include "tutor-web/web_bridge.h"
#include "tutor-web/web_labs.h"
#include "tutor-web/web_limits.h"
#include "tutor-web/web_log.h"
#include "tutor-web/web_mount.h"
#include "tutor-web/web_origin.h"
#include "tutor-web/web_sessions.h"

enum {
  WEB_HEADERS_MAX = 16384,       // a request's headers; more get a 431
  WEB_HEADERS_ROOM = 32768,      // what the library keeps for them: what nginx passes at most
  WEB_HTTP_HEADERS_TOO_LARGE = 431,
  WEB_ACCEPT_PAUSE_US = 250000,  // accept failed: how long the listener rests
  WEB_ACCEPT_BATCH = 64,         // connections taken at one wake-up
  WEB_ACCEPT_WAIT_US = 10000,    // every record taken: the listener looks again so soon
};

// ---------------------------------------------------------------------------
// State

struct WebServer {
  std::string web_dir;
  struct lws_context* ctx;
  WebSessions sessions;
  WebAdmission admission;
  int listen_fd;
  bool listen_adopted;  // the loop owns the listening socket and closes it
  struct lws* listen_wsi;
  lws_sorted_usec_list_t sul_accept;
  uv_loop_t loop;  // the event loop: the library's handles and our signals
  uv_signal_t stop_signals[2];  // SIGINT, SIGTERM
};

static WebServer* web_server_of(struct lws* wsi) { return (WebServer*)lws_context_user(lws_get_context(wsi)); }

// The library's error lines carry no peer text we asked for, but may carry
// some all the same: cleaned, and counted like the refusals.
static void web_lws_log(int level, const char* line) {
  (void)level;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  web_log_repeat(WEB_LOG_LIBRARY, web_mono_us(), "libwebsockets: %s", web_log_clean(text).c_str());
}

// ---------------------------------------------------------------------------
// The callbacks

static int web_callback_tutor(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                              size_t len) {
  WebConn* conn = (WebConn*)user;
  WebServer* w = web_server_of(wsi);
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return web_handshake_allowed(&w->admission, wsi, conn) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED:
      conn->s = nullptr;
      conn->refuse_code = 0;
      conn->waiting = false;
      web_session_start(&w->admission, wsi, conn);
      return 0;
    case LWS_CALLBACK_RECEIVE_PONG:
      if (conn->s) web_bridge_charge(conn->s, double(len) + WEB_FRAME_COST, web_mono_us());
      return 0;
    case LWS_CALLBACK_RECEIVE: {
      WebSession* s = conn->s;
      if (!s || !s->pty || s->close_code) return 0;
      web_bridge_input(s, (const unsigned char*)in, len);
      return 0;
    }
    case LWS_CALLBACK_TIMER:
      return -1;  // the close that web_close_with asked for
    case LWS_CALLBACK_SERVER_WRITEABLE:
      if (conn->refuse_code) return web_close_with(wsi, conn->refuse_code);
      if (conn->waiting) return 0;
      if (!conn->s) return -1;
      return web_bridge_writeable(wsi, conn->s);
    case LWS_CALLBACK_CLOSED: {
      // The terminal, a child of this connection, has been closed just
      // before: tutor has had its hang-up.
      WebSession* s = conn->s;
      conn->s = nullptr;
      if (s) web_bridge_closed(s);
      web_admission_closed(&w->admission, wsi, conn);
      return 0;
    }
    case LWS_CALLBACK_WSI_DESTROY:
      web_pending_forget(&w->admission, wsi);
      return 0;
    default:
      return 0;
  }
}

// A request's headers past WEB_HEADERS_MAX: answered with 431. (The
// library's room for them is larger; what does not fit even there it
// closes without an answer.)
static bool web_headers_too_large(struct lws* wsi) {
  long total = 0;
  for (int t = 0; t < int(WSI_TOKEN_COUNT); ++t) total += lws_hdr_total_length(wsi, (enum lws_token_indexes)t);
  return total > WEB_HEADERS_MAX;
}

static int web_refuse_headers(struct lws* wsi) {
  char peer[WEB_PEER_MAX] = "";
  lws_get_peer_simple(wsi, peer, sizeof peer);
  web_refused(&web_server_of(wsi)->admission, WEB_LOG_REFUSED_REQUEST,
              _("refused peer %s: request headers over %d bytes"), peer, int(WEB_HEADERS_MAX));
  lws_return_http_status(wsi, WEB_HTTP_HEADERS_TOO_LARGE, nullptr);
  return -1;
}

// The HTTP side: the page's files from the mount; no WebSocket here, and no
// upgrade to anything but the WebSocket (HTTP/2 serves no purpose here).
static int web_callback_http(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                             size_t len) {
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return 1;  // a WebSocket without our protocol
    case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
      if (web_headers_too_large(wsi)) return web_refuse_headers(wsi);
      if (in && strcmp((const char*)in, "websocket") == 0) return 0;
      {
        char peer[WEB_PEER_MAX] = "";
        lws_get_peer_simple(wsi, peer, sizeof peer);
        web_refused(&web_server_of(wsi)->admission, WEB_LOG_REFUSED_REQUEST, _("refused peer %s: upgrade to \"%s\""),
                    peer, web_log_clean(in ? (const char*)in : "").c_str());
      }
      return -1;
    case LWS_CALLBACK_FILTER_HTTP_CONNECTION:
      web_pending_touch(wsi);
      if (web_headers_too_large(wsi)) return web_refuse_headers(wsi);
      break;
    case LWS_CALLBACK_HTTP_FILE_COMPLETION:
      web_pending_touch(wsi);
      break;
    case LWS_CALLBACK_WSI_DESTROY:
      web_pending_forget(&web_server_of(wsi)->admission, wsi);
      break;
    default:
      break;
  }
  return lws_callback_http_dummy(wsi, reason, user, in, len);
}

static int web_callback_refuse_ws(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                                  size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;
  return web_bridge_pty_callback(wsi, reason, user, in, len);
}

// A connection that fetched the course's file may end while bound to the
// labs' protocol: it is forgotten there as well.
static int web_callback_labs(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  if (reason == LWS_CALLBACK_WSI_DESTROY) web_pending_forget(&web_server_of(wsi)->admission, wsi);
  if (reason == LWS_CALLBACK_HTTP) web_pending_touch(wsi);
  return web_labs_callback(wsi, reason, user, in, len);
}

// ---------------------------------------------------------------------------
// Accepting: the listening socket is the server's own

static void web_accept_resume(lws_sorted_usec_list_t* sul) {
  WebServer* w = lws_container_of(sul, WebServer, sul_accept);
  if (w->listen_wsi) lws_rx_flow_control(w->listen_wsi, 1);
}

static void web_accept_ready(WebServer* w) {
  for (int n = 0; n < WEB_ACCEPT_BATCH; ++n) {
    // A flood of connections can leave every record dropped but not yet
    // closed by the loop: a student's connection accepted then would be
    // closed at once. It waits in the listen queue instead, until the loop
    // has closed the dropped ones.
    if (!web_pending_has_record(&w->admission)) {
      lws_rx_flow_control(w->listen_wsi, 0);
      lws_sul_schedule(w->ctx, 0, &w->sul_accept, web_accept_resume, WEB_ACCEPT_WAIT_US);
      return;
    }
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    int fd = accept4(w->listen_fd, (struct sockaddr*)&ss, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == EPERM) continue;
      // Out of descriptors or memory: the listener rests for a moment, and
      // the oldest idle connection makes room, instead of trying again at
      // once (which would spin while the queue stays full).
      web_refused(&w->admission, WEB_LOG_ACCEPT, _("cannot accept a connection: %s (accepting again in %d ms)"),
                  strerror(errno), WEB_ACCEPT_PAUSE_US / 1000);
      web_pending_drop_oldest(&w->admission, nullptr);
      lws_rx_flow_control(w->listen_wsi, 0);
      lws_sul_schedule(w->ctx, 0, &w->sul_accept, web_accept_resume, WEB_ACCEPT_PAUSE_US);
      return;
    }
    char addr[INET6_ADDRSTRLEN] = "?";
    std::string canonical;
    if (ss.ss_family == AF_INET) inet_ntop(AF_INET, &((struct sockaddr_in*)&ss)->sin_addr, addr, sizeof addr);
    else if (ss.ss_family == AF_INET6) inet_ntop(AF_INET6, &((struct sockaddr_in6*)&ss)->sin6_addr, addr, sizeof addr);
    web_admit(&w->admission, fd, web_canonical_address(addr, &canonical) ? canonical.c_str() : addr);
  }
}

static int web_callback_listen(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in,
                               size_t len) {
  (void)user;
  (void)in;
  (void)len;
  if (reason == LWS_CALLBACK_RAW_RX_FILE) web_accept_ready(web_server_of(wsi));
  if (reason == LWS_CALLBACK_RAW_CLOSE_FILE) web_server_of(wsi)->listen_wsi = nullptr;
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

// SIGINT, SIGTERM: seen on the loop (libuv's signal handles), which then
// returns.
static void web_on_stop_signal(uv_signal_t* handle, int sig) {
  (void)sig;
  uv_stop(handle->loop);
}

// The context's end on our loop: its handles close on the loop, which runs
// until they have (the stop signals' handles are closed first, else it
// would wait for them), and then the loop is closed.
static void web_loop_end(WebServer* w) {
  for (uv_signal_t& h : w->stop_signals)
    if (uv_is_active((uv_handle_t*)&h)) uv_close((uv_handle_t*)&h, nullptr);
  // Closed, they gave the signals their default action back: a second stop
  // signal must not end the server before it has hung every tutor up and
  // waited for them.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  if (w->ctx) lws_context_destroy(w->ctx);
  uv_run(&w->loop, UV_RUN_DEFAULT);
  uv_loop_close(&w->loop);
}

// Hangs up every tutor still running and waits for them (killing the
// groups that outlive the grace), so the server leaves nothing behind.
static void web_hang_up_all(WebServer* w) {
  w->sessions.stopping = true;
  web_loop_end(w);  // closes every connection and terminal
  w->ctx = nullptr;
  w->sessions.ctx = nullptr;
  web_sessions_reap_all(&w->sessions);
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
static bool web_plan_descriptors(const WebOptions& options, WebAdmission* a) {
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
  WebFdPlan plan = web_fd_plan(limit, options.max_sessions);
  if (!plan.fits && (options.max_sessions_given || plan.max_sessions < 1)) {
    std::fprintf(stderr,
                 _("tutor-web: %d sessions need %d file descriptors, but the limit is %ld (at most %d sessions fit); "
                 "raise it (ulimit -n, or LimitNOFILE= in the service) or give a smaller --max-sessions\n"),
                 options.max_sessions,
                 WEB_FDS_RESERVE + options.max_sessions * WEB_FDS_PER_SESSION + WEB_PENDING_MIN * WEB_FDS_PER_PENDING,
                 limit, plan.max_sessions);
    return false;
  }
  if (!plan.fits)
    std::fprintf(stderr, _("tutor-web: warning: the file descriptor limit is %ld: at most %d sessions instead of %d\n"),
                 limit, plan.max_sessions, options.max_sessions);
  a->max_sessions = plan.max_sessions;
  a->pending_cap = plan.pending_cap;
  return true;
}

static void web_server_free(WebServer* w) {
  web_sessions_free(&w->sessions);
  web_admission_free(&w->admission);
  if (w->listen_fd >= 0 && !w->listen_adopted) close(w->listen_fd);
  w->listen_fd = -1;
}

static int web_serve_on(WebServer* w, const WebOptions& options) {
  WebSessions* sessions = &w->sessions;
  WebAdmission* admission = &w->admission;
  lws_set_log_level(LLL_ERR, web_lws_log);

  static struct lws_http_mount mount;
  web_file_mount(&mount, "/", w->web_dir.c_str(), web_text_types(), nullptr);

  struct lws_context_creation_info info;
  memset(&info, 0, sizeof info);
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;  // the server accepts itself (above)
  info.protocols = WEB_PROTOCOLS;
  info.mounts = web_labs_mounts(w->web_dir, options.course_dir, &mount);
  info.gid = -1;
  info.uid = -1;
  info.vhost_name = "tutor-web";
  info.user = w;
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_LIBUV;
  // A request's headers up to 16 KB (a school site's large cookie comes
  // along through the proxy), room for twice that to answer more with 431.
  info.max_http_header_data = WEB_HEADERS_ROOM;
  if (options.listen_addr.find(':') == std::string::npos) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
  if (uv_loop_init(&w->loop) != 0) {
    std::fprintf(stderr, _("tutor-web: cannot start the event loop\n"));
    return 1;
  }
  void* loops[1] = {&w->loop};
  info.foreign_loops = loops;

  w->ctx = lws_create_context(&info);
  if (!w->ctx) {
    // Most likely the library's libuv plugin is not installed.
    std::fprintf(stderr, _("tutor-web: cannot start the server on the libuv event loop (is libwebsockets-evlib-uv "
                           "installed?)\n"));
    web_loop_end(w);
    return 1;
  }
  sessions->ctx = w->ctx;
  admission->vhost = lws_create_vhost(w->ctx, &info);
  if (!admission->vhost) {
    std::fprintf(stderr, _("tutor-web: cannot listen on %s port %d (in use, or not an address of this machine)\n"),
                 options.listen_addr.c_str(), options.port);
    web_loop_end(w);
    return 1;
  }
  {
    struct sockaddr_storage bound;
    socklen_t bound_len = sizeof bound;
    getsockname(w->listen_fd, (struct sockaddr*)&bound, &bound_len);
    admission->port = ntohs(bound.ss_family == AF_INET ? ((struct sockaddr_in*)&bound)->sin_port
                                                       : ((struct sockaddr_in6*)&bound)->sin6_port);
  }
  lws_sock_file_fd_type listen_desc;
  listen_desc.filefd = w->listen_fd;
  w->listen_wsi = lws_adopt_descriptor_vhost(admission->vhost, LWS_ADOPT_RAW_FILE_DESC, listen_desc, "tutor-listen", nullptr);
  w->listen_adopted = true;
  if (!w->listen_wsi) {  // the library has closed it
    std::fprintf(stderr, _("tutor-web: the listening socket could not join the event loop\n"));
    web_loop_end(w);
    return 1;
  }

  const int stop_signals[2] = {SIGINT, SIGTERM};
  for (int i = 0; i < 2; ++i) {
    uv_signal_init(&w->loop, &w->stop_signals[i]);
    uv_signal_start(&w->stop_signals[i], web_on_stop_signal, stop_signals[i]);
  }
  signal(SIGPIPE, SIG_IGN);

  const char* shown = options.listen_addr.c_str();
  bool v6 = options.listen_addr.find(':') != std::string::npos;
  std::fprintf(stderr, _("tutor-web: listening on http://%s%s%s:%d/ for the course in %s (at most %d sessions)\n"),
               v6 ? "[" : "", shown, v6 ? "]" : "", admission->port, options.course_dir.c_str(),
               admission->max_sessions);
  std::fflush(stderr);

  uv_run(&w->loop, UV_RUN_DEFAULT);  // until a stop signal

  web_hang_up_all(w);
  return 0;
}

int web_serve(const WebOptions& options, const std::string& tutor_path, const std::string& web_dir) {
  static WebServer server;
  WebServer* w = &server;
  w->web_dir = web_dir;
  w->listen_fd = -1;
  w->sessions.options = &options;
  w->admission.options = &options;
  w->admission.sessions = &w->sessions;
  w->admission.tutor_path = tutor_path;
  if (!web_plan_descriptors(options, &w->admission)) return 1;
  std::string bind_error;
  w->listen_fd = web_listen_open(options, &bind_error);
  if (w->listen_fd < 0) {
    std::fprintf(stderr, _("tutor-web: cannot listen on %s port %d: %s\n"), options.listen_addr.c_str(), options.port,
                 bind_error.c_str());
    return 1;
  }
  if (!web_admission_alloc(&w->admission, w->admission.pending_cap + WEB_ACCEPT_BATCH) ||
      !web_sessions_alloc(&w->sessions, w->admission.max_sessions)) {
    std::fprintf(stderr, _("tutor-web: out of memory for %d sessions\n"), w->admission.max_sessions);
    web_server_free(w);
    return 1;
  }
  w->sessions.peers = w->admission.peers;
  int status = web_serve_on(w, options);
  web_server_free(w);
  return status;
}
