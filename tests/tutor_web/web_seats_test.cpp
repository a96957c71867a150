// Fair seats on real sockets, a room behind one address (127.0.0.2) and a
// newcomer from another (127.0.0.3): the room signs in all at once on an
// empty server; a room holding every seat with idle sessions gives one up
// to the newcomer, whose page opens; a student who typed is never hung up.
#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tutor_web/web_test_kit.h"

namespace {

const char OPENED[] = "HTTP/1.1 101 Switching Protocols";
const char ROOM[] = "127.0.0.2";
const char NEWCOMER[] = "127.0.0.3";

bool session_ready(WsTestClient* c, int port, const std::string& from) {
  if (c->open(port, from) != OPENED) return false;
  c->read_for(10000, "READY");
  return c->in.find("READY") != std::string::npos;
}

int results_files(const std::string& folder) {
  int n = 0;
  DIR* d = opendir(folder.c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind(".stu") != std::string::npos;
  closedir(d);
  return n;
}

// Whether the session still answers a key (its tutor echoes it).
bool answers(WsTestClient* c, const std::string& key) {
  std::string want = c->in + key;
  if (!c->send(key)) return false;
  c->read_for(5000, want);
  return c->in == want && c->close_code == 0;
}

// With the defaults, a whole room behind one address: every student's
// session starts and signs in, none is refused for its address or its rate.
TEST(WebSeats, RoomBehindOneAddressSignsInAllAtOnce) {
  WebTestServer server;
  ASSERT_TRUE(server.root.write_file("course/signin", ""));
  ASSERT_TRUE(server.start({})) << server.log;
  const int students = 40;
  std::vector<std::unique_ptr<WsTestClient>> room;
  for (int i = 0; i < students; ++i) {
    room.push_back(std::make_unique<WsTestClient>());
    ASSERT_EQ(room.back()->open(server.port, ROOM), OPENED) << i << server.log;
  }
  for (auto& c : room) c->read_for(60000, "READY");
  for (auto& c : room) c->send("S");
  int signed_in = 0;
  for (auto& c : room) {
    c->read_for(60000, "READYS");
    signed_in += c->in == "READYS" && c->close_code == 0;
  }
  EXPECT_EQ(signed_in, students) << server.log;
  EXPECT_EQ(results_files(server.course), students);
  server.read_log(100);
  EXPECT_EQ(server.log.find("refused"), std::string::npos) << server.log;
}

// A room holding every seat with sessions that have not typed: the newcomer
// of another address gets one of them (whose page says why), up to its fair
// share; past it, the seats are taken.
TEST(WebSeats, IdleRoomGivesASeatToANewcomer) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-sessions", "4"})) << server.log;
  WsTestClient room[4];
  for (WsTestClient& c : room) ASSERT_TRUE(session_ready(&c, server.port, ROOM));
  WsTestClient first, second, third;
  ASSERT_EQ(first.open(server.port, NEWCOMER), OPENED);
  first.read_for(5000, "READY");  // kept out for at most 5 s
  ASSERT_EQ(first.in, "READY") << server.log;
  ASSERT_TRUE(session_ready(&second, server.port, NEWCOMER)) << server.log;  // fair share: 2 of 4
  EXPECT_EQ(third.open(server.port, NEWCOMER), OPENED);
  third.read_for(5000);
  EXPECT_EQ(third.close_code, 4001);
  int gave = 0, kept = 0;
  for (WsTestClient& c : room) {
    c.read_for(c.close_code ? 0 : 200);
    gave += c.close_code == 4007;
    kept += c.close_code == 0 && answers(&c, "k");
  }
  EXPECT_EQ(gave, 2);
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(server.log_has("seat of peer 127.0.0.2 pid", 1000)) << server.log;
  EXPECT_TRUE(server.log_has("given to peer 127.0.0.3, which holds fewer", 1000)) << server.log;
}

// Signed in and idle longer than --seat-idle-minutes, but typed within the
// last two minutes: never hung up for a newcomer. Of the room, the session
// that never typed gives its seat; then the newcomer finds every seat taken.
TEST(WebSeats, StudentWhoTypedIsNeverHungUp) {
  WebTestServer server;
  ASSERT_TRUE(server.root.write_file("course/signin", ""));
  ASSERT_TRUE(server.start({"--max-sessions", "3", "--seat-idle-minutes", "0.001"})) << server.log;  // 60 ms
  WsTestClient signed_in, typed, silent;
  ASSERT_TRUE(session_ready(&signed_in, server.port, ROOM));
  ASSERT_TRUE(session_ready(&typed, server.port, ROOM));
  ASSERT_TRUE(session_ready(&silent, server.port, ROOM));
  ASSERT_TRUE(answers(&signed_in, "S"));
  ASSERT_TRUE(answers(&typed, "t"));
  typed.read_for(300);  // both idle past --seat-idle-minutes now
  WsTestClient first, second;
  ASSERT_TRUE(session_ready(&first, server.port, NEWCOMER)) << server.log;
  silent.read_for(3000);
  EXPECT_EQ(silent.close_code, 4007);
  EXPECT_EQ(second.open(server.port, "127.0.0.4"), OPENED);  // one seat of three is its share
  second.read_for(5000);
  EXPECT_EQ(second.close_code, 4001);
  EXPECT_TRUE(answers(&signed_in, "x"));
  EXPECT_TRUE(answers(&typed, "y"));
}

}  // namespace
