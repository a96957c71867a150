// Admission: who gets a connection and who gets a seat. The connections
// that are not sessions yet (the page's files, a handshake, a refused
// session on its way out) with their cap, of all and of one address; the
// address a handshake counts under (its own or, behind a trusted proxy,
// the forwarded one); the Origin check; and a session's start against the
// start rate, the per-address limit and the seats. Refusals go to the log
// through web_refused, whose sums are written from a timer on the loop.
#pragma once
#include <libwebsockets.h>

#include <string>
#include <vector>

#include "tutor-web/web_limits.h"
#include "tutor-web/web_log.h"
#include "tutor-web/web_options.h"
#include "tutor-web/web_sessions.h"

// A connection that is not a session (yet).
struct WebPending {
  bool in_use;
  bool dropping;  // closed to make room, not gone yet
  struct lws* wsi;
  char tcp_peer[WEB_PEER_MAX];
  long long active_us;  // accepted, or its last request
};

// The per-connection data libwebsockets keeps for a browser's connection.
struct WebConn {
  WebSession* s;
  int refuse_code;  // closing at once with this code (no session)
  bool waiting;     // for the seat being freed for it
  long long wait_until_us;
  char peer[WEB_PEER_MAX];  // the address the session counts under
};

enum {
  WEB_SEAT_WAIT_US = 10000000,  // a newcomer waits so long for the seat freed for it
  WEB_SEAT_CLOSE_S = 2,         // the session giving it up is cut after this
};

struct WebAdmission {
  const WebOptions* options;
  WebSessions* sessions;
  struct lws_vhost* vhost;
  std::string tutor_path;
  int port;          // the port the server listens on, for the Origin check
  int max_sessions;  // what the descriptors allow (options->max_sessions or less)
  int pending_cap;
  std::vector<WebPending> pending;
  int pending_count;  // in use and not dropping
  WebPeerTable* peers;
  std::vector<struct lws*> waiting;  // newcomers waiting for a seat, first come first
  lws_sorted_usec_list_t sul_log;
  lws_sorted_usec_list_t sul_seat;  // a seat is free: the first waiting newcomer takes it
  lws_sorted_usec_list_t sul_wait;  // a newcomer has waited too long
};

// The records for `pending_records` connections and the address table;
// false when out of memory.
bool web_admission_alloc(WebAdmission* a, int pending_records);
void web_admission_free(WebAdmission* a);

// A refusal for the log (web_log_repeat), its sums written later.
void web_refused(WebAdmission* a, WebLogKind kind, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// A new connection `fd` from `tcp_peer`: counted and handed to the
// library, or closed. Too many that are not sessions: the oldest idle one
// goes (of the same address first, when that address has its own share full).
void web_admit(WebAdmission* a, int fd, const char* tcp_peer);
// Whether a connection accepted now finds a record: false while every
// record is taken, by connections or by dropped ones the loop has not
// closed yet. The listener then waits instead of accepting and closing.
bool web_pending_has_record(const WebAdmission* a);
// Closes the connection that has been idle longest (of one address when
// `tcp_peer` is given) to make room for a new one.
void web_pending_drop_oldest(WebAdmission* a, const char* tcp_peer);
// The connection has made a request, or is gone.
void web_pending_touch(struct lws* wsi);
void web_pending_forget(WebAdmission* a, struct lws* wsi);

// The WebSocket handshake at /ws from an allowed Origin; fills conn->peer.
bool web_handshake_allowed(WebAdmission* a, struct lws* wsi, WebConn* conn);
// The handshake is through: a seat and tutor, or the close that says why
// not. When every seat is taken, a seat may be freed for it (fair seats):
// it waits for that one.
void web_session_start(WebAdmission* a, struct lws* wsi, WebConn* conn);
// The browser's connection has closed: a newcomer waiting is no more.
void web_admission_closed(WebAdmission* a, struct lws* wsi, WebConn* conn);
