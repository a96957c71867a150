// tutor-web held against one hostile client, on real sockets: descriptors
// that run out, idle connections, many sessions from one address, the
// address behind a trusted proxy, a session that never signs in, a flood
// of keys, a stuck process left behind by a hung-up tutor, the log under a
// flood of refusals, and what the protocol does not allow.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tutor_web/web_test_kit.h"

namespace {

const char OPENED[] = "HTTP/1.1 101 Switching Protocols";
const int WEB_TEST_PENDING_PER_PEER = 16;  // the server's cap of one address's connections not sessions yet

int open_fds(pid_t pid) {
  int n = 0;
  DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

// A session that got as far as the stand-in tutor.
bool session_ready(WsTestClient* c, int port, const std::string& from = "127.0.0.1", const std::string& extra = "") {
  if (c->open(port, from, extra) != OPENED) return false;
  c->read_for(3000, "READY");
  return c->in.find("READY") != std::string::npos;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(WebDescriptors, MaxSessionsThatCannotFitIsRefusedTheDefaultLowered) {
  WebTestServer refused;
  EXPECT_FALSE(refused.start({"--max-sessions", "200"}, 256));
  EXPECT_NE(refused.log.find("200 sessions need 496 file descriptors, but the limit is 256 (at most 80 sessions fit)"),
            std::string::npos)
      << refused.log;
  EXPECT_NE(refused.log.find("LimitNOFILE"), std::string::npos);

  WebTestServer lowered;
  ASSERT_TRUE(lowered.start({}, 128)) << lowered.log;
  EXPECT_NE(lowered.log.find("warning: the file descriptor limit is 128: at most 16 sessions instead of 40"),
            std::string::npos)
      << lowered.log;
  EXPECT_NE(lowered.log.find("(at most 16 sessions)"), std::string::npos);

  // The soft limit goes up to the hard one.
  WebTestServer raised;
  ASSERT_TRUE(raised.start({"--max-sessions", "1000"}, 128, 4096)) << raised.log;
  std::string limits = file_bytes("/proc/" + std::to_string(raised.pid) + "/limits");
  EXPECT_NE(limits.find("Max open files            4096                 4096"), std::string::npos) << limits;
}

// Idle connections beyond what the descriptors allow: the oldest idle ones
// are dropped, a student from another address still gets in, the server
// does not spin.
TEST(WebDescriptors, IdleConnectionsLockNobodyOut) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-sessions", "20"}, 200)) << server.log;
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    int fd = web_test_idle_connection(server.port, i % 2 ? "127.0.0.1" : "127.0.0.3");
    if (fd >= 0) idle.push_back(fd);
  }
  double cpu = web_test_cpu_ms(server.pid);
  WsTestClient student;
  EXPECT_TRUE(session_ready(&student, server.port, "127.0.0.2")) << server.log;
  usleep(500000);
  EXPECT_LT(web_test_cpu_ms(server.pid) - cpu, 300) << "the server spins";
  EXPECT_LE(open_fds(server.pid), 200);
  server.read_log(100);
  EXPECT_NE(server.log.find("dropped an idle connection of peer"), std::string::npos);
  EXPECT_LE(count_of(server.log, "dropped an idle connection"), 2) << "counted, not written one by one";
  for (int fd : idle) close(fd);
}

// The same flood arriving all at once, while the server is not running (a
// busy machine): every connection record is taken by connections dropped
// to make room before the loop has closed them. The student who comes last
// waits in the listen queue until records are free, instead of being
// accepted and closed at once.
TEST(WebDescriptors, AFloodInOneWakeUpLocksNobodyOut) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-sessions", "20"}, 200)) << server.log;
  ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    int fd = web_test_idle_connection(server.port, i % 2 ? "127.0.0.1" : "127.0.0.3");
    if (fd >= 0) idle.push_back(fd);
  }
  // The server goes on once the student's request waits behind the flood.
  pid_t waker = fork();
  if (waker == 0) {
    usleep(300000);
    kill(server.pid, SIGCONT);
    _exit(0);
  }
  WsTestClient student;
  bool ready = session_ready(&student, server.port, "127.0.0.2");
  kill(server.pid, SIGCONT);
  waitpid(waker, nullptr, 0);
  server.read_log(100);
  EXPECT_TRUE(ready) << server.log;
  EXPECT_EQ(server.log.find("connection records are closing"), std::string::npos) << server.log;
  for (int fd : idle) close(fd);
}

