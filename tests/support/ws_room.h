// A room of WebSocket clients on one epoll: hundreds or thousands of
// sessions of tutor-web at once, each connecting from a source address of
// its own (127.x.y.z), as the students of a room do. The load benchmark and
// the tests through a reverse proxy drive it; a client costs the same
// however many there are, so the room measures the server, not itself.
//
//   WsRoom room;
//   ws_room_init(&room, port, 300);
//   for (size_t i = 0; i < 300; ++i) ws_room_connect(&room, i, ws_room_address(i));
//   ws_room_wait(&room, 30000, [&] { return ws_room_all_have(&room, "КЛАВИШУ"); });
//   ws_room_send(&room, 0, "x");
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum WsRoomState { WS_ROOM_IDLE, WS_ROOM_CONNECTING, WS_ROOM_HANDSHAKE, WS_ROOM_OPEN, WS_ROOM_CLOSED };

struct WsRoomSession {
  int fd = -1;
  WsRoomState state = WS_ROOM_IDLE;
  std::string status;    // the handshake's status line ("HTTP/1.1 101 ...")
  std::string text;      // the messages' payload since it was last cleared
  int close_code = 0;    // the server's close frame (0: none)
  double sent_s = 0;     // when ws_room_send last sent (monotonic seconds)
  double answer_s = 0;   // when the first payload after that came (0: none yet)
  std::string rx;        // received bytes not yet taken apart
  std::string out;       // bytes still to send
};

struct WsRoom {
  int epfd = -1;
  int port = 0;
  std::string host;    // Host and Origin: "127.0.0.1:PORT"
  std::vector<WsRoomSession> sessions;
};

// The source address of the i-th session: 127.1.0.1, 127.1.0.2, ...
// 250 to a third byte.
std::string ws_room_address(size_t i);

// A room of `count` sessions for the server on 127.0.0.1:port; false when
// no epoll could be made.
bool ws_room_init(WsRoom* room, int port, size_t count);
void ws_room_free(WsRoom* room);
// Starts session i's connection from `from` (its own address); the
// handshake follows by itself. False when the socket could not be made.
bool ws_room_connect(WsRoom* room, size_t i, const std::string& from);
// Closes session i's socket at once, as a closed tab without a close frame.
void ws_room_drop(WsRoom* room, size_t i);
// One message from session i: a masked text frame, as the page sends keys.
void ws_room_send(WsRoom* room, size_t i, const std::string& bytes);
// Waits at most timeout_ms for events and handles them.
void ws_room_poll(WsRoom* room, int timeout_ms);
// Polls until done() holds (true) or timeout_ms have passed (false).
bool ws_room_wait(WsRoom* room, int timeout_ms, const std::function<bool()>& done);
// Every session is open and has `text` in its payload.
bool ws_room_all_have(const WsRoom* room, const std::string& text);
