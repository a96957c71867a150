// The session table: one record per seat (--max-sessions of them), from
// the browser's connection and tutor's terminal to the reaping of tutor
// and of its process group, and the idle limits. The timers run on the
// server's event loop; the table knows nothing else of the server.
#pragma once
#include <libwebsockets.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tutor-web/web_limits.h"
#include "tutor-web/web_options.h"

enum {
  WEB_OUT_MAX = 16384,            // terminal output waiting for the browser
  WEB_IN_MAX = 16384,             // typed bytes waiting for the terminal
  WEB_RX_BUFFER = 4096,           // what the library hands over at once
  WEB_PEER_MAX = 64,              // an address as text
  WEB_REAP_TICK_US = 10000,       // how often a hung-up tutor is looked for
  WEB_HANGUP_GRACE_US = 3000000,  // then it is killed
  WEB_CLOSE_GRACE_S = 10,         // a closing connection that cannot send is cut
  WEB_SIGNIN_LOOK_US = 500000,    // how often typing makes the sign-in be looked for
};

// A session that typed within this never gives its seat to a newcomer.
constexpr long long WEB_TYPING_GUARD_US = 2LL * 60 * 1000000;

struct WebSessions;

struct WebSession {
  bool in_use;
  struct lws* ws;   // the browser's connection; null once closed
  struct lws* pty;  // the terminal's master side; null once closed
  pid_t pid;        // tutor; 0 once reaped
  char peer[WEB_PEER_MAX];
  long long started_us;
  long long last_input_us;  // its last input, or its start
  long long key_us;         // its last typed key; 0: none yet
  bool signed_in;           // tutor has made the run's results file
  long long signin_looked_us;
  long long hangup_us;  // when the terminal was closed
  bool killed;
  int close_code;  // sent when the connection closes; 0: none yet
  WebBucket input;  // the session's share of the loop
  bool rx_paused_rate;  // typed faster than its share: read later
  bool rx_paused_full;  // tutor does not read: read later
  bool write_asked;     // the server asked for the connection's writable call
  size_t out_len;
  size_t in_len;
  WebSessions* table;
  lws_sorted_usec_list_t sul_ended;
  lws_sorted_usec_list_t sul_reap;
  lws_sorted_usec_list_t sul_rx;
  unsigned char out[LWS_PRE + WEB_OUT_MAX];
  // Room for what the library still hands over after reading was stopped.
  unsigned char in[WEB_IN_MAX + 4 * WEB_RX_BUFFER];
};

// A hung-up session's process group, killed when the grace is over.
struct WebGroupKill {
  pid_t pgid;
  long long due_us;
};

struct WebSessions {
  const WebOptions* options;
  struct lws_context* ctx;
  WebPeerTable* peers;  // a freed seat is counted off its address here
  bool stopping;        // the loop is going away: nothing more is scheduled
  std::vector<WebSession*> slots;
  std::vector<WebGroupKill> kills;
  lws_sorted_usec_list_t sul_idle;
  lws_sorted_usec_list_t sul_kill;
  bool idle_scheduled;
  // Told when a seat is free again (from the event loop's turn that freed
  // it), and when a session line was counted, not written (its sum is due).
  void (*seat_freed)(void* ctx);
  void (*line_counted)(void* ctx);
  void* hooks_ctx;
};

// `count` seats; false when out of memory (nothing is kept then).
bool web_sessions_alloc(WebSessions* t, int count);
void web_sessions_free(WebSessions* t);

// A session's line for the log (WEB_LOG_SESSION: summed in a flood).
void web_sessions_log(WebSessions* t, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A free seat, cleared and in use; null when every seat is taken.
WebSession* web_session_take(WebSessions* t);
int web_sessions_of(const WebSessions* t, const char* peer);
// The session holds its seat: neither closing nor closed.
bool web_session_seated(const WebSession* s);
// Whether `path` names a results file (*.stu, any case) of `folder` itself.
bool web_results_path(const std::string& folder, const char* path);
// Whether tutor has made the run's results file (tutor holds it open from
// the sign-in to the lesson's end; once seen, the session stays signed in).
// Looked for at most every WEB_SIGNIN_LOOK_US unless `now`.
bool web_session_signed_in(WebSession* s, long long now_us, bool now);
// A seat is free again once the connection is closed and tutor reaped.
void web_session_release_if_done(WebSession* s);
// Tutor of a new session has process group `pgid`: a kill still due for
// an old group of that number is dropped.
void web_sessions_forget_group(WebSessions* t, pid_t pgid);
// Every process of the group that outlives `due_us` is killed.
void web_group_kill_later(WebSessions* t, pid_t pgid, long long due_us);
// The terminal has been closed: tutor has had its hang-up (or has ended);
// it is reaped, or looked for until it has ended.
void web_session_terminal_closed(WebSession* s);
// Asks the browser's connection to close with `code` once what tutor wrote
// has been sent.
void web_session_close_ws(WebSession* s, int code);
// The page is told from the event loop that tutor has ended.
void web_session_ended_later(WebSession* s);
// A new session's idle limit joins the sweep.
void web_idle_arm(WebSessions* t, const WebSession* s);
// After the loop has gone: waits for every tutor still running (killing
// the groups that outlive the grace).
void web_sessions_reap_all(WebSessions* t);