// accept fails (the limit lowered under the running server): the listener
// rests instead of spinning, one line is written for the lot, and the
// server takes students again once descriptors are there.
TEST(WebDescriptors, FailedAcceptRestsAndRecovers) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-sessions", "4"}, 128)) << server.log;
  struct rlimit low = {rlim_t(open_fds(server.pid) + 1), 128};
  ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &low, nullptr), 0);
  std::vector<int> waiting;
  for (int i = 0; i < 40; ++i) waiting.push_back(web_test_idle_connection(server.port));
  usleep(200000);
  double cpu = web_test_cpu_ms(server.pid);
  usleep(1000000);
  EXPECT_LT(web_test_cpu_ms(server.pid) - cpu, 300) << "the server spins";
  server.read_log(100);
  EXPECT_EQ(count_of(server.log, "cannot accept a connection: Too many open files"), 1) << server.log;

  for (int fd : waiting) close(fd);
  struct rlimit back = {128, 128};
  ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &back, nullptr), 0);
  WsTestClient student;
  EXPECT_TRUE(session_ready(&student, server.port, "127.0.0.2")) << server.log;
  EXPECT_EQ(server.stop(), 0);
  EXPECT_NE(server.log.find("more like this in the last minute: cannot accept"), std::string::npos)
      << server.log;
}

TEST(WebPeers, SessionsPerAddressAreCapped) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-per-peer", "2"})) << server.log;
  WsTestClient a, b, c, other;
  ASSERT_TRUE(session_ready(&a, server.port));
  ASSERT_TRUE(session_ready(&b, server.port));
  EXPECT_EQ(c.open(server.port), OPENED);
  c.read_for(3000);
  EXPECT_EQ(c.close_code, 4004);
  EXPECT_TRUE(session_ready(&other, server.port, "127.0.0.2"));
  EXPECT_TRUE(server.log_has("refused peer 127.0.0.1: it has 2 sessions already (--max-per-peer)", 1000));
}

// Behind a trusted proxy the session counts under the address the proxy
// names; from anywhere else the header means nothing.
TEST(WebPeers, ForwardedForOnlyFromATrustedProxy) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-per-peer", "1", "--trusted-proxy", "127.0.0.1"})) << server.log;
  WsTestClient s1, s2, spoof, direct1, direct2;
  EXPECT_TRUE(session_ready(&s1, server.port, "127.0.0.1", "X-Forwarded-For: 10.0.0.1\r\n"));
  EXPECT_TRUE(session_ready(&s2, server.port, "127.0.0.1", "X-Forwarded-For: 10.0.0.2\r\n"));
  EXPECT_EQ(spoof.open(server.port, "127.0.0.1", "X-Forwarded-For: 6.6.6.6, 10.0.0.1\r\n"), OPENED);
  spoof.read_for(3000);
  EXPECT_EQ(spoof.close_code, 4004);  // 10.0.0.1 again: what the client put first does not count
  EXPECT_TRUE(session_ready(&direct1, server.port, "127.0.0.2", "X-Forwarded-For: 10.0.0.3\r\n"));
  EXPECT_EQ(direct2.open(server.port, "127.0.0.2", "X-Forwarded-For: 10.0.0.4\r\n"), OPENED);
  direct2.read_for(3000);
  EXPECT_EQ(direct2.close_code, 4004);  // both are 127.0.0.2
  EXPECT_TRUE(server.log_has("start peer 10.0.0.2 pid", 1000));
  EXPECT_TRUE(server.log_has("start peer 127.0.0.2 pid", 1000));

  // A long chain (over 511 bytes) is read whole: the student's address is
  // still its last entry, not the proxy's.
  std::string chain;
  for (int i = 0; i < 60; ++i) chain += "10.9.9." + std::to_string(i) + ", ";
  WsTestClient long_chain;
  EXPECT_TRUE(session_ready(&long_chain, server.port, "127.0.0.1", "X-Forwarded-For: " + chain + "10.0.0.7\r\n"));
  EXPECT_TRUE(server.log_has("start peer 10.0.0.7 pid", 1000)) << server.log;
}

