// Admission of connections and sessions (web_admission.h).
//
// Sections: records, the log's refusals, connections that are not
// sessions, the counted address, the handshake, a session's start.
#include "tutor-web/web_admission.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/messages.h"
#include "tutor-web/web_bridge.h"
#include "tutor-web/web_close_codes.h"
#include "tutor-web/web_origin.h"

// ---------------------------------------------------------------------------
// Records

static void web_seat_freed(void* ctx);
static void web_log_timer_arm(WebAdmission* a);
// A line counted by the sessions, outside web_refused, needs the same timer or its sum would wait
// for the next refusal.
static void web_session_line_counted(void* ctx) { web_log_timer_arm((WebAdmission*)ctx); }

// The table of pending records gets its full size here and must not be resized while connections
// live: web_admit gives the library pointers into it. False leaves no address table behind, but
// the hooks are already set.
bool web_admission_alloc(WebAdmission* a, int pending_records) {
  a->sessions->seat_freed = web_seat_freed;
  a->sessions->line_counted = web_session_line_counted;
  a->sessions->hooks_ctx = a;
  a->peers = (WebPeerTable*)calloc(1, sizeof(WebPeerTable));
  if (!a->peers) return false;
  a->pending.assign(size_t(pending_records), WebPending{});
  a->pending_count = 0;
  // Seconds to microseconds: a refill of 30 s gives 30000000. It is also the time in which an
  // empty start bucket fills up again.
  a->peers->reuse_after_us = (long long)(a->options->start_refill_s * 1e6);
  return true;
}

// Connections still open would keep pointers into the cleared records, so they have to be gone
// first. A second call does no harm, as the pointer is null by then.
void web_admission_free(WebAdmission* a) {
  free(a->peers);
  a->peers = nullptr;
  a->pending.clear();
}

// ---------------------------------------------------------------------------
// The log's refusals: the sums of repeated ones are written from a timer
// that runs only while something is counted

static void web_log_flush_cb(lws_sorted_usec_list_t* sul) {
  WebAdmission* a = lws_container_of(sul, WebAdmission, sul_log);
  long long now = web_mono_us();
  web_log_flush(now, false);
  // A negative time means nothing is counted, and the timer rests until web_log_timer_arm starts
  // it again. A sum due 800000 us from now is scheduled after just that; one already due gets 1
  // us.
  long long next = web_log_next_flush_us();
  if (next >= 0 && !a->sessions->stopping)
    lws_sul_schedule(a->sessions->ctx, 0, &a->sul_log, web_log_flush_cb, lws_usec_t(next > now ? next - now : 1));
}

// Scheduling a timer that is already pending moves it, so a burst of refusals does not pile up
// timers. Without a loop context, or while the server stops, nothing is scheduled.
static void web_log_timer_arm(WebAdmission* a) {
  long long now = web_mono_us();
  long long next = web_log_next_flush_us();
  if (next >= 0 && a->sessions->ctx && !a->sessions->stopping)
    lws_sul_schedule(a->sessions->ctx, 0, &a->sul_log, web_log_flush_cb, lws_usec_t(next > now ? next - now : 1));
}

// Counting comes before arming, because the timer's time is read from what has been counted.
void web_refused(WebAdmission* a, WebLogKind kind, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  web_log_repeatv(kind, web_mono_us(), fmt, ap);
  va_end(ap);
  web_log_timer_arm(a);
}

// ---------------------------------------------------------------------------
// Connections that are not sessions (yet)

void web_pending_forget(WebAdmission* a, struct lws* wsi) {
  WebPending* p = (WebPending*)lws_get_opaque_user_data(wsi);
  // The record must point back at this connection. One that became a session or waits for a seat
  // has had its pointer cleared, so a further call at its close changes no count.
  if (!p || p->wsi != wsi) return;
  lws_set_opaque_user_data(wsi, nullptr);
  // A connection being dropped left this count in web_pending_drop_oldest; taking it off again
  // would let in more than the cap. Its address's own count, below, is kept until now in both
  // cases.
  if (!p->dropping) --a->pending_count;
  if (WebPeer* peer = web_peer_get(a->peers, p->tcp_peer, web_mono_us()))
    if (peer->pending > 0) --peer->pending;
  p->in_use = false;
  p->wsi = nullptr;
}

