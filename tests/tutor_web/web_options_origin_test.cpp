// tutor-web's command line and its Origin check.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

#include "tutor-web/web_options.h"
#include "tutor-web/web_origin.h"

namespace {

// Runs web_parse_args on an argument list as main would get it. The list is taken by value, so the
// added program name and the writable pointers touch only this copy. The count leaves out the
// closing null: {"d"} becomes argc 2 with argv "tutor-web", "d", null.
bool parse(std::vector<std::string> args, WebOptions* out, std::string* error) {
  // The name goes in before the pointers are gathered, because an insert can move the strings and
  // leave earlier pointers dangling.
  args.insert(args.begin(), "tutor-web");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return web_parse_args(int(args.size()), argv.data(), out, error);
}

TEST(WebOptions, DefaultsAndEveryOption) {
  WebOptions o;
  std::string error;
  ASSERT_TRUE(parse({"/srv/course"}, &o, &error)) << error;
  EXPECT_EQ(o.listen_addr, "127.0.0.1");
  EXPECT_EQ(o.port, 8080);
  EXPECT_EQ(o.max_sessions, 40);
  EXPECT_EQ(o.idle_minutes, 60);
  EXPECT_FALSE(o.allow_root);
  EXPECT_EQ(o.course_dir, "/srv/course");

  WebOptions p;
  // Mixes the "--name value" and "--name=value" spellings. The "--" ends the options, so "-dir" is
  // taken as the folder although it starts with a dash.
  ASSERT_TRUE(parse({"--listen", "0.0.0.0:80", "--max-sessions=3", "--idle-minutes", "0.5", "--allow-origin",
                     "https://tutor.example.org/", "--allow-origin=http://lab:8080", "--allow-root", "--", "-dir"},
                    &p, &error))
      << error;
  EXPECT_EQ(p.listen_addr, "0.0.0.0");
  EXPECT_EQ(p.port, 80);
  EXPECT_EQ(p.max_sessions, 3);
  EXPECT_DOUBLE_EQ(p.idle_minutes, 0.5);
  // Repeated options add up in command-line order, whichever spelling each uses. The first origin
  // loses its closing slash, since the Origin header a browser sends has no path.
  EXPECT_EQ(p.allow_origins, (std::vector<std::string>{"https://tutor.example.org", "http://lab:8080"}));
  EXPECT_TRUE(p.allow_root);
  EXPECT_EQ(p.course_dir, "-dir");
  EXPECT_TRUE(p.max_sessions_given);
  // The flag tells a default from a given value: o holds 40 sessions without having been asked for
  // them.
  EXPECT_FALSE(o.max_sessions_given);
  EXPECT_EQ(o.max_per_peer, 0);  // no cap but the fair share
  EXPECT_DOUBLE_EQ(o.signin_minutes, 3);
  EXPECT_EQ(o.start_burst, 0);  // the seats
  EXPECT_DOUBLE_EQ(o.start_refill_s, 10);
  EXPECT_DOUBLE_EQ(o.seat_idle_minutes, 5);
  EXPECT_TRUE(o.trusted_proxies.empty());

  WebOptions q;
  // The second proxy is an IPv4 address in its IPv6-mapped form and is expected back as plain
  // 10.0.0.5.
  ASSERT_TRUE(parse({"--max-per-peer", "2", "--signin-minutes=0.5", "--trusted-proxy", "127.0.0.1",
                     "--trusted-proxy=::ffff:10.0.0.5", "--start-burst", "30", "--start-refill", "2.5",
                     "--seat-idle-minutes", "0.25", "d"},
                    &q, &error))
      << error;
  EXPECT_EQ(q.max_per_peer, 2);
  EXPECT_EQ(q.start_burst, 30);
  EXPECT_DOUBLE_EQ(q.start_refill_s, 2.5);
  EXPECT_DOUBLE_EQ(q.seat_idle_minutes, 0.25);
  EXPECT_DOUBLE_EQ(q.signin_minutes, 0.5);
  EXPECT_EQ(q.trusted_proxies, (std::vector<std::string>{"127.0.0.1", "10.0.0.5"}));
}

TEST(WebOptions, UsageErrorsNameTheProblem) {
  // Several rows sit just outside a limit: port 65536, 0 and 10001 sessions, a refill of 0 and of
  // 3601 seconds. "::1:8080" fails because without brackets the port's colon looks like one of the
  // address's. "1e3" gets the same message as 0 and 20000.
  const struct {
    std::vector<std::string> args;
    const char* message_part;
  } cases[] = {
      {{}, "missing operand DIR"},
      {{""}, "missing operand DIR"},
      {{"a", "b"}, "unexpected argument 'b'"},
      {{"--listen"}, "option '--listen' requires an argument"},
      {{"--listen=", "d"}, "option '--listen' requires a non-empty argument"},
      {{"--listen=127.0.0.1:1", "--listen", "127.0.0.1:2", "d"}, "option '--listen' given more than once"},
      {{"--allow-root=yes", "d"}, "option '--allow-root' doesn't allow an argument"},
      {{"--listen", "localhost:8080", "d"}, "numeric address"},
      {{"--listen", "127.0.0.1", "d"}, "ADDR:PORT"},
      {{"--listen", "127.0.0.1:65536", "d"}, "ADDR:PORT"},
      {{"--listen", "::1:8080", "d"}, "ADDR:PORT"},
      {{"--max-sessions", "0", "d"}, "from 1 to 10000"},
      {{"--max-per-peer", "0", "d"}, "--max-per-peer wants a whole number"},
      {{"--signin-minutes", "-1", "d"}, "--signin-minutes wants a number"},
      {{"--start-burst", "0", "d"}, "--start-burst wants a whole number from 1 to 10000"},
      {{"--start-refill", "0", "d"}, "--start-refill wants a number of seconds above 0 (at most 3600)"},
      {{"--start-refill", "3601", "d"}, "at most 3600"},
      {{"--seat-idle-minutes", "x", "d"}, "--seat-idle-minutes wants a number of minutes"},
      {{"--trusted-proxy", "proxy.local", "d"}, "numeric address"},
      {{"--max-sessions", "10001", "d"}, "from 1 to 10000"},
      {{"--max-sessions", "-3", "d"}, "from 1 to 10000"},
      {{"--idle-minutes", "0", "d"}, "above 0"},
      {{"--idle-minutes", "1e3", "d"}, "above 0"},
      {{"--idle-minutes", "20000", "d"}, "above 0"},
      {{"--allow-origin", "tutor.example.org", "d"}, "an origin such as"},
      {{"--listenx", "d"}, "unrecognized option '--listenx'"},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so a message left by an earlier row cannot satisfy this one.
    WebOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, &o, &error)) << c.message_part;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
}

