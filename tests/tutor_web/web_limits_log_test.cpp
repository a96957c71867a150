// tutor-web's limits and log as plain functions: how many sessions the
// descriptors allow, the token buckets, the peer behind a trusted proxy,
// the table of addresses, fair seats, what counts as a results file, the
// cleaning of peer text and the sums of repeated refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tutor-web/web_limits.h"
#include "tutor-web/web_log.h"
#include "tutor-web/web_sessions.h"

namespace {

TEST(WebFdPlan, SessionsFitOrAreLowered) {
  const struct {
    long limit;
    int sessions;
    bool fits;
    int max_sessions, pending_cap;
  } cases[] = {
      {1024, 40, true, 40, 256},    // systemd's soft limit: plenty for 40
      {1024, 1000, false, 464, 16}, // but not for 1000
      {65536, 1000, true, 1000, 256},
      {256, 40, true, 40, 56},      // what is left goes to the connections
      {128, 40, false, 16, 16},
      {64, 1, false, 0, 16},        // not even one
      {176, 40, true, 40, 16},      // exactly the minimum: 64 + 40 * 2 + 16 * 2
      {175, 40, false, 39, 16},     // one descriptor less
  };
  for (const auto& c : cases) {
    WebFdPlan p = web_fd_plan(c.limit, c.sessions);
    EXPECT_EQ(p.fits, c.fits) << c.limit << " " << c.sessions;
    EXPECT_EQ(p.max_sessions, c.max_sessions) << c.limit << " " << c.sessions;
    EXPECT_EQ(p.pending_cap, c.pending_cap) << c.limit << " " << c.sessions;
    if (p.max_sessions > 0) {
      EXPECT_LE(WEB_FDS_RESERVE + p.max_sessions * WEB_FDS_PER_SESSION + p.pending_cap * WEB_FDS_PER_PENDING, c.limit);
    }
  }
}

TEST(WebBucket, BurstThenRateAndDebt) {
  WebBucket starts;
  long long t = 1000000;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(web_bucket_take_one(&starts, 0.1, 6, t)) << i;
  EXPECT_FALSE(web_bucket_take_one(&starts, 0.1, 6, t));
  EXPECT_FALSE(web_bucket_take_one(&starts, 0.1, 6, t + 9000000));
  EXPECT_TRUE(web_bucket_take_one(&starts, 0.1, 6, t + 10000000));  // one in 10 s
  EXPECT_TRUE(web_bucket_take_one(&starts, 0.1, 6, t + 1000000000));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(web_bucket_take_one(&starts, 0.1, 6, t + 1000000000));
  EXPECT_FALSE(web_bucket_take_one(&starts, 0.1, 6, t + 1000000000));  // never more than the burst

  WebBucket input;
  EXPECT_EQ(web_bucket_charge(&input, 1000, 4000, 3000, t), 0);
  EXPECT_EQ(web_bucket_charge(&input, 1000, 4000, 1000, t), 0);       // exactly empty
  long long wait = web_bucket_charge(&input, 1000, 4000, 500, t);     // 500 in debt: half a second
  EXPECT_GE(wait, 500000);
  EXPECT_LE(wait, 500001);
  EXPECT_EQ(web_bucket_charge(&input, 1000, 4000, 0, t + wait), 0);

  // The wait given is never one microsecond short, whatever the rate, and
  // at most one long.
  for (double per_s : {3.0, 7.0, 2048.0, 0.1}) {
    for (double debt : {1.0, 16.0, 1000.0 / 3}) {
      WebBucket b;
      ASSERT_EQ(web_bucket_charge(&b, per_s, 10, 10, t), 0);
      long long w = web_bucket_charge(&b, per_s, 10, debt, t);
      ASSERT_GT(w, 0);
      WebBucket early = b;
      EXPECT_GT(web_bucket_charge(&early, per_s, 10, 0, t + w - 2), 0) << per_s << " " << debt;
      web_bucket_fill(&b, per_s, 10, t + w);
      EXPECT_GE(b.tokens, 0) << per_s << " " << debt;
    }
  }
}

TEST(WebForwardedPeer, OnlyFromATrustedProxyAndFromTheRight) {
  const std::vector<std::string> trusted = {"127.0.0.1", "10.1.1.1"};
  const struct {
    const char* tcp;
    const char* header;  // null: none
    const char* peer;
    bool bad;
  } cases[] = {
      {"192.168.5.7", nullptr, "192.168.5.7", false},
      {"192.168.5.7", "10.0.0.9", "192.168.5.7", false},            // not a proxy: its say is ignored
      {"127.0.0.1", nullptr, "127.0.0.1", false},
      {"127.0.0.1", "192.168.5.7", "192.168.5.7", false},
      {"127.0.0.1", " 6.6.6.6 , 192.168.5.7 ", "192.168.5.7", false},  // what the client wrote comes first
      {"127.0.0.1", "192.168.5.7, 10.1.1.1", "192.168.5.7", false},    // through two proxies
      {"127.0.0.1", "10.1.1.1", "10.1.1.1", false},                   // a proxy as the only entry
      {"127.0.0.1", "::ffff:192.168.5.7", "192.168.5.7", false},
      {"127.0.0.1", "2001:db8::1", "2001:db8::1", false},
      {"127.0.0.1", "unknown", "127.0.0.1", true},
      {"127.0.0.1", "192.168.5.7, ", "127.0.0.1", true},
      {"127.0.0.1", "1.2.3.4\x1b[31m", "127.0.0.1", true},
  };
  for (const auto& c : cases) {
    bool bad = false;
    EXPECT_EQ(web_forwarded_peer(c.tcp, c.header, trusted, &bad), c.peer) << (c.header ? c.header : "(none)");
    EXPECT_EQ(bad, c.bad) << (c.header ? c.header : "(none)");
  }
}

TEST(WebPeerTable, RecordsAreFoundAndIdleOnesReused) {
  WebPeerTable* t = new WebPeerTable();
  t->reuse_after_us = 10000000;
  WebPeer* a = web_peer_get(t, "10.0.0.1", 1);
  ASSERT_NE(a, nullptr);
  a->sessions = 1;
  EXPECT_EQ(web_peer_get(t, "10.0.0.1", 2), a);
  for (int i = 1; i < WEB_PEERS_MAX; ++i) {
    WebPeer* p = web_peer_get(t, ("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256)).c_str(), 3);
    ASSERT_NE(p, nullptr) << i;
    p->pending = 1;
  }
  EXPECT_EQ(web_peer_get(t, "10.9.9.9", 4), nullptr);  // full, every record in use
  t->peers[5].pending = 0;                              // idle now, and long ago
  WebPeer* reused = web_peer_get(t, "10.9.9.9", 100000000);
  EXPECT_EQ(reused, &t->peers[5]);
  EXPECT_STREQ(reused->addr, "10.9.9.9");
  EXPECT_EQ(reused->pending, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(web_peer_get(t, "10.9.9.9", 100000000 + i), reused);  // found again
  delete t;
}

// Every record stands in one chain of the table's index, once.
int chained_records(const WebPeerTable* t) {
  int n = 0;
  for (int head : t->chains)
    for (int link = head; link && n <= WEB_PEERS_MAX; link = t->peers[link - 1].next_in_chain) ++n;
  return n;
}

// An idle record is reused only after its time (its start bucket is full
// again by then) while the table has room; a full table never refuses an
// address for want of room: the idle record used longest ago is taken.
TEST(WebPeerTable, IdleRecordsAreReusedAfterTheirTimeAndAFullTableNeverRefuses) {
  WebPeerTable* t = new WebPeerTable();
  t->reuse_after_us = 10000000;
  const long long t0 = 1000000;
  WebPeerFound found = WEB_PEER_KNOWN;
  WebPeer* a = web_peer_get(t, "10.0.0.1", t0, &found);
  EXPECT_EQ(found, WEB_PEER_NEW);
  EXPECT_TRUE(web_bucket_take_one(&a->starts, 1, 5, t0));
  WebPeer* b = web_peer_get(t, "10.0.0.2", t0 + 10000000);  // exactly its time: a is kept
  EXPECT_NE(b, a);
  EXPECT_STREQ(a->addr, "10.0.0.1");
  EXPECT_EQ(t->count, 2);
  WebPeer* c = web_peer_get(t, "10.0.0.3", t0 + 10000001);  // past it: a's record is reused
  EXPECT_EQ(c, a);
  EXPECT_EQ(t->count, 2);
  EXPECT_EQ(c->starts.at_us, 0);  // a fresh bucket
  EXPECT_EQ(web_peer_get(t, "10.0.0.2", t0 + 10000002, &found), b);
  EXPECT_EQ(found, WEB_PEER_KNOWN);
  EXPECT_EQ(web_peer_get(t, "10.0.0.1", t0 + 10000003, &found)->addr, std::string("10.0.0.1"));
  EXPECT_EQ(found, WEB_PEER_NEW);
  EXPECT_EQ(chained_records(t), t->count);

  // A full table of records in use but one, used just now: that one is taken.
  long long now = t0 + 20000000;
  for (int i = t->count; i < WEB_PEERS_MAX; ++i) {
    WebPeer* p = web_peer_get(t, ("10.2." + std::to_string(i / 256) + "." + std::to_string(i % 256)).c_str(), now);
    ASSERT_NE(p, nullptr) << i;
  }
  for (WebPeer& p : t->peers) p.sessions = 1;
  WebPeer* idle = web_peer_get(t, "10.2.0.100", now);
  idle->sessions = 0;
  WebPeer* newcomer = web_peer_get(t, "2001:db8::1", now + 1, &found);
  EXPECT_EQ(newcomer, idle);
  EXPECT_EQ(found, WEB_PEER_FORGOT_EARLY);
  EXPECT_STREQ(newcomer->addr, "2001:db8::1");
  EXPECT_EQ(web_peer_get(t, "10.2.0.101", now + 2)->sessions, 1);  // the others are all still there
  EXPECT_EQ(chained_records(t), WEB_PEERS_MAX);
  delete t;
}

// Who gives a seat up when every seat is taken: a table of rooms.
TEST(WebFairSeats, TheAddressHoldingTheMostGivesItsLongestIdleSeat) {
  const long long now = 1000000000, min = 60000000;
  const WebSeatRules rules = {5 * min, 2 * min};
  struct Seat {
    const char* peer;
    bool evictable, signed_in;
    long long idle_us, key_ago_us;  // key_ago_us < 0: never typed
  };
  const struct {
    const char* what;
    std::vector<Seat> seats;
    int seat_count;
    const char* newcomer;
    int victim;
  } cases[] = {
      {"a room holds every seat: its longest idle goes",
       {{"A", true, false, 10, -1}, {"A", true, false, 30, -1}, {"A", true, false, 20, -1}}, 3, "B", 1},
      {"the newcomer is of the room itself", {{"A", true, false, 10, -1}, {"A", true, false, 30, -1}}, 2, "A", -1},
      {"the newcomer's address has its fair share already",
       {{"A", true, false, 10, -1}, {"A", true, false, 30, -1}, {"B", true, false, 1, -1}, {"B", true, false, 2, -1}},
       4, "B", -1},
      {"one below its share",
       {{"A", true, false, 10, -1}, {"A", true, false, 30, -1}, {"A", true, false, 5, -1}, {"B", true, false, 2, -1}},
       4, "B", 1},
      {"of the address holding the most",
       {{"A", true, false, 10, -1}, {"A", true, false, 3, -1}, {"B", true, false, 90, -1}, {"C", true, false, 80, -1}},
       4, "D", 0},
      {"ties: the longest idle of them",
       {{"A", true, false, 10, -1}, {"A", true, false, 3, -1}, {"B", true, false, 90, -1}, {"B", true, false, 8, -1}},
       4, "C", 2},
      {"not signed in before signed in",
       {{"A", true, true, 60 * min, 60 * min}, {"A", true, false, 1, -1}}, 2, "B", 1},
      {"signed in and idle longer than the limit",
       {{"A", true, true, 5 * min + 1, 5 * min + 1}, {"A", true, true, 6 * min, 6 * min}}, 2, "B", 1},
      {"signed in, idle exactly the limit: kept",
       {{"A", true, true, 5 * min, 5 * min}, {"A", true, false, 1, 1}}, 2, "B", -1},
      {"signed in, idle a moment past it",
       {{"A", true, true, 5 * min + 1, 5 * min + 1}, {"A", true, false, 1, 1}}, 2, "B", 0},
      {"typed just inside the guard: kept",
       {{"A", true, false, 2 * min - 1, 2 * min - 1}, {"A", true, false, 1, 1}}, 2, "B", -1},
      {"typed exactly the guard ago", {{"A", true, false, 2 * min, 2 * min}, {"A", true, false, 1, 1}}, 2, "B", 0},
      {"one seat: no share for another address", {{"A", true, false, 99 * min, -1}}, 1, "B", -1},
      {"the room types: nobody goes",
       {{"A", true, false, 1, 1}, {"A", true, true, 10 * min, 60000}, {"B", true, false, 99 * min, -1}}, 3, "C", -1},
      {"newcomers waiting hold their seats",
       {{"A", true, false, 10, -1}, {"A", true, false, 30, -1}, {"B", false, false, 0, 0}, {"A", true, false, 5, -1}},
       4, "B", 1},
      {"a waiting newcomer is never the one to go", {{"A", false, false, 99, -1}, {"A", false, false, 98, -1}}, 2, "B",
       -1},
  };
  for (const auto& c : cases) {
    std::vector<WebSeat> seats;
    for (const Seat& s : c.seats)
      seats.push_back({s.peer, s.evictable, s.signed_in, now - s.idle_us, s.key_ago_us < 0 ? 0 : now - s.key_ago_us});
    EXPECT_EQ(web_fair_victim(seats.data(), int(seats.size()), c.seat_count, c.newcomer, rules, now), c.victim)
        << c.what;
  }
}

TEST(WebSignIn, ResultsFilesAreThoseOfTheCourseFolderItself) {
  const struct {
    const char* folder;
    const char* path;
    bool results;
  } cases[] = {
      {"/srv/course", "/srv/course/OT093015.stu", true},
      {"/srv/course", "/srv/course/ot093015.STU", true},
      {"/srv/course/", "/srv/course/OT093015.stu", true},
      {"/", "/OT093015.stu", true},
      {"/srv/course", "/srv/course/sub/OT093015.stu", false},
      {"/srv/course", "/srv/course2/OT093015.stu", false},
      {"/srv/course", "/srv/course_OT093015.stu", false},
      {"/srv/course", "/srv/cours/OT093015.stu", false},
      {"/srv/course", "/srv/course/OT093015.stu (deleted)", false},
      {"/srv/course", "/srv/course/POLE.alb", false},
      {"/srv/course", "/srv/course/.stu", false},
      {"/srv/course", "/srv/course/a.stux", false},
      {"/srv/course", "/dev/pts/3", false},
      {"/srv/course", "/srv/course", false},
  };
  for (const auto& c : cases) EXPECT_EQ(web_results_path(c.folder, c.path), c.results) << c.folder << " " << c.path;
}

TEST(WebLogClean, ControlCharactersOfEveryKindBecomeEscapes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"http://evil.example", "http://evil.example"},
      {"Привет", "Привет"},                                // printable UTF-8 stays
      {"a\x1b[31mred\r\nb\t", "a\\x1B[31mred\\x0D\\x0Ab\\x09"},  // C0
      {"del\x7f", "del\\x7F"},
      {"c1\xc2\x85\xc2\x9b", "c1\\x85\\x9B"},                  // C1 as UTF-8 (NEL, CSI)
      {"raw\x85\x9b", "raw\\x85\\x9B"},                        // C1 bytes, not UTF-8
      {"bad\xff\xfe", "bad\\xFF\\xFE"},
      {"over\xc0\x80", "over\\xC0\\x80"},                      // overlong NUL
      {"surr\xed\xa0\x80", "surr\\xED\\xA0\\x80"},
      {"cut\xd0", "cut\\xD0"},
      {"turn\xe2\x80\xae" "txt", "turn\\u{202E}txt"},        // right-to-left override
      {"line\xe2\x80\xa8" "sep", "line\\u{2028}sep"},
      {"arab\xd8\x9c" "mark", "arab\\u{061C}mark"},        // Arabic letter mark
      {"zero\xe2\x80\x8b" "width", "zero\\u{200B}width"},  // zero-width space
      {"join\xe2\x81\xa0" "er", "join\\u{2060}er"},        // word joiner
      {"bom\xef\xbb\xbf", "bom\\u{FEFF}"},
      {"back\\slash", "back\\\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(web_log_clean(c.in), c.out) << c.out;
  EXPECT_EQ(web_log_clean(std::string(300, 'a'), 200), std::string(200, 'a') + "...");
}

std::vector<std::string> g_lines;
void collect(const char* line, void*) { g_lines.push_back(line); }

TEST(WebLogRepeat, RepeatsAndFloodsOfAMinuteAreSummed) {
  web_log_reset();
  web_log_sink(collect, nullptr);
  g_lines.clear();
  const long long t0 = 5000000;
  for (int i = 0; i < 100; ++i) web_log_repeat(WEB_LOG_REFUSED_BUSY, t0 + i, "refused peer 10.0.0.1: all 40 seats taken");
  for (int i = 0; i < 1000; ++i)
    web_log_repeat(WEB_LOG_REFUSED_ORIGIN, t0 + i * 1000, "refused peer 10.0.0.%d: origin", i % 250);
  web_log("start peer 10.0.0.2 pid 77");  // never summed
  ASSERT_EQ(g_lines.size(), size_t(1 + WEB_LOG_DISTINCT + 1));
  EXPECT_NE(g_lines[0].find("refused peer 10.0.0.1: all 40 seats taken"), std::string::npos);
  EXPECT_NE(g_lines[1].find("refused peer 10.0.0.0: origin"), std::string::npos);
  EXPECT_NE(g_lines[WEB_LOG_DISTINCT].find("refused peer 10.0.0.9: origin"), std::string::npos);
  EXPECT_EQ(web_log_next_flush_us(), t0 + WEB_LOG_WINDOW_US);

  web_log_flush(t0 + WEB_LOG_WINDOW_US - 1, false);
  EXPECT_EQ(g_lines.size(), size_t(WEB_LOG_DISTINCT + 2));
  web_log_flush(t0 + WEB_LOG_WINDOW_US, false);
  // In the order of the kinds, the origin's first: each line written has
  // its own count (3 repeats each), then the lines past the limit.
  ASSERT_EQ(g_lines.size(), size_t(WEB_LOG_DISTINCT + 2 + WEB_LOG_DISTINCT + 2));
  for (int k = 0; k < WEB_LOG_DISTINCT; ++k)
    EXPECT_NE(g_lines[size_t(WEB_LOG_DISTINCT + 2 + k)].find("3 more like this in the last minute: refused peer 10.0.0." +
                                                              std::to_string(k) + ": origin"),
              std::string::npos)
        << g_lines[size_t(WEB_LOG_DISTINCT + 2 + k)];
  EXPECT_NE(g_lines[2 * WEB_LOG_DISTINCT + 2].find("960 more of this kind in the last minute, the last: refused peer "
                                                   "10.0.0.249"),
            std::string::npos)
      << g_lines[2 * WEB_LOG_DISTINCT + 2];
  EXPECT_NE(g_lines[2 * WEB_LOG_DISTINCT + 3].find("99 more like this in the last minute: refused peer 10.0.0.1: all"),
            std::string::npos)
      << g_lines[2 * WEB_LOG_DISTINCT + 3];
  EXPECT_EQ(web_log_next_flush_us(), -1);

  // After the minute the line is written again; one alone is no sum.
  size_t before = g_lines.size();
  web_log_repeat(WEB_LOG_REFUSED_BUSY, t0 + 2 * WEB_LOG_WINDOW_US, "refused peer 10.0.0.1: all 40 seats taken");
  EXPECT_EQ(g_lines.size(), before + 1);
  web_log_flush(t0 + 3 * WEB_LOG_WINDOW_US, true);
  EXPECT_EQ(g_lines.size(), before + 1);

  // Session lines: many different ones are written, a flood is summed.
  g_lines.clear();
  const long long t1 = t0 + 10 * WEB_LOG_WINDOW_US;
  for (int i = 0; i < WEB_LOG_SESSION_LINES + 50; ++i)
    web_log_repeat(WEB_LOG_SESSION, t1 + i, "start peer 10.1.%d.%d pid %d", i / 250, i % 250, 1000 + i);
  EXPECT_EQ(g_lines.size(), size_t(WEB_LOG_SESSION_LINES));
  web_log_flush(t1 + WEB_LOG_WINDOW_US, false);
  ASSERT_EQ(g_lines.size(), size_t(WEB_LOG_SESSION_LINES + 1));
  EXPECT_NE(g_lines.back().find("50 more of this kind in the last minute, the last: start peer 10.1.2.149 pid 1649"),
            std::string::npos)
      << g_lines.back();
  web_log_sink(nullptr, nullptr);
}

}  // namespace
