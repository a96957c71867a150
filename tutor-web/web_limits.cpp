/*
 * Holds the arithmetic and tables behind the server's limits: descriptor planning, token buckets,
 * the client address behind proxies, the address records and the choice of a seat to free. It
 * keeps no state of its own: buckets, tables and rules come from the caller, and so does the time,
 * which web_mono_us can supply. The address records sit in two structures at once, hash chains for
 * lookup and a list in order of use for recycling, and web_peer_get must keep both in step.
 */
#include "tutor-web/web_limits.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tutor-web/web_options.h"

// With the constants of web_limits.h, 1024 descriptors and 100 sessions leave room for 380 pending
// connections, capped to 256. With 256 descriptors the room is -8, so the plan does not fit and
// offers 80 sessions: 64 + 80 * 2 + 16 * 2 = 256.
WebFdPlan web_fd_plan(long fd_limit, int max_sessions) {
  WebFdPlan p;
  long room = fd_limit - WEB_FDS_RESERVE - long(max_sessions) * WEB_FDS_PER_SESSION;
  long pending = room / WEB_FDS_PER_PENDING;
  if (pending >= WEB_PENDING_MIN) {
    p.fits = true;
    p.max_sessions = max_sessions;
    p.pending_cap = int(pending > long(WEB_PENDING_MAX) ? long(WEB_PENDING_MAX) : pending);
    return p;
  }
  p.fits = false;
  long most = (fd_limit - WEB_FDS_RESERVE - long(WEB_PENDING_MIN) * WEB_FDS_PER_PENDING) / WEB_FDS_PER_SESSION;
  // A limit too small even for the reserve makes `most` negative; it becomes 0 sessions.
  p.max_sessions = int(most < 0 ? 0 : most > max_sessions ? max_sessions : most);
  p.pending_cap = WEB_PENDING_MIN;
  return p;
}

long long web_mono_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

void web_bucket_fill(WebBucket* b, double per_s, double burst, long long now_us) {
  if (b->at_us == 0) {
    b->tokens = burst;
  } else if (now_us > b->at_us) {
    // A bucket in debt climbs back through zero at the same rate; only the top is capped.
    b->tokens += double(now_us - b->at_us) * per_s / 1e6;
    if (b->tokens > burst) b->tokens = burst;
  }
  b->at_us = now_us;
}

bool web_bucket_take_one(WebBucket* b, double per_s, double burst, long long now_us) {
  web_bucket_fill(b, per_s, burst, now_us);
  if (b->tokens < 1) return false;
  b->tokens -= 1;
  return true;
}

long long web_bucket_charge(WebBucket* b, double per_s, double burst, double cost, long long now_us) {
  web_bucket_fill(b, per_s, burst, now_us);
  b->tokens -= cost;
  if (b->tokens >= 0) return 0;
  // For example, 10240 units charged to a full bucket of 8192 leave -2048, which at 2048 a second
  // is one second of waiting. The added microsecond makes up for the fraction the cast drops, so
  // the debt is over when the wait ends.
  return (long long)(-b->tokens / per_s * 1e6) + 1;
}

bool web_is_trusted_proxy(const std::string& addr, const std::vector<std::string>& trusted) {
  for (const std::string& t : trusted)
    if (t == addr) return true;
  return false;
}