// The cap of connections that are not sessions yet holds for one address
// as for any (its oldest idle ones go, and the line names that cap); the
// connections of another address are not touched.
TEST(WebDescriptors, EveryAddressHasItsCapOfConnectionsNotSessions) {
  WebTestServer server;
  ASSERT_TRUE(server.start({})) << server.log;
  std::vector<int> many, few;
  for (int i = 0; i < WEB_TEST_PENDING_PER_PEER + 4; ++i) many.push_back(web_test_idle_connection(server.port, "127.0.0.3"));
  for (int i = 0; i < 3; ++i) few.push_back(web_test_idle_connection(server.port, "127.0.0.4"));
  auto closed = [](int fd) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return false;
    char c;
    return read(fd, &c, 1) <= 0;
  };
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(closed(many[size_t(i)])) << i;
  for (int fd : few) {
    pollfd p = {fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 200), 0) << "another address's connection was dropped";
  }
  EXPECT_TRUE(server.log_has("dropped an idle connection of peer 127.0.0.3 to make room (at most 16 connections not "
                             "sessions from one address)",
                             1000))
      << server.log;
  for (int fd : many) close(fd);
  for (int fd : few) close(fd);
}

// Signed in means tutor has made the run's results file: a session whose
// tutor has none --signin-minutes after its start is hung up, however many
// keys it sends (Enter keys included); one that has is not.
TEST(WebPeers, SessionThatNeverSignsInIsHungUpSoon) {
  WebTestServer server;
  ASSERT_TRUE(server.root.write_file("course/signin", ""));
  ASSERT_TRUE(server.start({"--signin-minutes", "0.03", "--idle-minutes", "60"})) << server.log;  // 1.8 s
  WsTestClient silent, typist, student;
  ASSERT_TRUE(session_ready(&silent, server.port));
  ASSERT_TRUE(session_ready(&typist, server.port));
  ASSERT_TRUE(session_ready(&student, server.port));
  student.send("S");
  student.read_for(2000, "READYS");
  for (int i = 0; i < 20 && typist.close_code == 0; ++i) {  // a key every 0.3 s, Enter too
    typist.send(i % 3 ? " " : "\r");
    typist.read_for(300);
  }
  EXPECT_EQ(typist.close_code, 4006) << "hung up while still typing";
  silent.read_for(3000);
  EXPECT_EQ(silent.close_code, 4006);
  student.read_for(1500);  // past its own limit, started a moment after theirs
  student.send("z");
  student.read_for(2000, "READYSz");
  EXPECT_EQ(student.close_code, 0);
  EXPECT_EQ(student.in, "READYSz");
}

// Against a loop of starts only: a burst (here 6, by default the seats),
// then the burst fills again over --start-refill seconds.
TEST(WebPeers, SessionStartsFromOneAddressAreRateLimited) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--start-burst", "6", "--start-refill", "600"})) << server.log;
  for (int i = 0; i < 6; ++i) {
    WsTestClient c;
    EXPECT_TRUE(session_ready(&c, server.port)) << i;
  }
  WsTestClient seventh, other;
  EXPECT_EQ(seventh.open(server.port), OPENED);
  seventh.read_for(3000);
  EXPECT_EQ(seventh.close_code, 4005);
  EXPECT_TRUE(session_ready(&other, server.port, "127.0.0.2"));
}

