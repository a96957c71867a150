// Which pages may open a session: a browser names the page's origin in the
// WebSocket handshake, and only the server's own address (as the browser
// reached it) and the origins the teacher allowed get a tutor. This keeps a
// page from another site from opening sessions in a student's browser.
#pragma once
#include <sys/socket.h>

#include <string>
#include <vector>

// The origins of the server itself for a connection that arrived on the
// local address `local` (getsockname of the accepted socket) and port:
// "http://IP:PORT" ("http://[IPv6]:PORT"), plus "http://localhost:PORT" on
// a loopback address; without ":PORT" as well when the port is 80.
std::vector<std::string> web_own_origins(const struct sockaddr* local, int port);
// True when `origin` (the handshake's Origin header) is one of the server's
// own origins or one of `allowed`. Scheme and host compare without regard
// to case, as browsers send them in lower case anyway. An empty or "null"
// origin is refused.
bool web_origin_allowed(const std::string& origin, const std::vector<std::string>& own,
                        const std::vector<std::string>& allowed);