void web_pending_touch(struct lws* wsi) {
  WebPending* p = (WebPending*)lws_get_opaque_user_data(wsi);
  if (p && p->wsi == wsi) p->active_us = web_mono_us();
}

// The descriptor goes at the next turn of the loop.
void web_pending_drop_oldest(WebAdmission* a, const char* tcp_peer) {
  // A null address searches the records of all peers. Those already dropping are passed over, so
  // two calls in a row choose two different connections.
  WebPending* oldest = nullptr;
  for (WebPending& p : a->pending) {
    if (!p.in_use || p.dropping) continue;
    if (tcp_peer && strcmp(p.tcp_peer, tcp_peer) != 0) continue;
    if (!oldest || p.active_us < oldest->active_us) oldest = &p;
  }
  if (!oldest) return;
  // The place under the cap is given up at once, but the record and its descriptor stay in use
  // until web_pending_forget. More records can therefore be in use than pending_count says.
  oldest->dropping = true;
  --a->pending_count;
  if (tcp_peer)
    web_refused(a, WEB_LOG_DROPPED,
                _("dropped an idle connection of peer %s to make room (at most %d connections not sessions "
                  "from one address)"),
                oldest->tcp_peer, int(WEB_PENDING_PER_PEER));
  else
    web_refused(a, WEB_LOG_DROPPED,
                _("dropped an idle connection of peer %s to make room (at most %d connections not sessions)"),
                oldest->tcp_peer, a->pending_cap);
  lws_set_timeout(oldest->wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
}

bool web_pending_has_record(const WebAdmission* a) {
  for (const WebPending& p : a->pending)
    if (!p.in_use) return true;
  return false;
}

// Takes over `fd`: on every path it is either closed here or handed to the library. The caller
// must not use it afterwards.
void web_admit(WebAdmission* a, int fd, const char* tcp_peer) {
  long long now = web_mono_us();
  WebPeer* peer = web_peer_get(a->peers, tcp_peer, now);
  if (!peer) {
    close(fd);
    web_refused(a, WEB_LOG_LOCKOUT, _("dropped a connection of peer %s: no room for its address (%d addresses hold a connection)"),
                tcp_peer, WEB_PEERS_MAX);
    return;
  }
  // A trusted proxy carries the connections of many students under one address, so the share of
  // one address does not bind it; the cap for all still does.
  if (peer->pending >= WEB_PENDING_PER_PEER && !web_is_trusted_proxy(tcp_peer, a->options->trusted_proxies))
    web_pending_drop_oldest(a, tcp_peer);
  // Tested after the drop above, which has already lowered the count. With a cap of 100 and 100
  // pending, a drop for the address leaves 99, this line drops nobody else, and the newcomer makes
  // it 100 again.
  if (a->pending_count >= a->pending_cap) web_pending_drop_oldest(a, nullptr);
  WebPending* p = nullptr;
  for (WebPending& q : a->pending)
    if (!q.in_use) {
      p = &q;
      break;
    }
  if (!p) {  // every record is on its way out
    close(fd);
    web_refused(a, WEB_LOG_LOCKOUT, _("dropped a connection of peer %s: all %d connection records are closing"), tcp_peer,
                int(a->pending.size()));
    return;
  }
  // The record is complete before the library learns of it, except for its wsi, which is known
  // only when the adoption returns.
  p->in_use = true;
  p->dropping = false;
  p->active_us = now;
  snprintf(p->tcp_peer, sizeof p->tcp_peer, "%s", tcp_peer);
  lws_adopt_desc_t info;
  memset(&info, 0, sizeof info);
  info.vh = a->vhost;
  info.type = lws_adoption_type(LWS_ADOPT_SOCKET | LWS_ADOPT_HTTP);
  info.fd.sockfd = fd;
  info.opaque = p;
  p->wsi = lws_adopt_descriptor_vhost_via_info(&info);
  // The counts are raised further down, so a failed adoption has just the record to give back.
  // web_pending_forget could not do that, since the record does not name the connection yet.
  if (!p->wsi) {  // the library has closed it
    p->in_use = false;
    return;
  }
  ++a->pending_count;
  ++peer->pending;
}

// ---------------------------------------------------------------------------
// The address counted for a handshake: its own, or the student's behind a
// trusted proxy

static void web_counted_peer(WebAdmission* a, struct lws* wsi, char out[WEB_PEER_MAX]) {
  char tcp[WEB_PEER_MAX] = "";
  // The socket's address is brought to its canonical form where it has one, so that it can be
  // compared with the trusted proxies; otherwise the text is used as it came.
  lws_get_peer_simple(wsi, tcp, sizeof tcp);
  std::string canonical;
  std::string tcp_peer = web_canonical_address(tcp, &canonical) ? canonical : std::string(tcp);
  // The whole header, however long (a chain of proxies): the student's
  // address is its last entry.
  std::string forwarded;
  const char* header = nullptr;
  int len = lws_hdr_total_length(wsi, WSI_TOKEN_X_FORWARDED_FOR);
  if (len > 0) {
    // The length leaves out the closing zero byte, which the copy needs room for: a header of 40
    // characters gets 41 bytes and is cut back to the 40 copied.
    forwarded.resize(size_t(len) + 1);
    int n = lws_hdr_copy(wsi, &forwarded[0], len + 1, WSI_TOKEN_X_FORWARDED_FOR);
    forwarded.resize(n > 0 ? size_t(n) : 0);
    if (n > 0) header = forwarded.c_str();
  }
  bool bad = false;
  std::string peer = web_forwarded_peer(tcp_peer, header, a->options->trusted_proxies, &bad);
  // A header that is there but could not be copied looks like none to web_forwarded_peer; from a
  // trusted proxy it is reported as unusable all the same.
  if (len > 0 && !header && web_is_trusted_proxy(tcp_peer, a->options->trusted_proxies)) bad = true;
  if (bad)
    web_refused(a, WEB_LOG_REFUSED_REQUEST,
                _("proxy %s sent X-Forwarded-For \"%s\" without a usable address; counted as the proxy"),
                tcp_peer.c_str(), web_log_clean(forwarded).c_str());
  snprintf(out, WEB_PEER_MAX, "%s", peer.c_str());
}

// ---------------------------------------------------------------------------
// The handshake

bool web_handshake_allowed(WebAdmission* a, struct lws* wsi, WebConn* conn) {
  // Even a handshake refused below counts as activity, which makes this connection a later choice
  // for dropping.
  web_pending_touch(wsi);
  char uri[64] = "";
  // A path too long for the buffer fails to copy and is refused like any other path that is not
  // /ws.
  if (lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) <= 0 || strcmp(uri, "/ws") != 0) return false;
  // Set before the Origin check because its refusal is logged under this address.
  web_counted_peer(a, wsi, conn->peer);
  char origin[256] = "";
  // The buffer holds 255 characters and the zero byte. A longer Origin is refused rather than
  // compared in part, and so is a missing one.
  if (lws_hdr_total_length(wsi, WSI_TOKEN_ORIGIN) >= int(sizeof origin)) return false;
  if (lws_hdr_copy(wsi, origin, sizeof origin, WSI_TOKEN_ORIGIN) <= 0) return false;
  struct sockaddr_storage local;
  socklen_t local_len = sizeof local;
  // The local end of this very connection is the address the peer reached, from which the server's
  // own origins are made.
  if (getsockname(lws_get_socket_fd(wsi), (struct sockaddr*)&local, &local_len) != 0) return false;
  std::vector<std::string> own = web_own_origins((struct sockaddr*)&local, a->port);
  if (web_origin_allowed(origin, own, a->options->allow_origins)) return true;
  // The header is the peer's text: cleaned for the log.
  web_refused(a, WEB_LOG_REFUSED_ORIGIN, _("refused peer %s: page from origin \"%s\" (allowed: %s%s)"), conn->peer,
              web_log_clean(origin).c_str(), own.empty() ? "" : own[0].c_str(),
              a->options->allow_origins.empty() ? "" : _(" and --allow-origin"));
  return false;
}