// One client typing as fast as it can gets its share: what it sends beyond
// that is read later, none of it is lost, and the others are served.
TEST(WebFairShare, FloodIsReadLaterNotDropped) {
  WebTestServer server;
  ASSERT_TRUE(server.start({})) << server.log;
  WsTestClient flooder, student;
  ASSERT_TRUE(session_ready(&flooder, server.port));
  ASSERT_TRUE(session_ready(&student, server.port, "127.0.0.2"));
  const int frames = 1000;
  std::string expected;
  for (int i = 0; i < frames; ++i) {
    std::string key(1, char('a' + i % 26));
    ASSERT_TRUE(flooder.send(key));
    expected += key;
  }
  flooder.read_for(1000, "READY" + expected);
  size_t early = flooder.in.size() - 5;
  EXPECT_LT(early, size_t(frames)) << "the whole flood was read at once";
  EXPECT_GT(early, 100u);
  student.send("q");
  student.read_for(2000, "READYq");
  EXPECT_EQ(student.in, "READYq");
  flooder.read_for(10000, "READY" + expected);
  EXPECT_EQ(flooder.in, "READY" + expected) << "typed keys were lost";
}

// A client that sends far more than its share and goes away holds no
// ghost seat: once its close has reached the server, its unread input is
// dropped and the hang-up begins at once (read at its share, the 60 KB
// here would keep tutor for half a minute).
TEST(WebFairShare, GoneClientsUnreadInputIsDropped) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-sessions", "1"})) << server.log;
  WsTestClient ghost;
  ASSERT_TRUE(session_ready(&ghost, server.port));
  const std::string chunk(2000, 'g');
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(ghost.send(chunk));
  // Gone as a closed tab goes: its side closed, what the server sent read.
  ASSERT_EQ(shutdown(ghost.fd, SHUT_WR), 0);
  ghost.read_for(10000);
  EXPECT_TRUE(server.log_has("end peer 127.0.0.1 pid", 1000)) << "the seat is held by a client that is gone";
  WsTestClient next;
  EXPECT_TRUE(session_ready(&next, server.port, "127.0.0.2")) << server.log;
}

// Control frames count against the session's share as input does: a
// client sending pings as fast as the pongs come back gets no more
// answered than its share allows (some 500 rounds in 2 s: 24 units a pong
// against a burst of 8192 and 2048 a second; unheld, tens of thousands),
// and another student's keys go through meanwhile.
TEST(WebFairShare, PingFloodIsHeldToTheShare) {
  WebTestServer server;
  ASSERT_TRUE(server.start({})) << server.log;
  WsTestClient flooder, student;
  ASSERT_TRUE(session_ready(&flooder, server.port));
  ASSERT_TRUE(session_ready(&student, server.port, "127.0.0.2"));
  std::string pings;
  for (int i = 0; i < 16; ++i) pings += std::string("\x89\x80" "abcd", 6);  // masked, empty
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int rounds = 0;
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >= 2000) break;
    if (send(flooder.fd, pings.data(), pings.size(), MSG_NOSIGNAL) != ssize_t(pings.size())) break;
    pollfd p = {flooder.fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;  // no pong: the share is used up
    char sink[4096];
    if (read(flooder.fd, sink, sizeof sink) <= 0) break;
    ++rounds;
  }
  EXPECT_LT(rounds, 1500) << "pongs for " << rounds << " rounds of 16 pings";
  student.send("q");
  student.read_for(3000, "READYq");
  EXPECT_EQ(student.in, "READYq");
}

