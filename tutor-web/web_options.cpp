#include "tutor-web/web_options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

static bool web_parse_int(const std::string& text, int lo, int hi, int* out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

// Minutes as a plain decimal number above zero ("60", "0.5").
static bool web_parse_minutes(const std::string& text, double* out) {
  if (text.empty() || text.size() > 12) return false;
  int dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  if (dots > 1 || text == ".") return false;
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  if (errno != 0 || !std::isfinite(v) || v <= 0 || v > 7 * 24 * 60) return false;
  *out = v;
  return true;
}

bool web_canonical_address(const std::string& text, std::string* out) {
  unsigned char buf[sizeof(struct in6_addr)];
  char shown[INET6_ADDRSTRLEN];
  if (inet_pton(AF_INET, text.c_str(), buf) == 1) {
    inet_ntop(AF_INET, buf, shown, sizeof shown);
  } else if (inet_pton(AF_INET6, text.c_str(), buf) == 1) {
    struct in6_addr a;
    memcpy(&a, buf, sizeof a);
    if (IN6_IS_ADDR_V4MAPPED(&a)) inet_ntop(AF_INET, buf + 12, shown, sizeof shown);
    else inet_ntop(AF_INET6, buf, shown, sizeof shown);
  } else {
    return false;
  }
  *out = shown;
  return true;
}

bool web_parse_listen(const std::string& text, std::string* addr, int* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = text.substr(0, colon);
  if (!web_parse_int(text.substr(colon + 1), 0, 65535, port)) return false;
  unsigned char buf[sizeof(struct in6_addr)];
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (inet_pton(AF_INET6, host.c_str(), buf) != 1) return false;
  } else if (inet_pton(AF_INET, host.c_str(), buf) != 1) {
    return false;
  }
  *addr = host;
  return true;
}

// The value of an option given as "--name value" or "--name=value".
static bool web_option_value(int argc, char** argv, int* i, const char* name, std::string* value,
                             bool* matched, std::string* error) {
  const char* arg = argv[*i];
  size_t n = std::strlen(name);
  *matched = false;
  if (std::strncmp(arg, name, n) != 0) return true;
  if (arg[n] == '=') {
    *matched = true;
    *value = arg + n + 1;
    return true;
  }
  if (arg[n] != '\0') return true;
  *matched = true;
  if (*i + 1 >= argc) {
    *error = std::string("option ") + name + " needs a value";
    return false;
  }
  *value = argv[++*i];
  return true;
}

bool web_parse_args(int argc, char** argv, WebOptions* out, std::string* error) {
  bool only_operands = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (only_operands || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!out->course_dir.empty()) {
        *error = "only one course folder can be given";
        return false;
      }
      out->course_dir = arg;
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out->show_help = true;
      continue;
    }
    if (arg == "--version") {
      out->show_version = true;
      continue;
    }
    if (arg == "--allow-root") {
      out->allow_root = true;
      continue;
    }
    std::string value;
    bool matched = false;
    if (!web_option_value(argc, argv, &i, "--listen", &value, &matched, error)) return false;
    if (matched) {
      if (!web_parse_listen(value, &out->listen_addr, &out->port)) {
        *error = "--listen wants ADDR:PORT with a numeric address, e.g. 127.0.0.1:8080 or [::1]:8080, not \"" +
                 value + "\"";
        return false;
      }
      continue;
    }
    if (!web_option_value(argc, argv, &i, "--max-sessions", &value, &matched, error)) return false;
    if (matched) {
      if (!web_parse_int(value, 1, WEB_MAX_SESSIONS_LIMIT, &out->max_sessions)) {
        *error = "--max-sessions wants a whole number from 1 to " + std::to_string(WEB_MAX_SESSIONS_LIMIT) +
                 ", not \"" + value + "\"";
        return false;
      }
      out->max_sessions_given = true;
      continue;
    }
    if (!web_option_value(argc, argv, &i, "--max-per-peer", &value, &matched, error)) return false;
    if (matched) {
      if (!web_parse_int(value, 1, WEB_MAX_SESSIONS_LIMIT, &out->max_per_peer)) {
        *error = "--max-per-peer wants a whole number from 1 to " + std::to_string(WEB_MAX_SESSIONS_LIMIT) +
                 ", not \"" + value + "\"";
        return false;
      }
      continue;
    }
    if (!web_option_value(argc, argv, &i, "--signin-minutes", &value, &matched, error)) return false;
    if (matched) {
      if (!web_parse_minutes(value, &out->signin_minutes)) {
        *error = "--signin-minutes wants a number of minutes above 0 (at most a week), not \"" + value + "\"";
        return false;
      }
      continue;
    }
    if (!web_option_value(argc, argv, &i, "--trusted-proxy", &value, &matched, error)) return false;
    if (matched) {
      std::string addr;
      if (!web_canonical_address(value, &addr)) {
        *error = "--trusted-proxy wants a numeric address such as 127.0.0.1, not \"" + value + "\"";
        return false;
      }
      out->trusted_proxies.push_back(addr);
      continue;
    }
    if (!web_option_value(argc, argv, &i, "--idle-minutes", &value, &matched, error)) return false;
    if (matched) {
      if (!web_parse_minutes(value, &out->idle_minutes)) {
        *error = "--idle-minutes wants a number of minutes above 0 (at most a week), not \"" + value + "\"";
        return false;
      }
      continue;
    }
    if (!web_option_value(argc, argv, &i, "--allow-origin", &value, &matched, error)) return false;
    if (matched) {
      while (!value.empty() && value.back() == '/') value.pop_back();
      if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
        *error = "--allow-origin wants an origin such as https://tutor.example.org, not \"" + value + "\"";
        return false;
      }
      out->allow_origins.push_back(value);
      continue;
    }
    *error = "unknown option \"" + arg + "\"";
    return false;
  }
  if (out->show_help || out->show_version) return true;
  if (out->course_dir.empty()) {
    *error = "the course folder is missing";
    return false;
  }
  return true;
}

const char* web_usage_text() {
  return "Usage: tutor-web [OPTION]... DIR\n"
         "Serve the teaching system tutor to web browsers: every browser tab gets its\n"
         "own tutor on a pseudo-terminal, started in the course folder DIR.\n"
         "\n"
         "  --listen ADDR:PORT    address to listen on (default 127.0.0.1:8080;\n"
         "                        0.0.0.0:8080 for every IPv4 address, [::1]:8080 for IPv6)\n"
         "  --max-sessions N      at most N tutors at once (default 40)\n"
         "  --max-per-peer N      at most N of them from one address (default 4)\n"
         "  --idle-minutes M      hang a session up after M minutes without a key\n"
         "                        (default 60)\n"
         "  --signin-minutes M    the same before the student has signed in\n"
         "                        (fewer than three Enter keys so far; default 3)\n"
         "  --trusted-proxy ADDR  a reverse proxy at this address names the student's\n"
         "                        address in X-Forwarded-For (repeatable)\n"
         "  --allow-origin URL    also accept pages from this origin, e.g. the\n"
         "                        https:// address of a reverse proxy (repeatable)\n"
         "  --allow-root          run even as root (every tutor then runs as root)\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Plain HTTP: use it on a trusted room network, or behind a reverse proxy that\n"
         "adds TLS and a login. One line per session start and end goes to standard\n"
         "error. Exit status: 0 after SIGINT or SIGTERM, 1 on a failure, 2 on a usage\n"
         "error.\n";
}