// ---------------------------------------------------------------------------
// A session's start

// Refuses the connection: the close with `code` goes out at its next
// writable callback, and a peer that does not take it is cut after the grace.
static void web_refuse(struct lws* wsi, WebConn* conn, int code) {
  // The pending record, if the connection still has one, is left alone: a refused connection goes
  // on counting against the caps until it is gone.
  conn->refuse_code = code;
  lws_callback_on_writable(wsi);
  lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, WEB_CLOSE_GRACE_S);
}

// --start-burst, or the seats (at least WEB_START_BURST_MIN, so that a
// small server lets a student open a tab again at once).
static double web_start_burst(const WebAdmission* a) {
  if (a->options->start_burst > 0) return a->options->start_burst;
  return a->max_sessions > WEB_START_BURST_MIN ? a->max_sessions : WEB_START_BURST_MIN;
}

// WEB_NO_SLOT leaves the connection untouched, so the caller may let it wait. After
// WEB_OPEN_FAILED it has already been refused and needs nothing more.
enum WebOpened { WEB_OPENED, WEB_NO_SLOT, WEB_OPEN_FAILED };

// Tutor for the connection in a free slot.
static WebOpened web_session_open(WebAdmission* a, struct lws* wsi, WebConn* conn) {
  WebSession* s = web_session_take(a->sessions);
  if (!s) return WEB_NO_SLOT;
  // Copied before the bridge opens, which names this peer in its log lines when it fails. On
  // failure the bridge also gives the slot back.
  snprintf(s->peer, sizeof s->peer, "%s", conn->peer);
  if (!web_bridge_open(a->sessions, a->vhost, wsi, s, a->tutor_path)) {
    web_refuse(wsi, conn, WEB_CLOSE_FAILED);
    return WEB_OPEN_FAILED;
  }
  web_pending_forget(a, wsi);  // a session now, counted in its seat
  long long now = web_mono_us();
  if (WebPeer* peer = web_peer_get(a->peers, conn->peer, now)) ++peer->sessions;
  s->started_us = now;
  // The start counts as input, so idle time runs from here for a student who has not typed yet.
  s->last_input_us = now;
  conn->s = s;
  conn->waiting = false;
  web_sessions_log(a->sessions, _("start peer %s pid %d"), s->peer, int(s->pid));
  web_idle_arm(a->sessions, s);
  return WEB_OPENED;
}

