// A tutor-web of its own for the real-socket tests: a copy of the built
// server in a folder laid out as an install (bin/, share/.../web/) with a
// small stand-in for tutor beside it, which echoes every key back, so the
// tests see the server's limits and not tutor's screens. WebSocket clients
// on plain sockets, which can also do what a browser never does (no mask,
// another source address, any header).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/child_run.h"

struct WebTestServer {
  TempDir root;  // bin/, share/, course/
  std::string course;
  pid_t pid = -1;
  int err_fd = -1;
  std::string log;  // its standard error so far
  int port = 0;

  WebTestServer();
  ~WebTestServer();
  // Starts the server with these options (the course folder and --listen
  // 127.0.0.1:0 --allow-root are added); `nofile` > 0 sets the descriptor
  // limit (soft, hard) of the server's process first. False when it did not
  // say it listens within 5 s (the log says why).
  bool start(const std::vector<std::string>& options, long nofile_soft = 0, long nofile_hard = 0);
  // Reads what the server wrote to standard error for up to `ms`.
  void read_log(int ms);
  // Reads the log until it holds `text` or `ms` have passed.
  bool log_has(const std::string& text, int ms);
  int stop();  // SIGTERM, then the exit status
};

struct WsTestClient {
  int fd = -1;
  std::string in;      // the payload of the binary messages so far
  int close_code = 0;  // the server's close frame (0: none yet)
  bool eof = false;    // the server closed the connection
  std::string raw;     // bytes of a frame not complete yet

  ~WsTestClient();
  // Connects from `from` (another loopback address for a second peer) and
  // sends the handshake with the extra header lines ("Name: value\r\n").
  // Returns the server's status line ("" when it sent none).
  std::string open(int port, const std::string& from = "127.0.0.1", const std::string& extra = "",
                   const std::string& origin = "");
  // One frame from the client, masked as RFC 6455 wants unless told not.
  bool send(const std::string& payload, bool masked = true, int opcode = 2);
  // Reads frames for up to `ms`, or until `text` is in `in`, or the close.
  void read_for(int ms, const std::string& text = "");
};

// CPU time (user + system) of a process in milliseconds, from /proc.
double web_test_cpu_ms(pid_t pid);
// A raw TCP connection from `from` that sends nothing; -1 on failure.
int web_test_idle_connection(int port, const std::string& from = "127.0.0.1");
