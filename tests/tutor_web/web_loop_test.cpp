// The server's event loop: every session's socket and terminal wait on one
// epoll set (libuv's), so a wake-up costs the same however many sessions
// there are (read from the kernel, /proc/PID/fdinfo, not timed); the stop
// signals on the same loop.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/tutor_web/web_test_kit.h"

namespace {

// The target of each of the process's descriptors, by number.
std::vector<std::pair<int, std::string>> descriptors(pid_t pid) {
  std::vector<std::pair<int, std::string>> out;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char target[256];
    ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n > 0) out.push_back({atoi(e->d_name), std::string(target, size_t(n))});
  }
  closedir(d);
  return out;
}

// The descriptors an epoll set watches ("tfd:" lines of its fdinfo).
std::set<int> epoll_watched(pid_t pid, int epfd) {
  std::set<int> fds;
  std::string info = file_bytes("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(epfd));
  for (size_t at = info.find("tfd:"); at != std::string::npos; at = info.find("tfd:", at + 1))
    fds.insert(atoi(info.c_str() + at + 4));
  return fds;
}

TEST(WebLoop, EverySessionWaitsOnOneEpollSet) {
  WebTestServer server;
  ASSERT_TRUE(server.start({"--max-sessions", "12"})) << server.log;
  std::vector<std::unique_ptr<WsTestClient>> room;
  for (int i = 0; i < 12; ++i) {
    room.push_back(std::make_unique<WsTestClient>());
    room.back()->open(server.port, "127.0.0." + std::to_string(2 + i));
    room.back()->read_for(3000, "READY");
    ASSERT_NE(room.back()->in.find("READY"), std::string::npos) << i << server.log;
  }
  std::vector<int> sockets, terminals, epolls;
  for (const auto& d : descriptors(server.pid)) {
    if (d.second.compare(0, 8, "socket:[") == 0) sockets.push_back(d.first);
    if (d.second == "/dev/ptmx" || d.second.compare(0, 9, "/dev/pts/") == 0) terminals.push_back(d.first);
    if (d.second == "anon_inode:[eventpoll]") epolls.push_back(d.first);
  }
  ASSERT_EQ(terminals.size(), 12u);
  ASSERT_GE(sockets.size(), 13u);  // the sessions' and the listener
  ASSERT_FALSE(epolls.empty()) << "the server waits without epoll";
  // One set holds them all: every terminal and every socket.
  std::set<int> best;
  for (int e : epolls) {
    std::set<int> w = epoll_watched(server.pid, e);
    if (w.size() > best.size()) best = w;
  }
  for (int fd : terminals) EXPECT_EQ(best.count(fd), 1u) << "terminal " << fd << " is not on the loop";
  for (int fd : sockets) EXPECT_EQ(best.count(fd), 1u) << "socket " << fd << " is not on the loop";
}

// Stopping: a second SIGTERM while the server waits out the hang-up's grace
// (here for a process of the session's group that ignores the hang-up)
// does not cut it short; the server still kills that process and ends
// with status 0.
TEST(WebLoop, SecondStopSignalWaitsForTheHangUp) {
  WebTestServer server;
  ASSERT_TRUE(server.root.write_file("course/stray", ""));
  ASSERT_TRUE(server.start({})) << server.log;
  WsTestClient c;
  c.open(server.port, "127.0.0.2");
  c.read_for(3000, "READY");
  pid_t stray = pid_t(atoi(file_bytes(server.course + "/stray.pid").c_str()));
  ASSERT_GT(stray, 0) << server.log;
  kill(server.pid, SIGTERM);
  usleep(300000);
  kill(server.pid, SIGTERM);
  int status = wait_exit(server.pid, 10);
  if (status != -1) server.pid = -1;
  EXPECT_EQ(status, 0) << "ended by the second signal";
  std::string stat = file_bytes("/proc/" + std::to_string(stray) + "/stat");
  size_t p = stat.rfind(')');
  EXPECT_TRUE(p == std::string::npos || stat[p + 2] == 'Z') << "the stray process outlived the server";
  unlink((server.course + "/stray.pid").c_str());
}

}  // namespace