static void web_wait_expired_cb(lws_sorted_usec_list_t* sul);

// One timer serves all who wait, set to the earliest deadline. It must be set again whenever that
// may have changed for the later ones, as after an expiry.
static void web_wait_schedule(WebAdmission* a) {
  long long next = -1;
  for (struct lws* w : a->waiting) {
    const WebConn* c = (const WebConn*)lws_wsi_user(w);
    if (next < 0 || c->wait_until_us < next) next = c->wait_until_us;
  }
  if (next < 0 || a->sessions->stopping) return;
  long long now = web_mono_us();
  lws_sul_schedule(a->sessions->ctx, 0, &a->sul_wait, web_wait_expired_cb, lws_usec_t(next > now ? next - now : 1));
}

static void web_wait_drop(WebAdmission* a, struct lws* wsi) {
  for (size_t i = 0; i < a->waiting.size(); ++i)
    if (a->waiting[i] == wsi) {
      a->waiting.erase(a->waiting.begin() + long(i));
      break;
    }
}

// A newcomer whose seat did not come free in time is told the seats are taken.
static void web_wait_expired_cb(lws_sorted_usec_list_t* sul) {
  WebAdmission* a = lws_container_of(sul, WebAdmission, sul_wait);
  long long now = web_mono_us();
  // The index stays where it is after an erase, since the next newcomer has moved into that place.
  for (size_t i = 0; i < a->waiting.size();) {
    struct lws* w = a->waiting[i];
    WebConn* c = (WebConn*)lws_wsi_user(w);
    if (c->wait_until_us > now) {
      ++i;
      continue;
    }
    a->waiting.erase(a->waiting.begin() + long(i));
    c->waiting = false;
    web_refused(a, WEB_LOG_REFUSED_BUSY, _("refused peer %s: all %d seats taken (the seat freed for it did not come free)"),
                c->peer, a->max_sessions);
    web_refuse(w, c, WEB_CLOSE_BUSY);
  }
  web_wait_schedule(a);
}

