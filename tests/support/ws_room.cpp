/*
 * Drives many WebSocket client sessions from one thread through a single epoll set whose events
 * carry the session's index. ws_room_connect queues the upgrade request, and ws_room_poll then
 * moves a session from connecting to handshake to open as its socket turns writable and readable.
 * Outgoing bytes wait in the session's out, and received ones gather in rx until whole frames can
 * be taken into text. ws_room_init must come first, and after connecting nothing advances unless
 * the caller keeps polling, directly or through ws_room_wait.
 */
#include "tests/support/ws_room.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

enum { WS_ROOM_EVENTS = 256, WS_ROOM_READ = 65536 };

static double ws_room_now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string ws_room_address(size_t i) {
  return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

bool ws_room_init(WsRoom* room, int port, size_t count) {
  // A descriptor for each session: the soft limit goes up to the hard one.
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  room->epfd = epoll_create1(EPOLL_CLOEXEC);
  room->port = port;
  room->host = "127.0.0.1:" + std::to_string(port);
  // Epoll events hold indexes into this vector, so its size must not shrink while sockets are
  // open.
  room->sessions.assign(count, WsRoomSession{});
  return room->epfd >= 0;
}

// Only the socket and state change: text, status and close_code stay readable afterwards. A second
// call does nothing more, as fd is already -1.
void ws_room_drop(WsRoom* room, size_t i) {
  WsRoomSession& s = room->sessions[i];
  if (s.fd >= 0) close(s.fd);  // leaves the epoll set with it
  s.fd = -1;
  s.state = WS_ROOM_CLOSED;
}

void ws_room_free(WsRoom* room) {
  for (size_t i = 0; i < room->sessions.size(); ++i) ws_room_drop(room, i);
  if (room->epfd >= 0) close(room->epfd);
  room->epfd = -1;
}

// Readable always, writable while there is something to send or the
// connection is being made.
static void ws_room_watch(WsRoom* room, size_t i, int op) {
  WsRoomSession& s = room->sessions[i];
  epoll_event ev;
  memset(&ev, 0, sizeof ev);
  // Epoll is level-triggered, so asking for EPOLLOUT with nothing to send would wake every poll.
  // During the handshake, queued messages alone do not count; only the request's blank line still
  // in out does.
  bool to_send = s.state == WS_ROOM_CONNECTING || (s.state == WS_ROOM_OPEN && !s.out.empty()) ||
                 (s.state == WS_ROOM_HANDSHAKE && s.out.find("\r\n\r\n") != std::string::npos);
  ev.events = EPOLLIN | (to_send ? uint32_t(EPOLLOUT) : 0u);
  ev.data.u64 = i;
  epoll_ctl(room->epfd, op, s.fd, &ev);
}

bool ws_room_connect(WsRoom* room, size_t i, const std::string& from) {
  WsRoomSession& s = room->sessions[i];
  // This forgets the old descriptor without closing it, so a session that is still connected must
  // go through ws_room_drop first.
  s = WsRoomSession{};
  s.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.fd < 0) return false;
  int one = 1;
  // Small frames leave at once instead of waiting for earlier data to be acknowledged, which would
  // distort the answer times.
  setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &a.sin_addr);
  sockaddr_in to = a;
  to.sin_port = htons(uint16_t(room->port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // The source port is 0, so the kernel picks one. EINPROGRESS is the usual result on a
  // non-blocking socket; the outcome is read later in ws_room_write.
  if (bind(s.fd, (sockaddr*)&a, sizeof a) != 0 ||
      (connect(s.fd, (sockaddr*)&to, sizeof to) != 0 && errno != EINPROGRESS)) {
    close(s.fd);
    s.fd = -1;
    s.state = WS_ROOM_CLOSED;
    return false;
  }
  s.state = WS_ROOM_CONNECTING;
  s.out = "GET /ws HTTP/1.1\r\nHost: " + room->host + "\r\nOrigin: http://" + room->host +
          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: tutor\r\n\r\n";
  ws_room_watch(room, i, EPOLL_CTL_ADD);
  return true;
}

static void ws_room_write(WsRoom* room, size_t i);

// Before the session is open the frame only queues behind the request, and sent_s then includes
// that wait. A frame sent before ws_room_connect is lost, as connecting resets the session.
void ws_room_send(WsRoom* room, size_t i, const std::string& bytes) {
  WsRoomSession& s = room->sessions[i];
  if (s.state == WS_ROOM_CLOSED) return;
  std::string frame;
  frame += char(0x81);  // a whole text message
  size_t n = bytes.size();
  // The high bit marks a masked frame. Lengths from 126 take two more bytes, high one first: 300
  // becomes 0x01 0x2c. The payload must stay below 65536 bytes.
  if (n < 126) {
    frame += char(0x80 | n);
  } else {
    frame += char(0x80 | 126);
    frame += char(n >> 8);
    frame += char(n & 0xff);
  }
  const unsigned char mask[4] = {0x37, 0xfa, 0x21, 0x3d};
  frame.append((const char*)mask, 4);
  for (size_t k = 0; k < n; ++k) frame += char(bytes[k] ^ mask[k % 4]);
  s.out += frame;
  s.sent_s = ws_room_now_s();
  s.answer_s = 0;
  if (s.state == WS_ROOM_OPEN) ws_room_write(room, i);  // at once, not at the next wait
}

// Takes complete frames out of rx: binary and text payload into text, the
// close frame's code; pings and the rest are passed over.
static void ws_room_frames(WsRoomSession& s) {
  size_t at = 0;
  for (;;) {
    if (s.rx.size() - at < 2) break;
    const unsigned char* p = (const unsigned char*)s.rx.data() + at;
    int opcode = p[0] & 0x0f;
    size_t len = p[1] & 0x7f, head = 2;
    if (len == 126) {
      if (s.rx.size() - at < 4) break;
      len = size_t(p[2]) << 8 | p[3];
      head = 4;
    } else if (len == 127) {
      if (s.rx.size() - at < 10) break;
      len = 0;
      for (int k = 0; k < 8; ++k) len = len << 8 | p[2 + k];
      head = 10;
    }
    if (p[1] & 0x80) head += 4;  // a server never masks; tolerated
    // An incomplete frame stays in rx from its first byte and is parsed afresh when more arrives.
    if (s.rx.size() - at < head + len) break;
    const char* payload = s.rx.data() + at + head;
    if (opcode == 8) {
      // The code is big-endian: 0x03 0xe8 gives 1000. 1005 is the protocol's value for a close
      // frame without a code.
      s.close_code = len >= 2 ? ((unsigned char)payload[0] << 8 | (unsigned char)payload[1]) : 1005;
    } else if (opcode <= 2) {
      // Only the first non-empty payload after a send sets the time; continuation frames (opcode
      // 0) count as payload too.
      if (s.sent_s > 0 && s.answer_s == 0 && len > 0) s.answer_s = ws_room_now_s();
      s.text.append(payload, len);
    }
    at += head + len;
  }
  s.rx.erase(0, at);
}

static void ws_room_read(WsRoom* room, size_t i) {
  WsRoomSession& s = room->sessions[i];
  char buf[WS_ROOM_READ];
  for (;;) {
    ssize_t n = read(s.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      ws_room_drop(room, i);
      return;
    }
    s.rx.append(buf, size_t(n));
    if (s.state == WS_ROOM_HANDSHAKE) {
      size_t end = s.rx.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      s.status = s.rx.substr(0, s.rx.find("\r\n"));
      // Frames may arrive in the same read as the headers; they stay in rx and are parsed below.
      s.rx.erase(0, end + 4);
      if (s.status.compare(0, 12, "HTTP/1.1 101") != 0) {
        ws_room_drop(room, i);
        return;
      }
      s.state = WS_ROOM_OPEN;
      // Messages queued during the handshake had no EPOLLOUT watch, so it is switched on now.
      if (!s.out.empty()) ws_room_watch(room, i, EPOLL_CTL_MOD);
    }
    if (s.state == WS_ROOM_OPEN) ws_room_frames(s);
    // A short read most likely emptied the socket; if not, the next poll reports it again.
    if (size_t(n) < sizeof buf) return;
  }
}

static void ws_room_write(WsRoom* room, size_t i) {
  WsRoomSession& s = room->sessions[i];
  // The first writable event means the connection attempt has ended, and SO_ERROR tells whether it
  // succeeded.
  if (s.state == WS_ROOM_CONNECTING) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
      ws_room_drop(room, i);
      return;
    }
    s.state = WS_ROOM_HANDSHAKE;
  }
  // Messages wait for the handshake's answer; the handshake itself goes at once.
  size_t handshake = s.state == WS_ROOM_HANDSHAKE ? s.out.find("\r\n\r\n") : std::string::npos;
  size_t upto = handshake != std::string::npos ? handshake + 4 : s.out.size();
  // The request has gone but its answer has not come, so queued frames are held back.
  if (s.state == WS_ROOM_HANDSHAKE && handshake == std::string::npos) upto = 0;
  while (upto > 0) {
    // With MSG_NOSIGNAL a connection closed by the server gives an error here instead of a SIGPIPE
    // that would end the process.
    ssize_t n = send(s.fd, s.out.data(), upto, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0) {
      ws_room_drop(room, i);
      return;
    }
    s.out.erase(0, size_t(n));
    upto -= size_t(n);
  }
  ws_room_watch(room, i, EPOLL_CTL_MOD);
}

