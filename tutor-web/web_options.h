// The command line of tutor-web: what it listens on, the course folder and
// the limits of the sessions.
#pragma once
#include <string>
#include <vector>

#include "platform/base/command_line.h"

enum {
  WEB_DEFAULT_PORT = 8080,
  WEB_DEFAULT_MAX_SESSIONS = 40,
  WEB_DEFAULT_IDLE_MINUTES = 60,
  WEB_DEFAULT_SIGNIN_MINUTES = 3,  // a session must have signed in so long after its start
  WEB_DEFAULT_SEAT_IDLE_MINUTES = 5,  // a signed-in session idle longer may give its seat up
  WEB_DEFAULT_START_REFILL_SECONDS = 10,  // a used-up start burst is full again after this
  WEB_MAX_SESSIONS_LIMIT = 10000,  // one pseudo-terminal and one tutor each
};

struct WebOptions {
  std::string listen_addr = "127.0.0.1";  // numeric IPv4 or IPv6 address
  int port = WEB_DEFAULT_PORT;            // 0: any free port (tests)
  int max_sessions = WEB_DEFAULT_MAX_SESSIONS;
  bool max_sessions_given = false;  // on the command line, not the default
  int max_per_peer = 0;  // sessions from one address; 0: no cap but the fair share
  int start_burst = 0;   // session starts from one address at once; 0: the seats
  double start_refill_s = WEB_DEFAULT_START_REFILL_SECONDS;
  double seat_idle_minutes = WEB_DEFAULT_SEAT_IDLE_MINUTES;
  double idle_minutes = WEB_DEFAULT_IDLE_MINUTES;
  double signin_minutes = WEB_DEFAULT_SIGNIN_MINUTES;
  std::vector<std::string> trusted_proxies;  // numeric addresses, as getpeername gives them
  std::vector<std::string> allow_origins;  // besides the server's own address
  bool allow_root = false;
  bool show_help = false;
  bool show_version = false;
  std::string course_dir;
};

// tutor-web's name, usage and help, and the options it takes.
extern const CliProgram WEB_PROGRAM;
extern const CliSyntax WEB_SYNTAX;

// Reads argv into *out (show_help or show_version set when one of them came
// first). False on a usage error, with the message (without the program's
// name) in *error.
bool web_parse_args(int argc, char** argv, WebOptions* out, std::string* error);
// A numeric IPv4 or IPv6 address in its canonical text ("::ffff:1.2.3.4"
// becomes "1.2.3.4"), or false.
bool web_canonical_address(const std::string& text, std::string* out);
// "ADDR:PORT" with ADDR a numeric IPv4 address or an IPv6 address in
// brackets, PORT 0-65535.
bool web_parse_listen(const std::string& text, std::string* addr, int* port);
