/*
 * Turns the command line into a WebOptions record and holds the help text and option table that
 * the parsing relies on. The shared command-line parser splits argv by that table; web_parse_args
 * then takes the options one after another and hands each value to a small strict parser for its
 * kind. Those parsers report only true or false, and web_bad_value makes the message for the user.
 * An option not given leaves the default from WebOptions in place. The address helper also serves
 * the accept loop, so peers and configured proxies are spelled alike.
 */
#include "tutor-web/web_options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/command_line.h"
#include "platform/base/messages.h"

// Digits only, so a sign, a space or a trailing letter is refused. Nine digits at most, 999999999,
// fit an int, so neither strtol nor the cast can overflow. Leading zeros pass and stay decimal:
// "0080" gives 80. *out is untouched on failure, which keeps the caller's default.
static bool web_parse_int(const std::string& text, int lo, int hi, int* out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

// A plain decimal number above zero and at most `most` ("60", "0.5").
static bool web_parse_number(const std::string& text, double most, double* out) {
  if (text.empty() || text.size() > 12) return false;
  int dots = 0;
  // Letting through only digits and dots keeps out what strtod would accept besides: "inf", "nan",
  // "1e5", "0x10", signs and leading spaces.
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  // A lone "." passes the loop but has no digit; "1.2.3" has two dots, and strtod would stop
  // quietly after "1.2". ".5" and "5." are both fine.
  if (dots > 1 || text == ".") return false;
  // strtod sets errno on a range error but never clears it, so an older error would otherwise be
  // taken for its own.
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  if (errno != 0 || !std::isfinite(v) || v <= 0 || v > most) return false;
  *out = v;
  return true;
}

// The limit is one week, 10080 minutes; fractions such as "0.5" (30 seconds) are allowed.
static bool web_parse_minutes(const std::string& text, double* out) { return web_parse_number(text, 7 * 24 * 60, out); }

// Parses to bytes and prints them again, so that different spellings of one address compare equal
// as strings: "0:0:0:0:0:0:0:1" becomes "::1". Names are refused, as nothing is looked up. *out is
// written only on success.
bool web_canonical_address(const std::string& text, std::string* out) {
  unsigned char buf[sizeof(struct in6_addr)];
  char shown[INET6_ADDRSTRLEN];
  if (inet_pton(AF_INET, text.c_str(), buf) == 1) {
    inet_ntop(AF_INET, buf, shown, sizeof shown);
  } else if (inet_pton(AF_INET6, text.c_str(), buf) == 1) {
    struct in6_addr a;
    memcpy(&a, buf, sizeof a);
    // A mapped address holds its IPv4 part in the last 4 of its 16 bytes, hence the offset 12.
    if (IN6_IS_ADDR_V4MAPPED(&a)) inet_ntop(AF_INET, buf + 12, shown, sizeof shown);
    else inet_ntop(AF_INET6, buf, shown, sizeof shown);
  } else {
    return false;
  }
  *out = shown;
  return true;
}

// The address is stored without brackets but otherwise as typed; the server later tells IPv6 from
// IPv4 by a colon in it. *port is stored before the address is checked, so it means nothing when
// the result is false.
bool web_parse_listen(const std::string& text, std::string* addr, int* port) {
  // The last colon splits, as an IPv6 address has colons of its own: "[::1]:8080" gives "[::1]"
  // and "8080". Without brackets, "::1:8080" leaves the host "::1", which fails as IPv4 and is
  // refused.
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

// The defaults in this text are typed by hand, not taken from the constants in web_options.h: a
// changed default must be changed here too.
const CliProgram WEB_PROGRAM = {
    "tutor-web",
    N_("Usage: tutor-web [OPTION]... DIR\n"
       "Serve the teaching system tutor to web browsers: every browser tab gets its\n"
       "own tutor on a pseudo-terminal, started in the course folder DIR.\n"),
    N_("  --listen ADDR:PORT    address to listen on (default 127.0.0.1:8080;\n"
       "                        0.0.0.0:8080 for every IPv4 address, [::1]:8080 for\n"
       "                        IPv6)\n"
       "  --max-sessions N      at most N tutors at once (default 40)\n"
       "  --max-per-peer N      at most N of them from one address (default: no cap;\n"
       "                        when every seat is taken, each address has its\n"
       "                        fair share)\n"
       "  --seat-idle-minutes M\n"
       "                        a signed-in session idle for M minutes may give its\n"
       "                        seat to a newcomer of an address holding fewer\n"
       "                        (default 5; one that typed in the last 2 never does)\n"
       "  --start-burst N       sessions one address may start at once (default:\n"
       "                        --max-sessions, at least 10)\n"
       "  --start-refill S      seconds in which a used-up burst is full again\n"
       "                        (default 10)\n"
       "  --idle-minutes M      hang a session up after M minutes without a key\n"
       "                        (default 60)\n"
       "  --signin-minutes M    hang a session up that has not signed in M minutes\n"
       "                        after its start (default 3)\n"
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
       "error.\n"),
};

// The names must match the strings web_parse_args asks for. Options marked CLI_REPEATS are read
// there as lists through cli_values, the others as a single value.
static const CliOption WEB_OPTIONS[] = {
    {"listen", 0, "ADDR:PORT", 0},
    {"max-sessions", 0, "N", 0},
    {"max-per-peer", 0, "N", 0},
    {"seat-idle-minutes", 0, "M", 0},
    {"start-burst", 0, "N", 0},
    {"start-refill", 0, "S", 0},
    {"idle-minutes", 0, "M", 0},
    {"signin-minutes", 0, "M", 0},
    {"trusted-proxy", 0, "ADDR", CLI_REPEATS},
    {"allow-origin", 0, "URL", CLI_REPEATS},
    {"allow-root", 0, nullptr, 0},
};
const CliSyntax WEB_SYNTAX = {.options = WEB_OPTIONS,
                              .option_count = int(sizeof WEB_OPTIONS / sizeof WEB_OPTIONS[0]),
                              .operands = "DIR",
                              .min_operands = 1,
                              .max_operands = 1};

// "--name wants ..., not "value"".
static bool web_bad_value(std::string* error, const char* option, const std::string& wants, const std::string& value) {
  *error = message_format(_("--%s wants %s, not \"%s\""), option, wants.c_str(), value.c_str());
  return false;
}

// Checks run in the order written here, not that of argv, and stop at the first bad value, so
// after false *out may be partly filled. The two lists are appended to: pass a fresh WebOptions.
bool web_parse_args(int argc, char** argv, WebOptions* out, std::string* error) {
  CliParse r = cli_parse(WEB_SYNTAX, argc, argv);
  out->show_help = r.action == CLI_SHOW_HELP;
  out->show_version = r.action == CLI_SHOW_VERSION;
  if (r.action == CLI_USAGE_ERROR) {
    *error = r.error;
    return false;
  }
  // Help or version counts as success, but course_dir stays empty and no limit is read: callers
  // must look at show_help and show_version first.
  if (r.action != CLI_RUN) return true;
  const std::string sessions_range = message_format(_("a whole number from 1 to %d"), WEB_MAX_SESSIONS_LIMIT);
  const std::string minutes = _("a number of minutes above 0 (at most a week)");
  if (cli_given(r, "listen") && !web_parse_listen(cli_value(r, "listen"), &out->listen_addr, &out->port))
    return web_bad_value(error, "listen", _("ADDR:PORT with a numeric address, e.g. 127.0.0.1:8080 or [::1]:8080"),
                         cli_value(r, "listen"));
  // Kept apart from the number because the descriptor plan refuses to start when a requested count
  // does not fit, but merely lowers the default with a warning.
  out->max_sessions_given = cli_given(r, "max-sessions") > 0;
  if (out->max_sessions_given &&
      !web_parse_int(cli_value(r, "max-sessions"), 1, WEB_MAX_SESSIONS_LIMIT, &out->max_sessions))
    return web_bad_value(error, "max-sessions", sessions_range, cli_value(r, "max-sessions"));
  // Zero is the unset value of max_per_peer and start_burst, so the range from 1 means it cannot
  // be typed.
  if (cli_given(r, "max-per-peer") &&
      !web_parse_int(cli_value(r, "max-per-peer"), 1, WEB_MAX_SESSIONS_LIMIT, &out->max_per_peer))
    return web_bad_value(error, "max-per-peer", sessions_range, cli_value(r, "max-per-peer"));
  if (cli_given(r, "start-burst") &&
      !web_parse_int(cli_value(r, "start-burst"), 1, WEB_MAX_SESSIONS_LIMIT, &out->start_burst))
    return web_bad_value(error, "start-burst", sessions_range, cli_value(r, "start-burst"));
  if (cli_given(r, "start-refill") && !web_parse_number(cli_value(r, "start-refill"), 3600, &out->start_refill_s))
    return web_bad_value(error, "start-refill", _("a number of seconds above 0 (at most 3600)"), cli_value(r, "start-refill"));
  if (cli_given(r, "seat-idle-minutes") &&
      !web_parse_minutes(cli_value(r, "seat-idle-minutes"), &out->seat_idle_minutes))
    return web_bad_value(error, "seat-idle-minutes", minutes, cli_value(r, "seat-idle-minutes"));
  if (cli_given(r, "idle-minutes") && !web_parse_minutes(cli_value(r, "idle-minutes"), &out->idle_minutes))
    return web_bad_value(error, "idle-minutes", minutes, cli_value(r, "idle-minutes"));
  if (cli_given(r, "signin-minutes") && !web_parse_minutes(cli_value(r, "signin-minutes"), &out->signin_minutes))
    return web_bad_value(error, "signin-minutes", minutes, cli_value(r, "signin-minutes"));
  for (const std::string& value : cli_values(r, "trusted-proxy")) {
    std::string addr;
    if (!web_canonical_address(value, &addr))
      return web_bad_value(error, "trusted-proxy", _("a numeric address such as 127.0.0.1"), value);
    out->trusted_proxies.push_back(addr);
  }
  for (std::string value : cli_values(r, "allow-origin")) {
    while (!value.empty() && value.back() == '/') value.pop_back();
    if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
      return web_bad_value(error, "allow-origin", _("an origin such as https://tutor.example.org"), value);
    out->allow_origins.push_back(value);
  }
  out->allow_root = cli_given(r, "allow-root") > 0;
  // The syntax demands exactly one operand, so index 0 exists once the action is CLI_RUN.
  out->course_dir = r.operands[0];
  if (out->course_dir.empty()) {
    *error = message_format(_("missing operand %s"), "DIR");  // an empty word is no folder
    return false;
  }
  return true;
}
