// The limits that keep one client from locking a room out: how many
// descriptors the sessions need, token buckets for the rate of session
// starts and of typed input, the peer address behind a trusted reverse
// proxy, and the table of peers with their counts. Plain data and pure
// functions, so the tests drive them with their own clock.
#pragma once
#include <string>
#include <vector>

enum {
  WEB_FDS_RESERVE = 64,       // standard streams, listener, event loop, files being sent, forkpty
  WEB_FDS_PER_SESSION = 2,    // the browser's socket and the terminal
  WEB_FDS_PER_PENDING = 2,    // a connection that is not a session yet, and a file it is sent
  WEB_PENDING_MIN = 16,       // connections not yet sessions: at least so many fit
  WEB_PENDING_MAX = 256,      // and at most so many are kept
  WEB_PENDING_PER_PEER = 16,  // from one address (a trusted proxy has no such cap)
  WEB_PEERS_MAX = 16384,      // addresses remembered at once (more than ever hold a connection)
  WEB_PEER_HASH = 32768,      // chains of the address table
};

// Session starts from one address: a burst as large as the room (the
// seats, or --start-burst), filled again in --start-refill seconds; only a
// loop of starts ever meets it.
constexpr int WEB_START_BURST_MIN = 10;
// Typed input of one session, in cost units: bytes + WEB_FRAME_COST for each
// message. A typist sends some 10 keys a second of at most a few bytes each
// (200 units/s); a pasted answer is a few hundred bytes at once.
constexpr double WEB_FRAME_COST = 16;
constexpr double WEB_CONTROL_COST = 24;  // a ping answered (its pong written)
constexpr double WEB_INPUT_PER_S = 2048;
constexpr double WEB_INPUT_BURST = 8192;

// What the descriptor limit allows.
struct WebFdPlan {
  bool fits;         // max_sessions fit with at least WEB_PENDING_MIN pending connections
  int max_sessions;  // as asked when it fits, else the most that do (0: none)
  int pending_cap;   // connections that are not sessions, kept at once
};
WebFdPlan web_fd_plan(long fd_limit, int max_sessions);

// The monotonic clock the server's limits are measured in, microseconds.
long long web_mono_us();

// A token bucket; `at_us` is when it was last filled (0: never, full).
struct WebBucket {
  double tokens = 0;
  long long at_us = 0;
};
void web_bucket_fill(WebBucket* b, double per_s, double burst, long long now_us);
// Takes one token when there is one.
bool web_bucket_take_one(WebBucket* b, double per_s, double burst, long long now_us);
// Takes `cost` even into debt; returns the microseconds until the bucket is
// out of debt again (0 when it is not in debt).
long long web_bucket_charge(WebBucket* b, double per_s, double burst, double cost, long long now_us);

// The address a session is counted under: the connection's own address,
// or, when that is one of `trusted` (a reverse proxy) and the request has
// an X-Forwarded-For header, the last address in that header that is not
// itself a trusted proxy (the proxy appends the address it saw; what
// stands before it is the client's own say). *bad tells that the header
// was there but held no usable address; the proxy's address is used then.
std::string web_forwarded_peer(const std::string& tcp_peer, const char* forwarded,
                               const std::vector<std::string>& trusted, bool* bad);
bool web_is_trusted_proxy(const std::string& addr, const std::vector<std::string>& trusted);

// What the server keeps for one address. The links are record numbers + 1
// (0: none), so a table cleared to zeros is an empty one.
struct WebPeer {
  char addr[64];
  int sessions;  // sessions counted under it (a record with sessions is kept)
  int pending;   // connections from it that are not sessions yet
  WebBucket starts;
  long long used_us;
  int older, newer;  // the order of use, oldest first
  int next_in_chain;
};
struct WebPeerTable {
  long long reuse_after_us;  // an idle record is forgotten this long after its last use
  int count;
  int oldest, newest;
  int chains[WEB_PEER_HASH];
  WebPeer peers[WEB_PEERS_MAX];
};
// How `addr` came by its record.
enum WebPeerFound { WEB_PEER_KNOWN, WEB_PEER_NEW, WEB_PEER_FORGOT_EARLY };
// The record of `addr`, made when it is new: an idle record (no sessions,
// no connections) unused for reuse_after_us is taken first, else a new
// one; with the table full, the idle record used longest ago is taken all
// the same (*found says so). Null only when every record holds a session
// or a connection.
WebPeer* web_peer_get(WebPeerTable* t, const char* addr, long long now_us, WebPeerFound* found = nullptr);

// Fair seats. When every seat is taken and a newcomer's address holds
// fewer than its fair share (the seats over the addresses holding one,
// the newcomer's counted in), one session of the address holding the
// most gives its seat up: the one idle longest that has not signed in,
// else the one idle longest that has signed in and been idle for
// signed_in_idle_us; never one that typed within typing_guard_us.
struct WebSeat {
  const char* peer;
  bool evictable;       // a session (not a newcomer waiting for its seat)
  bool signed_in;
  long long idle_since_us;  // its last input, or its start
  long long key_us;         // its last typed key; 0: none yet
};
struct WebSeatRules {
  long long signed_in_idle_us;
  long long typing_guard_us;
};
// The seat in `seats` (every seat held, `seat_count` of them) to free for
// a newcomer from `peer`, or -1 when it gets none.
int web_fair_victim(const WebSeat* seats, int n, int seat_count, const char* peer, const WebSeatRules& rules,
                    long long now_us);