// A client frame without a mask is taken as a masked one is (the docs say
// so: a client that can send one could as well mask it); an upgrade to
// HTTP/2 is refused.
TEST(WebProtocol, UnmaskedFrameIsTakenHttp2UpgradeRefused) {
  WebTestServer server;
  ASSERT_TRUE(server.start({})) << server.log;
  WsTestClient c;
  ASSERT_TRUE(session_ready(&c, server.port));
  ASSERT_TRUE(c.send("x", false));
  c.read_for(3000, "READYx");
  EXPECT_EQ(c.in, "READYx");
  EXPECT_EQ(c.close_code, 0);

  WsTestClient h2;
  h2.fd = web_test_idle_connection(server.port);
  std::string req = "GET / HTTP/1.1\r\nHost: x\r\nConnection: Upgrade, HTTP2-Settings\r\nUpgrade: h2c\r\n"
                    "HTTP2-Settings: AAMAAABkAARAAAAAAAIAAAAA\r\n\r\n";
  ASSERT_EQ(write(h2.fd, req.data(), req.size()), ssize_t(req.size()));
  char buf[256] = "";
  usleep(300000);
  ssize_t n = read(h2.fd, buf, sizeof buf - 1);
  EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0).find("101"), std::string::npos) << buf;
}

// Keys of a browser habit: Ctrl+S reaches tutor as a key (no flow control
// on its terminal), and Ctrl+\ leaves no core file (tutor has no core limit
// above 0).
TEST(WebTerminal, NoFlowControlAndNoCoreFiles) {
  WebTestServer server;
  ASSERT_TRUE(server.root.write_file("course/show-terminal", ""));
  // The server itself may write core files: its tutors still must not.
  struct rlimit core;
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
  struct rlimit with_core = {core.rlim_max, core.rlim_max};
  if (with_core.rlim_cur == 0) GTEST_SKIP() << "core files cannot be allowed here (hard limit 0)";
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &with_core), 0);
  bool started = server.start({});
  setrlimit(RLIMIT_CORE, &core);
  ASSERT_TRUE(started) << server.log;
  WsTestClient c;
  ASSERT_TRUE(session_ready(&c, server.port));
  EXPECT_NE(c.in.find("-ixon"), std::string::npos) << c.in;
  EXPECT_NE(c.in.find("-ixoff"), std::string::npos) << c.in;
  EXPECT_NE(c.in.find(" core 0"), std::string::npos) << c.in;
}

// What a plain GET of `path` answers: the status line and the body.
std::string http_get(int port, const std::string& path, std::string* body, const std::string& extra = "") {
  int fd = web_test_idle_connection(port);
  std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
  if (fd < 0 || write(fd, req.data(), req.size()) != ssize_t(req.size())) return "";
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  close(fd);
  size_t head = got.find("\r\n\r\n");
  if (body) *body = head == std::string::npos ? "" : got.substr(head + 4);
  return got.substr(0, got.find("\r\n"));
}