// A seat is free: the newcomers waiting take the free slots in turn.
static void web_seat_freed_cb(lws_sorted_usec_list_t* sul) {
  WebAdmission* a = lws_container_of(sul, WebAdmission, sul_seat);
  // A newcomer whose tutor fails to start is taken off as well, so the next one gets its try at
  // the slot. Without a slot the front one keeps its place for the next free seat.
  while (!a->waiting.empty()) {
    struct lws* w = a->waiting.front();
    if (web_session_open(a, w, (WebConn*)lws_wsi_user(w)) == WEB_NO_SLOT) break;
    a->waiting.erase(a->waiting.begin());
  }
}

// The opening is left to a turn of the loop 1 us later instead of being done inside the call that
// reports the free seat.
static void web_seat_freed(void* ctx) {
  WebAdmission* a = (WebAdmission*)ctx;
  if (!a->waiting.empty() && !a->sessions->stopping)
    lws_sul_schedule(a->sessions->ctx, 0, &a->sul_seat, web_seat_freed_cb, 1);
}

static void web_wait_for_seat(WebAdmission* a, struct lws* wsi, WebConn* conn) {
  web_pending_forget(a, wsi);  // as good as seated: never dropped to make room
  conn->waiting = true;
  conn->wait_until_us = web_mono_us() + WEB_SEAT_WAIT_US;
  a->waiting.push_back(wsi);
  web_wait_schedule(a);
}

// Every seat held, newcomers waiting included; the session to free for a
// newcomer of `peer`, or null.
static WebSession* web_seat_to_free(WebAdmission* a, const char* peer, long long now) {
  // Both lists are filled in step, so the index that web_fair_victim returns for a seat finds its
  // session in `of`.
  std::vector<WebSeat> seats;
  std::vector<WebSession*> of;
  for (WebSession* s : a->sessions->slots) {
    if (!web_session_seated(s)) continue;
    bool signed_in = web_session_signed_in(s, now, false);
    seats.push_back({s->peer, true, signed_in, s->last_input_us, s->key_us});
    of.push_back(s);
  }
  for (struct lws* w : a->waiting) {
    // A newcomer waiting holds a seat in the reckoning but has no session to close. Should its
    // entry be chosen, the null in `of` makes the result the same as no victim.
    seats.push_back({((const WebConn*)lws_wsi_user(w))->peer, false, false, now, now});
    of.push_back(nullptr);
  }
  // Minutes to microseconds: 5 minutes give 300000000, and half a minute 30000000.
  WebSeatRules rules = {(long long)(a->options->seat_idle_minutes * 60e6), WEB_TYPING_GUARD_US};
  int v = web_fair_victim(seats.data(), int(seats.size()), a->max_sessions, peer, rules, now);
  return v < 0 ? nullptr : of[size_t(v)];
}

