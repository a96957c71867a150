/*
 * Decides whether a page's origin may use the server. web_own_origins lists the origins that stand
 * for the local address, and web_origin_allowed accepts an exact match, apart from case, with
 * these or the configured ones. Own origins are http only, so an https proxy has to be in the
 * configured list.
 */
#include "tutor-web/web_origin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <cstring>

std::vector<std::string> web_own_origins(const struct sockaddr* local, int port) {
  std::vector<std::string> hosts;
  char text[INET6_ADDRSTRLEN] = "";
  bool loopback = false;
  if (local->sa_family == AF_INET) {
    const struct sockaddr_in* in = (const struct sockaddr_in*)local;
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    hosts.push_back(text);
  } else if (local->sa_family == AF_INET6) {
    const struct sockaddr_in6* in6 = (const struct sockaddr_in6*)local;
    // An IPv6 socket shows IPv4 connections in this form, while the browser's origin has the plain
    // IPv4 text.
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
      struct in_addr v4;
      memcpy(&v4, in6->sin6_addr.s6_addr + 12, sizeof v4);
      inet_ntop(AF_INET, &v4, text, sizeof text);
      loopback = (ntohl(v4.s_addr) >> 24) == 127;
      hosts.push_back(text);
    } else {
      inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
      hosts.push_back(std::string("[") + text + "]");
    }
  }
  if (loopback) hosts.push_back("localhost");
  std::vector<std::string> origins;
  for (const std::string& h : hosts) {
    origins.push_back("http://" + h + ":" + std::to_string(port));
    // Browsers leave out the default port, so port 80 needs both spellings.
    if (port == 80) origins.push_back("http://" + h);
  }
  return origins;
}

static bool web_same_origin(const std::string& a, const std::string& b) {
  // Equal sizes first, or a mere prefix would match.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool web_origin_allowed(const std::string& origin, const std::vector<std::string>& own,
                        const std::vector<std::string>& allowed) {
  // Browsers send "null" for pages without a real origin; it is refused even if listed.
  if (origin.empty() || origin == "null") return false;
  for (const std::string& o : own)
    if (web_same_origin(origin, o)) return true;
  for (const std::string& o : allowed)
    if (web_same_origin(origin, o)) return true;
  return false;
}
