// tutor-web under a flood of input: a browser connection that sends far more
// than the server's input room at once has the rest read later, at the
// session's fair share, and the server, that session and the others go on. Runs the built server on the
// loopback with a plain WebSocket client of its own, so the sanitizer build
// runs it too (an overrun of the input room is then a reported fault).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/child_run.h"

namespace {

enum {
  FLOOD_BYTES = 256 * 1024,  // sixteen times the server's input room
  WAIT_MS = 10000,
  QUIET_MS = 300,  // no output for this long: tutor has done what it was sent
};

long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

bool wait_readable(int fd, long long deadline) {
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0) return false;
    struct pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, int(left));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

bool send_all(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

// The server in a child process, its standard error in a file; killed
// when the test ends early.
struct Server {
  pid_t pid = 0;
  int port = 0;
  std::string log_path;

  ~Server() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  std::string log() const { return file_bytes(log_path); }
};

bool start_server(const TempDir& course, const std::string& log_path, Server* s) {
  s->log_path = log_path;
  s->pid = fork();
  if (s->pid < 0) return false;
  if (s->pid == 0) {
    int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (getuid() == 0)
      execl(TUTOR_WEB_BINARY, "tutor-web", "--listen", "127.0.0.1:0", "--allow-root", course.path.c_str(), (char*)nullptr);
    else
      execl(TUTOR_WEB_BINARY, "tutor-web", "--listen", "127.0.0.1:0", course.path.c_str(), (char*)nullptr);
    _exit(127);
  }
  long long deadline = now_ms() + WAIT_MS;
  while (now_ms() < deadline) {
    std::string log = s->log();
    size_t at = log.find("listening on http://127.0.0.1:");
    if (at != std::string::npos) {
      s->port = atoi(log.c_str() + at + strlen("listening on http://127.0.0.1:"));
      return s->port > 0;
    }
    if (waitpid(s->pid, nullptr, WNOHANG) == s->pid) {
      s->pid = 0;
      return false;
    }
    usleep(10000);
  }
  return false;
}

// A WebSocket connection as the page opens it; -1 when it is not taken.
int ws_open(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, (struct sockaddr*)&a, sizeof a) != 0) {
    close(fd);
    return -1;
  }
  std::string host = "127.0.0.1:" + std::to_string(port);
  if (!send_all(fd, "GET /ws HTTP/1.1\r\nHost: " + host + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Protocol: tutor\r\nOrigin: http://" + host + "\r\n\r\n")) {
    close(fd);
    return -1;
  }
  std::string reply;
  long long deadline = now_ms() + WAIT_MS;
  char c;
  while (reply.find("\r\n\r\n") == std::string::npos) {
    if (!wait_readable(fd, deadline) || recv(fd, &c, 1, 0) != 1) {
      close(fd);
      return -1;
    }
    reply += c;
  }
  if (reply.compare(0, 12, "HTTP/1.1 101") != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One masked binary frame, as a browser sends it.
std::string ws_frame(const std::string& payload) {
  std::string f;
  f += char(0x82);
  size_t n = payload.size();
  if (n < 126) {
    f += char(0x80 | n);
  } else if (n < 65536) {
    f += char(0x80 | 126);
    f += char(n >> 8);
    f += char(n & 0xFF);
  } else {
    f += char(0x80 | 127);
    for (int i = 7; i >= 0; --i) f += char((uint64_t(n) >> (8 * i)) & 0xFF);
  }
  const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
  f.append(reinterpret_cast<const char*>(mask), 4);
  for (size_t i = 0; i < n; ++i) f += char(payload[i] ^ mask[i % 4]);
  return f;
}

// Reads what the server sends until `text` has come (terminal output is
// sent as binary frames; their headers are short and never hold it).
bool ws_read_until(int fd, const std::string& text) {
  std::string got;
  long long deadline = now_ms() + WAIT_MS;
  char buf[8192];
  while (got.find(text) == std::string::npos) {
    if (!wait_readable(fd, deadline)) return false;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    got.append(buf, size_t(n));
  }
  return true;
}

// Reads and drops what the server sends until it has been quiet for
// quiet_ms; false when the connection closed or the sending went on too long.
bool ws_drain(int fd, int quiet_ms) {
  long long deadline = now_ms() + WAIT_MS;
  char buf[8192];
  while (wait_readable(fd, std::min(deadline, now_ms() + quiet_ms))) {
    if (recv(fd, buf, sizeof buf, 0) <= 0 || now_ms() > deadline) return false;
  }
  return now_ms() <= deadline;
}

// The title screen's last line as the terminal gets it: "ДЛЯ" in UTF-8.
const std::string TITLE_READY = "\xd0\x94\xd0\x9b\xd0\xaf";

TEST(WebFlood, InputBeyondTheRoomIsReadLaterAndEveryoneGoesOn) {
  // The server starts only with its page, whose xterm.js comes from npm.
  if (access(TUTOR_WEB_PAGE_DIR "/xterm.js", R_OK) != 0)
    GTEST_SKIP() << TUTOR_WEB_PAGE_DIR "/xterm.js is missing (the server does not start without it); fetch the "
                                       "npm packages with: npm ci --prefix tutor-web";
  TempDir course;
  course.copy_files_from(source_path("course").c_str());
  TempDir logs;
  Server server;
  ASSERT_TRUE(start_server(course, logs.file("server.log"), &server)) << server.log();

  int first = ws_open(server.port);
  ASSERT_GE(first, 0) << server.log();
  ASSERT_TRUE(ws_read_until(first, TITLE_READY)) << server.log();
  // Blanks: at the title one goes on to the menu, where the rest do nothing.
  ASSERT_TRUE(send_all(first, ws_frame(std::string(FLOOD_BYTES, ' '))));

  int second = ws_open(server.port);
  ASSERT_GE(second, 0) << server.log();
  EXPECT_TRUE(ws_read_until(second, TITLE_READY)) << server.log();
  // The other session answers a key at once, while the flooded one stays
  // open: its blanks are read at its share (a couple of minutes' worth),
  // none is dropped.
  ASSERT_TRUE(send_all(second, ws_frame("x")));
  EXPECT_TRUE(wait_readable(second, now_ms() + WAIT_MS)) << server.log();
  EXPECT_TRUE(ws_drain(first, QUIET_MS)) << "the flooded session was closed\n" << server.log();
  EXPECT_EQ(waitpid(server.pid, nullptr, WNOHANG), 0) << "the server ended\n" << server.log();

  close(first);
  close(second);
  kill(server.pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(server.pid, &status, 0), server.pid);
  server.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << server.log();
  std::string log = server.log();
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

}  // namespace