// Newcomers waiting count too, or a later arrival could take the seat being freed for them: with
// 10 seats, 8 seated and 2 waiting leave none free.
static int web_seats_held(const WebAdmission* a) {
  int n = int(a->waiting.size());
  for (const WebSession* s : a->sessions->slots) n += web_session_seated(s);
  return n;
}

// The tests run from address to seats to rate, and the first that fails decides the close code.
// The victim is only chosen at first; its session is not touched until the rate has been passed,
// so a refused newcomer costs nobody a seat.
void web_session_start(WebAdmission* a, struct lws* wsi, WebConn* conn) {
  long long now = web_mono_us();
  WebPeer* peer = web_peer_get(a->peers, conn->peer, now);
  if (!peer) {
    web_refused(a, WEB_LOG_LOCKOUT, _("refused peer %s: no room for its address (%d addresses hold a connection)"),
                conn->peer, WEB_PEERS_MAX);
    return web_refuse(wsi, conn, WEB_CLOSE_BUSY);
  }
  if (a->options->max_per_peer > 0 && web_sessions_of(a->sessions, conn->peer) >= a->options->max_per_peer) {
    web_refused(a, WEB_LOG_REFUSED_PEER, _("refused peer %s: it has %d sessions already (--max-per-peer)"), conn->peer,
                a->options->max_per_peer);
    return web_refuse(wsi, conn, WEB_CLOSE_PEER);
  }
  bool free_seat = web_seats_held(a) < a->max_sessions;
  WebSession* victim = free_seat ? nullptr : web_seat_to_free(a, conn->peer, now);
  if (!free_seat && !victim) {
    web_refused(a, WEB_LOG_REFUSED_BUSY, _("refused peer %s: all %d seats taken"), conn->peer, a->max_sessions);
    return web_refuse(wsi, conn, WEB_CLOSE_BUSY);
  }
  // Only a start that would start tutor counts against the rate.
  double burst = web_start_burst(a);
  // The bucket fills from empty to `burst` in start_refill_s: a burst of 6 and 30 s give 0.2
  // starts a second, one more every 5 s.
  if (!web_bucket_take_one(&peer->starts, burst / a->options->start_refill_s, burst, now)) {
    web_refused(a, WEB_LOG_REFUSED_RATE,
                _("refused peer %s: sessions started too fast (at most %g at once, filled again in %g s; "
                  "--start-burst, --start-refill)"),
                conn->peer, burst, a->options->start_refill_s);
    return web_refuse(wsi, conn, WEB_CLOSE_RATE);
  }
  if (free_seat) {
    // Its slot may still be closing (a seat given up): then it waits.
    if (web_session_open(a, wsi, conn) == WEB_NO_SLOT) web_wait_for_seat(a, wsi, conn);
    return;
  }
  // Logged before the close, while the victim's session still holds its peer, pid and idle time.
  web_sessions_log(a->sessions, _("seat of peer %s pid %d (%s, idle %lld s) given to peer %s, which holds fewer"), victim->peer,
          int(victim->pid), victim->signed_in ? _("signed in") : _("not signed in"),
          (now - victim->last_input_us) / 1000000, conn->peer);
  // The session giving up its seat is cut after 2 s at the latest, well within the 10 s the
  // newcomer waits. Its slot is not free yet, so the newcomer is queued and web_seat_freed starts
  // it.
  web_session_close_ws(victim, WEB_CLOSE_SEAT);
  lws_set_timeout(victim->ws, PENDING_TIMEOUT_USER_OK, WEB_SEAT_CLOSE_S);
  web_wait_for_seat(a, wsi, conn);
}

// Without this the list would keep a pointer to a closed connection, which the timers would then
// use. The flag is already off for those seated or refused. The wait timer may stay set: it finds
// nobody due and is set again for whoever is left.
void web_admission_closed(WebAdmission* a, struct lws* wsi, WebConn* conn) {
  if (!conn->waiting) return;
  conn->waiting = false;
  web_wait_drop(a, wsi);
}
