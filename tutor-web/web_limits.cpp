#include "tutor-web/web_limits.h"

#include <time.h>

#include <cstring>

#include "tutor-web/web_options.h"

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

WebPeer* web_peer_get(WebPeerTable* t, const char* addr, long long now_us) {
  WebPeer* idle = nullptr;
  for (int i = 0; i < t->count; ++i) {
    WebPeer* p = &t->peers[i];
    if (strcmp(p->addr, addr) == 0) {
      p->used_us = now_us;
      return p;
    }
    // A record without sessions or connections whose start bucket is full
    // again holds nothing worth keeping.
    if (p->sessions == 0 && p->pending == 0 && (!idle || p->used_us < idle->used_us)) idle = p;
  }
  WebPeer* p = nullptr;
  if (t->count < WEB_PEERS_MAX) p = &t->peers[t->count++];
  else if (idle && now_us - idle->used_us > (long long)(WEB_START_BURST / WEB_START_PER_S * 1e6)) p = idle;
  if (!p) return nullptr;
  memset((void*)p, 0, sizeof *p);
  strncpy(p->addr, addr, sizeof p->addr - 1);
  p->used_us = now_us;
  return p;
}