// Of the course folder only zaklep.bmp is served, and only a regular file
// opened without following a link: a link to another file, or a FIFO of
// that name (which would block a plain open), gets a 404.
TEST(WebLabs, SplashIsARegularFileNeverALink) {
  WebTestServer server;
  ASSERT_EQ(mkdir((server.root.path + "/share/switching-course/web/labs").c_str(), 0755), 0);
  ASSERT_TRUE(server.root.write_file("course/secret", "PAROL"));
  ASSERT_EQ(symlink((server.course + "/secret").c_str(), (server.course + "/ZAKLEP.BMP").c_str()), 0);
  ASSERT_TRUE(server.start({})) << server.log;
  std::string body;
  EXPECT_EQ(http_get(server.port, "/labs/pathlab/zaklep.bmp", &body), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(body.find("PAROL"), std::string::npos);

  ASSERT_EQ(unlink((server.course + "/ZAKLEP.BMP").c_str()), 0);
  ASSERT_EQ(mkfifo((server.course + "/zaklep.bmp").c_str(), 0644), 0);
  EXPECT_EQ(http_get(server.port, "/labs/pathlab/zaklep.bmp", &body), "HTTP/1.1 404 Not Found");

  ASSERT_EQ(unlink((server.course + "/zaklep.bmp").c_str()), 0);
  ASSERT_TRUE(server.root.write_file("course/Zaklep.bmp", "BM picture"));
  EXPECT_EQ(http_get(server.port, "/labs/pathlab/zaklep.bmp", &body), "HTTP/1.1 200 OK");
  EXPECT_EQ(body, "BM picture");
}

// A school site's large cookie comes along: headers up to 16 KB are
// taken, more are answered with 431, for the page and the WebSocket alike.
TEST(WebProtocol, HeadersUpTo16KBAreTakenMoreGet431) {
  WebTestServer server;
  ASSERT_TRUE(server.start({})) << server.log;
  const std::string fits = "Cookie: " + std::string(16000, 'c') + "\r\n";
  const std::string over = "Cookie: " + std::string(16500, 'c') + "\r\n";
  std::string body;
  EXPECT_EQ(http_get(server.port, "/", &body, fits), "HTTP/1.1 200 OK");
  EXPECT_EQ(http_get(server.port, "/", &body, over).substr(0, 12), "HTTP/1.1 431");
  WsTestClient taken, refused;
  EXPECT_EQ(taken.open(server.port, "127.0.0.1", fits), OPENED);
  EXPECT_NE(refused.open(server.port, "127.0.0.1", over).find(" 431"), std::string::npos);
  EXPECT_TRUE(server.log_has("refused peer 127.0.0.1: request headers over 16384 bytes", 1000)) << server.log;
}

// A hung-up session's group is killed after the grace, not only tutor.
TEST(WebHangUp, WholeProcessGroupIsKilledAfterTheGrace) {
  WebTestServer server;
  ASSERT_TRUE(server.root.write_file("course/stray", ""));
  ASSERT_TRUE(server.start({})) << server.log;
  pid_t stray = 0;
  {
    WsTestClient c;
    ASSERT_TRUE(session_ready(&c, server.port));
    stray = pid_t(atoi(file_bytes(server.course + "/stray.pid").c_str()));
    ASSERT_GT(stray, 0);
  }  // the tab is closed
  auto alive = [stray] {
    std::string stat = file_bytes("/proc/" + std::to_string(stray) + "/stat");
    size_t p = stat.rfind(')');
    return p != std::string::npos && stat[p + 2] != 'Z';
  };
  EXPECT_TRUE(alive());  // it ignores the hang-up
  int waited = 0;
  for (; waited < 60 && alive(); ++waited) usleep(100000);
  EXPECT_FALSE(alive()) << "the stray process outlived the grace";
  unlink((server.course + "/stray.pid").c_str());
}

// A flood of refused handshakes: one line, then the sum; the peer's text
// reaches the log only as printable text and escapes.
TEST(WebLog, RefusalsAreSummedAndPeerTextCleaned) {
  WebTestServer server;
  ASSERT_TRUE(server.start({})) << server.log;
  const std::string origin = "http://evil\x1b[2J\xc2\x9b" "31m\xff.example";
  for (int i = 0; i < 100; ++i) {
    WsTestClient c;
    EXPECT_NE(c.open(server.port, "127.0.0.1", "", origin), OPENED);
  }
  EXPECT_EQ(server.stop(), 0);
  EXPECT_EQ(count_of(server.log, "refused peer 127.0.0.1: page from origin"), 2) << server.log;  // the first, the sum
  EXPECT_NE(server.log.find("99 more like this in the last minute"), std::string::npos) << server.log;
  EXPECT_NE(server.log.find("http://evil\\x1B[2J\\x9B31m\\xFF.example"), std::string::npos) << server.log;
  for (size_t i = 0; i < server.log.size(); ++i) {
    unsigned char c = (unsigned char)server.log[i];
    ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f && c < 0x80)) << "byte " << int(c) << " at " << i;
  }
}

}  // namespace