TEST(WebOptions, ListenTakesIPv6InBrackets) {
  std::string addr;
  // Starts at a value no port has, so the 9000 below must come from the call; port 0, which lets
  // the system choose, is valid too.
  int port = -1;
  ASSERT_TRUE(web_parse_listen("[::1]:9000", &addr, &port));
  EXPECT_EQ(addr, "::1");
  EXPECT_EQ(port, 9000);
  EXPECT_TRUE(web_parse_listen("127.0.0.1:0", &addr, &port));
  EXPECT_EQ(port, 0);
}

// Builds an IPv4 address in storage large enough for either family, so callers can pass it as a
// plain sockaddr. The port stays zero because web_own_origins takes it separately. The text must
// be numeric: inet_pton looks up no names.
struct sockaddr_storage v4(const char* ip) {
  struct sockaddr_storage ss;
  memset(&ss, 0, sizeof ss);
  struct sockaddr_in* in = (struct sockaddr_in*)&ss;
  in->sin_family = AF_INET;
  inet_pton(AF_INET, ip, &in->sin_addr);
  return ss;
}

struct sockaddr_storage v6(const char* ip) {
  struct sockaddr_storage ss;
  memset(&ss, 0, sizeof ss);
  struct sockaddr_in6* in6 = (struct sockaddr_in6*)&ss;
  in6->sin6_family = AF_INET6;
  inet_pton(AF_INET6, ip, &in6->sin6_addr);
  return ss;
}

TEST(WebOrigin, OwnOriginsAreTheAddressTheBrowserReached) {
  struct sockaddr_storage a = v4("192.168.1.5");
  EXPECT_EQ(web_own_origins((struct sockaddr*)&a, 8080), (std::vector<std::string>{"http://192.168.1.5:8080"}));
  // Browsers leave the default port 80 out of an http origin, so both spellings are expected, for
  // the address and for localhost: 2 x 2 = 4 entries. The comparison fixes their order as well.
  struct sockaddr_storage lo = v4("127.0.0.1");
  EXPECT_EQ(web_own_origins((struct sockaddr*)&lo, 80),
            (std::vector<std::string>{"http://127.0.0.1:80", "http://127.0.0.1", "http://localhost:80",
                                      "http://localhost"}));
  // An IPv6 socket that also takes IPv4 reports such addresses in mapped form, while the browser's
  // origin has the plain one.
  struct sockaddr_storage mapped = v6("::ffff:10.0.0.7");
  EXPECT_EQ(web_own_origins((struct sockaddr*)&mapped, 8080), (std::vector<std::string>{"http://10.0.0.7:8080"}));
  // An IPv6 address stands in brackets in an origin, which keeps its colons apart from the port's.
  struct sockaddr_storage six = v6("::1");
  EXPECT_EQ(web_own_origins((struct sockaddr*)&six, 8080),
            (std::vector<std::string>{"http://[::1]:8080", "http://localhost:8080"}));
}

TEST(WebOrigin, OnlyOwnAndAllowedOriginsPass) {
  std::vector<std::string> own = {"http://192.168.1.5:8080"};
  std::vector<std::string> allowed = {"https://tutor.example.org"};
  // Scheme, host and port must all match, with letter case ignored. The two rows that continue an
  // accepted origin with ".evil.example" would pass if only the beginning were compared. "null" is
  // what browsers send for a page without a usable origin.
  const struct {
    const char* origin;
    bool ok;
  } cases[] = {
      {"http://192.168.1.5:8080", true},
      {"HTTP://192.168.1.5:8080", true},
      {"https://tutor.example.org", true},
      {"https://Tutor.Example.org", true},
      {"", false},
      {"null", false},
      {"http://192.168.1.5", false},
      {"https://192.168.1.5:8080", false},
      {"http://192.168.1.5:8080.evil.example", false},
      {"https://tutor.example.org.evil.example", false},
      {"http://tutor.example.org", false},
      {"http://evil.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(web_origin_allowed(c.origin, own, allowed), c.ok) << c.origin;
}

}  // namespace