std::string web_forwarded_peer(const std::string& tcp_peer, const char* forwarded,
                               const std::vector<std::string>& trusted, bool* bad) {
  *bad = false;
  // The header counts only when a trusted proxy delivered it; from anyone else it is ignored
  // without setting *bad.
  if (!forwarded || !web_is_trusted_proxy(tcp_peer, trusted)) return tcp_peer;
  // Entries separated by commas, blanks around them.
  std::vector<std::string> entries;
  std::string text(forwarded);
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t a = entry.find_first_not_of(" \t"), z = entry.find_last_not_of(" \t");
    entries.push_back(a == std::string::npos ? std::string() : entry.substr(a, z - a + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Read from the right, since each proxy appends: with "A, B, P" and P trusted, B is returned and
  // A is never looked at. An entry that does not parse matters only when the walk reaches it. If
  // every entry is a trusted proxy, the leftmost is the answer.
  for (size_t i = entries.size(); i-- > 0;) {
    std::string addr;
    if (!web_canonical_address(entries[i], &addr)) {
      *bad = true;
      return tcp_peer;
    }
    if (i == 0 || !web_is_trusted_proxy(addr, trusted)) return addr;
  }
  return tcp_peer;
}

static unsigned web_peer_hash(const char* addr) {
  unsigned h = 2166136261u;
  for (const char* c = addr; *c; ++c) h = (h ^ (unsigned char)*c) * 16777619u;
  return h % WEB_PEER_HASH;
}

static WebPeer* web_peer_at(WebPeerTable* t, int link) { return link ? &t->peers[link - 1] : nullptr; }
// `p` must point into t->peers; record 0 has link 1, which leaves 0 free to mean none.
static int web_peer_link(const WebPeerTable* t, const WebPeer* p) { return int(p - t->peers) + 1; }

// Out of the order of use, and back in as the newest.
static void web_peer_unorder(WebPeerTable* t, WebPeer* p) {
  // A missing neighbour means the record stands at that end of the list, so the table's end moves
  // instead. Called on a record that is not in the list, this would clear both ends and lose the
  // whole order.
  if (WebPeer* o = web_peer_at(t, p->older)) o->newer = p->newer;
  else t->oldest = p->newer;
  if (WebPeer* n = web_peer_at(t, p->newer)) n->older = p->older;
  else t->newest = p->older;
  p->older = p->newer = 0;
}
// The record must be out of the list already, as its old links are overwritten here.
static void web_peer_make_newest(WebPeerTable* t, WebPeer* p) {
  int link = web_peer_link(t, p);
  p->older = t->newest;
  p->newer = 0;
  if (WebPeer* n = web_peer_at(t, t->newest)) n->newer = link;
  else t->oldest = link;
  t->newest = link;
}

// Finds the chain by hashing p->addr, so it has to run before the address is cleared. `at` points
// to the link itself, which lets the first record of a chain be removed like any other.
static void web_peer_unchain(WebPeerTable* t, WebPeer* p) {
  int link = web_peer_link(t, p);
  int* at = &t->chains[web_peer_hash(p->addr)];
  while (*at && *at != link) at = &t->peers[*at - 1].next_in_chain;
  if (*at) *at = p->next_in_chain;
}

// The idle record used longest ago; records holding something that stand
// in front of it go to the newest end, so the next look does not pass them
// again.
static WebPeer* web_peer_oldest_idle(WebPeerTable* t) {
  // One step per record is enough: by then each busy one has been moved once, and none is idle.
  for (int steps = 0; steps < t->count; ++steps) {
    WebPeer* p = web_peer_at(t, t->oldest);
    if (!p) return nullptr;
    if (p->sessions == 0 && p->pending == 0) return p;
    web_peer_unorder(t, p);
    web_peer_make_newest(t, p);
  }
  return nullptr;
}

// A returned record is always the newest in the order of use and has used_us set to now. The
// pointer stays valid, but a record holding no session or connection may pass to another address
// at a later call.
WebPeer* web_peer_get(WebPeerTable* t, const char* addr, long long now_us, WebPeerFound* found) {
  unsigned h = web_peer_hash(addr);
  for (WebPeer* p = web_peer_at(t, t->chains[h]); p; p = web_peer_at(t, p->next_in_chain))
    if (strcmp(p->addr, addr) == 0) {
      p->used_us = now_us;
      web_peer_unorder(t, p);
      web_peer_make_newest(t, p);
      if (found) *found = WEB_PEER_KNOWN;
      return p;
    }
  WebPeerFound how = WEB_PEER_NEW;
  WebPeer* idle = web_peer_oldest_idle(t);
  WebPeer* p = nullptr;
  // Preference goes to an idle record past its time, then a record never used, and last an idle
  // one still within its time.
  if (idle && now_us - idle->used_us > t->reuse_after_us) p = idle;
  else if (t->count < WEB_PEERS_MAX) p = &t->peers[t->count++];
  else if (idle) p = idle, how = WEB_PEER_FORGOT_EARLY;
  if (!p) return nullptr;
  // Only a recycled record is in a chain and in the list; one fresh from the end of the array is
  // in neither.
  if (p == idle) {
    web_peer_unchain(t, p);
    web_peer_unorder(t, p);
  }
  // Zeros also reset the start bucket, so an address whose record was recycled begins again with a
  // full burst. The cleared last byte of addr ends the string, as strncpy writes at most 63 bytes.
  memset((void*)p, 0, sizeof *p);
  strncpy(p->addr, addr, sizeof p->addr - 1);
  p->used_us = now_us;
  p->next_in_chain = t->chains[h];
  t->chains[h] = web_peer_link(t, p);
  web_peer_make_newest(t, p);
  if (found) *found = how;
  return p;
}

// Example with 10 seats, A holding 7, B holding 3 and a newcomer from C: three addresses give a
// share of 10 / 3 = 3, C holds 0, so one of A's sessions is chosen if the rules let it go.
int web_fair_victim(const WebSeat* seats, int n, int seat_count, const char* peer, const WebSeatRules& rules,
                    long long now_us) {
  // The seats of each address: the seats in the order of their addresses,
  // then counted a run at a time.
  std::vector<int> order(size_t(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return strcmp(seats[a].peer, seats[b].peer) < 0; });
  std::vector<int> held(order.size());
  int addresses = 1, own = 0, most = 0;  // the newcomer's address is one
  for (size_t run = 0; run < order.size();) {
    size_t end = run + 1;
    while (end < order.size() && strcmp(seats[order[end]].peer, seats[order[run]].peer) == 0) ++end;
    int count = int(end - run);
    for (size_t k = run; k < end; ++k) held[size_t(order[k])] = count;
    if (strcmp(seats[order[run]].peer, peer) == 0) {
      own = count;
    } else {
      ++addresses;
      if (count > most) most = count;
    }
    run = end;
  }
  // `addresses` starts at 1, so the division is sound. With more addresses than seats the share is
  // 0 and nobody is displaced.
  if (own >= seat_count / addresses) return -1;
  int victim = -1;
  for (int i = 0; i < n; ++i) {
    const WebSeat& s = seats[i];
    // Seats of every address tied for the most stay candidates; the newcomer's own never are.
    if (!s.evictable || held[size_t(i)] < most || strcmp(s.peer, peer) == 0) continue;
    if (s.key_us != 0 && now_us - s.key_us < rules.typing_guard_us) continue;  // typing
    if (s.signed_in && now_us - s.idle_since_us <= rules.signed_in_idle_us) continue;
    // Not signed in before signed in; then the one idle longest.
    const WebSeat* v = victim < 0 ? nullptr : &seats[victim];
    // Equal candidates leave the earlier seat chosen.
    if (!v || (v->signed_in && !s.signed_in) || (v->signed_in == s.signed_in && s.idle_since_us < v->idle_since_us))
      victim = i;
  }
  return victim;
}