void ws_room_poll(WsRoom* room, int timeout_ms) {
  epoll_event ev[WS_ROOM_EVENTS];
  int n = epoll_wait(room->epfd, ev, WS_ROOM_EVENTS, timeout_ms);
  for (int k = 0; k < n; ++k) {
    size_t i = size_t(ev[k].data.u64);
    if (room->sessions[i].fd < 0) continue;
    if (ev[k].events & (EPOLLOUT | EPOLLERR)) ws_room_write(room, i);
    // The write may have dropped the session, so fd is checked again. A hang-up is read too, which
    // collects the last bytes before the end drops the session.
    if (room->sessions[i].fd >= 0 && (ev[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) ws_room_read(room, i);
  }
}

bool ws_room_wait(WsRoom* room, int timeout_ms, const std::function<bool()>& done) {
  double end = ws_room_now_s() + timeout_ms / 1000.0;
  while (!done()) {
    double left = end - ws_room_now_s();
    if (left <= 0) return false;
    // Waits are cut to 50 ms so that done() is asked regularly. The added millisecond keeps a
    // remainder such as 0.4 ms from becoming a zero timeout that spins.
    ws_room_poll(room, left < 0.05 ? int(left * 1000) + 1 : 50);
  }
  return true;
}

// One closed or unconnected session makes this false, while an empty room gives true. Text
// accumulates, so clear it before waiting for a repeat of the same words.
bool ws_room_all_have(const WsRoom* room, const std::string& text) {
  for (const WsRoomSession& s : room->sessions)
    if (s.state != WS_ROOM_OPEN || s.text.find(text) == std::string::npos) return false;
  return true;
}
