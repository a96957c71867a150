// tutor-web on the loopback. A key press's round trip (the key in, the
// first screen bytes back) through the server's WebSocket against the same
// key through a plain pseudo-terminal, measured alternately in one run
// (goal: within 2 ms of it); 40 sessions at once, all waiting at tutor's
// title: the server's memory per session and the CPU of the server and the
// tutors while idle (goal: 0). 200, 1,000 and 5,000 sessions at once, each
// pressing a key once a second at its own moment (a room of clients on one
// epoll, tests/support/ws_room.h): the round trip's p50, p99 and worst,
// the server's CPU per key (goal: the same within 1.5x from 200 to 5,000),
// its CPU (goals: 1,000 sessions under 25 % of a core, 5,000 under one
// core with p99 under 10 ms), its memory and the tutors'; 36 such students
// beside one client that types as fast as it can (goal: their p99 moves by
// under 2 ms). Every session comes from an address of its own (127.1.x.y),
// as the students of a room do, so the per-address limits do not apply.
// 5,000 sessions need 5,000 pseudo-terminals and some 10,100 descriptors
// for the server: a machine that has fewer of either runs fewer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libwebsockets.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "bench/support/bench_pty.h"
#include "tests/support/child_run.h"
#include "tests/support/ws_room.h"

namespace {

const char TITLE_DONE[] = "КЛАВИШУ";          // last text of the title screen
const char MENU_DONE[] = "-выбор пункта меню";  // last text of the main menu
const char KEY_DOWN[] = "\x1bOB";               // Down in keypad-transmit mode
const int IDLE_SESSIONS = 40;

// ---------------------------------------------------------------------------
// The server in a child process

struct WebServerProc {
  pid_t pid = -1;
  int err_fd = -1;  // its standard error
  std::string log;
  int port = 0;
};

void server_read_log(WebServerProc* s, int timeout_ms) {
  char buf[65536];
  ssize_t n = read(s->err_fd, buf, sizeof buf);
  if (n > 0) s->log.append(buf, size_t(n));
  else if (timeout_ms > 0) usleep(useconds_t(timeout_ms) * 1000);
}

// The server's standard error goes to a file, not a pipe: a thousand
// sessions' lines would fill a pipe that nobody reads while the keys are
// measured, and the server would wait on it.
bool server_start(WebServerProc* s, const std::string& folder, int max_sessions) {
  std::string log_path = folder + ".server-log";
  int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  s->err_fd = open(log_path.c_str(), O_RDONLY | O_CLOEXEC);
  unlink(log_path.c_str());
  if (out < 0 || s->err_fd < 0) return false;
  s->pid = fork();
  if (s->pid == 0) {
    dup2(out, 2);
    std::string max = std::to_string(max_sessions);
    execl(TUTOR_WEB_BINARY, "tutor-web", "--listen", "127.0.0.1:0", "--max-sessions", max.c_str(), "--max-per-peer",
          max.c_str(), "--allow-root", folder.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(out);
  double end = bench_now_s() + 5;
  const char mark[] = "listening on http://127.0.0.1:";
  while (s->log.find(mark) == std::string::npos || s->log.find('/', s->log.find(mark) + sizeof mark) == std::string::npos) {
    if (bench_now_s() > end) return false;
    server_read_log(s, 10);
  }
  s->port = atoi(s->log.c_str() + s->log.find(mark) + sizeof mark - 1);
  return s->port > 0;
}

void server_stop(WebServerProc* s) {
  if (s->pid <= 0) return;
  kill(s->pid, SIGTERM);
  waitpid(s->pid, nullptr, 0);
  close(s->err_fd);
  s->pid = -1;
}

// The tutors: the server's children (the kernel's list, not the log, whose
// start lines are summed up when there are many).
std::vector<pid_t> server_tutor_pids(WebServerProc* s) {
  std::vector<pid_t> pids;
  std::string path = "/proc/" + std::to_string(s->pid) + "/task/" + std::to_string(s->pid) + "/children";
  std::string text;
  if (FILE* f = fopen(path.c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  for (const char* p = text.c_str(); *p;) {
    char* end = nullptr;
    long pid = strtol(p, &end, 10);
    if (end == p) break;
    pids.push_back(pid_t(pid));
    p = end;
  }
  return pids;
}

// ---------------------------------------------------------------------------
// WebSocket clients on one libwebsockets context

struct WsClient {
  struct lws* wsi = nullptr;
  bool open = false;
  bool closed = false;
  std::string in;       // everything received
  std::string pending;  // to send at the next writeable
  bool flood = false;   // sends 1-byte messages for as long as it may write
  long flooded = 0;
  double sent_s = 0;    // a paced key waits for its answer since then
  double answer_s = 0;  // when the answer's first bytes came
};

int ws_client_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  (void)user;
  WsClient* c = (WsClient*)lws_get_opaque_user_data(wsi);
  if (!c) return 0;
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
      c->open = true;
      break;
    case LWS_CALLBACK_CLIENT_RECEIVE:
      c->in.append((const char*)in, len);
      if (c->sent_s > 0 && c->answer_s == 0) c->answer_s = bench_now_s();
      break;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
      if (c->flood) {
        unsigned char buf[LWS_PRE + 1];
        for (int i = 0; i < 64; ++i) {
          buf[LWS_PRE] = (unsigned char)('a' + c->flooded % 26);
          if (lws_write(wsi, buf + LWS_PRE, 1, LWS_WRITE_TEXT) < 0) return -1;
          ++c->flooded;
          if (lws_send_pipe_choked(wsi)) break;
        }
        lws_callback_on_writable(wsi);
        break;
      }
      if (!c->pending.empty()) {
        unsigned char buf[LWS_PRE + 256];
        size_t n = c->pending.size() < 256 ? c->pending.size() : 256;
        memcpy(buf + LWS_PRE, c->pending.data(), n);
        if (lws_write(wsi, buf + LWS_PRE, n, LWS_WRITE_TEXT) < 0) return -1;
        c->pending.erase(0, n);
        if (!c->pending.empty()) lws_callback_on_writable(wsi);
      }
      break;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
    case LWS_CALLBACK_CLIENT_CLOSED:
      c->closed = true;
      c->wsi = nullptr;
      break;
    default:
      break;
  }
  return 0;
}

const struct lws_protocols WS_CLIENT_PROTOCOLS[] = {
    {"tutor", ws_client_callback, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

struct lws_context* ws_context() {
  lws_set_log_level(LLL_ERR, nullptr);
  struct lws_context_creation_info info;
  memset(&info, 0, sizeof info);
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = WS_CLIENT_PROTOCOLS;
  info.gid = -1;
  info.uid = -1;
  return lws_create_context(&info);
}

lws_sorted_usec_list_t g_wake;
void ws_wake(lws_sorted_usec_list_t*) {}

// Services the context until `done` holds or timeout_ms has passed.
template <typename Done>
bool ws_service_until(struct lws_context* ctx, Done done, int timeout_ms) {
  double end = bench_now_s() + timeout_ms / 1000.0;
  while (!done()) {
    double left = end - bench_now_s();
    if (left <= 0) return false;
    // A timer already due when the service starts is run before the wait
    // and does not end it: at least 2 ms ahead.
    lws_usec_t us = lws_usec_t(left * 1e6);
    lws_sul_schedule(ctx, 0, &g_wake, ws_wake, us < 2000 ? 2000 : us);
    lws_service(ctx, 0);
  }
  lws_sul_cancel(&g_wake);
  return true;
}

// Starts the connection, from address `from` (the session's own address)
// when it is not empty.
bool ws_begin(struct lws_context* ctx, WsClient* c, int port, const std::string& from) {
  static std::string host;
  host = "127.0.0.1:" + std::to_string(port);
  struct lws_client_connect_info ci;
  memset(&ci, 0, sizeof ci);
  ci.context = ctx;
  ci.address = "127.0.0.1";
  ci.port = port;
  ci.path = "/ws";
  ci.host = host.c_str();
  ci.origin = host.c_str();  // libwebsockets puts "http://" before it
  ci.protocol = "tutor";
  if (!from.empty()) ci.iface = from.c_str();
  ci.opaque_user_data = c;
  c->wsi = lws_client_connect_via_info(&ci);
  return c->wsi != nullptr;
}

std::string session_address(int i) {
  return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

bool ws_connect(struct lws_context* ctx, WsClient* c, int port) {
  return ws_begin(ctx, c, port, "") && ws_service_until(ctx, [c] { return c->open || c->closed; }, 5000) && c->open;
}

bool ws_wait_for(struct lws_context* ctx, WsClient* c, const char* text, int timeout_ms = 5000) {
  return ws_service_until(ctx, [c, text] { return c->closed || c->in.find(text) != std::string::npos; }, timeout_ms) &&
         !c->closed;
}

// Services until nothing has come for quiet_ms.
void ws_drain(struct lws_context* ctx, WsClient* c, int quiet_ms) {
  for (;;) {
    size_t before = c->in.size();
    ws_service_until(ctx, [c, before] { return c->in.size() != before || c->closed; }, quiet_ms);
    if (c->in.size() == before || c->closed) return;
  }
}

void ws_send(WsClient* c, const char* bytes, size_t count) {
  c->pending.append(bytes, count);
  if (c->wsi) lws_callback_on_writable(c->wsi);
}

// ---------------------------------------------------------------------------
// Benchmarks

// Down in tutor's main menu, alternately through a plain pseudo-terminal and
// through tutor-web, each time until the first screen bytes are back.
void BM_KeyRoundTrip(benchmark::State& state) {
  TempDir dir;
  BenchPty t;
  const char* argv[] = {TUTOR_BINARY, nullptr};
  WebServerProc server;
  struct lws_context* ctx = ws_context();
  WsClient c;
  if (!bench_pty_spawn(&t, argv, dir.path) || !bench_pty_wait_for(&t, TITLE_DONE) ||
      !bench_pty_type(&t, "x", 1) || !bench_pty_wait_for(&t, MENU_DONE)) {
    state.SkipWithError("tutor did not reach its menu on the pseudo-terminal");
  } else if (!ctx || !server_start(&server, dir.path, 2) || !ws_connect(ctx, &c, server.port) ||
             !ws_wait_for(ctx, &c, TITLE_DONE)) {
    state.SkipWithError("tutor-web did not show tutor's title");
  } else {
    ws_send(&c, "x", 1);
    ws_wait_for(ctx, &c, MENU_DONE);
    bench_pty_drain(&t, 100);
    ws_drain(ctx, &c, 100);
    double pty_s = 0, ws_s = 0;
    long n = 0;
    for (auto _ : state) {
      double start = bench_now_s();
      bench_pty_type(&t, KEY_DOWN, sizeof KEY_DOWN - 1);
      while (bench_pty_read(&t, 1000) == 0) {
      }
      double pty_rtt = bench_now_s() - start;
      bench_pty_drain(&t, 30);

      size_t before = c.in.size();
      start = bench_now_s();
      ws_send(&c, KEY_DOWN, sizeof KEY_DOWN - 1);
      ws_service_until(ctx, [&c, before] { return c.in.size() != before || c.closed; }, 1000);
      double ws_rtt = bench_now_s() - start;
      ws_drain(ctx, &c, 30);

      pty_s += pty_rtt;
      ws_s += ws_rtt;
      ++n;
      state.SetIterationTime(ws_rtt);
    }
    if (n > 0) {
      state.counters["pty_ms"] = pty_s / double(n) * 1e3;
      state.counters["websocket_ms"] = ws_s / double(n) * 1e3;
      state.counters["extra_ms"] = (ws_s - pty_s) / double(n) * 1e3;  // goal: at most 2
    }
  }
  bench_pty_end(&t);
  if (ctx) lws_context_destroy(ctx);
  server_stop(&server);
}
BENCHMARK(BM_KeyRoundTrip)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// 40 tabs at tutor's title: what each adds to the server's resident memory,
// and the CPU that the server and the tutors use in 5 s without a key.
void BM_IdleSessions40(benchmark::State& state) {
  TempDir dir;
  WebServerProc server;
  struct lws_context* ctx = ws_context();
  std::vector<WsClient> clients(IDLE_SESSIONS);
  for (auto _ : state) {
    if (!ctx || !server_start(&server, dir.path, IDLE_SESSIONS)) {
      state.SkipWithError("tutor-web did not start");
      break;
    }
    usleep(200000);
    long rss_before = bench_status_kb(server.pid, "VmRSS");
    bool ok = true;
    for (size_t i = 0; i < clients.size() && ok; ++i) {
      WsClient& c = clients[i];
      ok = ws_begin(ctx, &c, server.port, session_address(int(i))) &&
           ws_service_until(ctx, [&c] { return c.open || c.closed; }, 5000) && c.open && ws_wait_for(ctx, &c, TITLE_DONE);
    }
    if (!ok) {
      state.SkipWithError("not every session showed tutor's title");
      break;
    }
    for (WsClient& c : clients) ws_drain(ctx, &c, 50);
    usleep(300000);
    long rss_after = bench_status_kb(server.pid, "VmRSS");
    std::vector<pid_t> tutors = server_tutor_pids(&server);
    double server_cpu = bench_cpu_ms(server.pid);
    double tutors_cpu = 0;
    for (pid_t p : tutors) tutors_cpu += bench_cpu_ms(p);
    sleep(5);
    double server_idle = bench_cpu_ms(server.pid) - server_cpu;
    double tutors_idle = 0;
    for (pid_t p : tutors) tutors_idle += bench_cpu_ms(p);
    tutors_idle = std::round((tutors_idle - tutors_cpu) * 1000) / 1000;  // to the microsecond
    state.counters["sessions"] = double(tutors.size());
    state.counters["server_kB_per_session"] = double(rss_after - rss_before) / IDLE_SESSIONS;
    state.counters["server_rss_kB"] = double(rss_after);
    state.counters["server_idle_cpu_ms_5s"] = server_idle;
    state.counters["tutors_idle_cpu_ms_5s"] = tutors_idle;
  }
  if (ctx) lws_context_destroy(ctx);
  server_stop(&server);
}
BENCHMARK(BM_IdleSessions40)->Iterations(1)->Unit(benchmark::kMillisecond);

// N sessions at the main menu, each pressing Down once a second at a moment
// of its own for `seconds`; every key's round trip is kept. A flooder, when
// given, types as fast as it may from halfway on.
struct PacedRun {
  int sessions = 0;
  std::vector<double> rtt_ms;        // before the flood (all of them without one)
  std::vector<double> rtt_flood_ms;  // while it floods
  long unanswered = 0;               // keys with no answer before the next one
  double server_cpu_ms = 0;
  double seconds = 0;
  long server_rss_kb = 0;
  long tutors_rss_kb = 0;
  long tutors_pss_kb = 0;
  long flooded = 0;
  bool ok = false;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  size_t i = size_t(p * double(v.size() - 1) + 0.5);
  return v[i];
}

// The flooder, in a process of its own so that its typing does not slow
// the measuring loop: from `from_s` to `until_s` (monotonic clock) it sends
// 1-byte messages as fast as it may; the count goes to `out`.
[[noreturn]] void flood_child(int port, const std::string& from, double from_s, double until_s, int out) {
  struct lws_context* ctx = ws_context();
  WsClient f;
  long sent = -1;
  if (ctx && ws_begin(ctx, &f, port, from) && ws_wait_for(ctx, &f, TITLE_DONE, 30000)) {
    ws_service_until(ctx, [] { return false; }, int((from_s - bench_now_s()) * 1000));
    f.flood = true;
    lws_callback_on_writable(f.wsi);
    ws_service_until(ctx, [] { return false; }, int((until_s - bench_now_s()) * 1000));
    sent = f.flooded;
  }
  if (write(out, &sent, sizeof sent) != sizeof sent) _exit(1);
  _exit(0);
}

// Pseudo-terminals the kernel still has for us (kernel.pty.max less those
// in use, less a margin for the rest of the machine): every session takes
// one.
int ptys_left() {
  long max = 0, used = 0;
  if (FILE* f = fopen("/proc/sys/kernel/pty/max", "r")) {
    if (fscanf(f, "%ld", &max) != 1) max = 0;
    fclose(f);
  }
  if (FILE* f = fopen("/proc/sys/kernel/pty/nr", "r")) {
    if (fscanf(f, "%ld", &used) != 1) used = 0;
    fclose(f);
  }
  long left = max - used - 100;
  return max <= 0 ? 1 << 30 : int(left > 0 ? left : 0);
}

// Resident and proportional memory of the tutors, in kB (smaps_rollup).
void tutors_memory(const std::vector<pid_t>& pids, long* rss_kb, long* pss_kb) {
  *rss_kb = 0;
  *pss_kb = 0;
  for (pid_t pid : pids) {
    std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    FILE* f = fopen(path.c_str(), "r");
    if (!f) continue;
    char line[256];
    long kb = 0;
    while (fgets(line, sizeof line, f)) {
      if (sscanf(line, "Rss: %ld kB", &kb) == 1) *rss_kb += kb;
      else if (sscanf(line, "Pss: %ld kB", &kb) == 1) *pss_kb += kb;
    }
    fclose(f);
  }
}

PacedRun paced_run(int sessions, double seconds, bool flooder, std::string* why) {
  PacedRun r;
  r.sessions = sessions;
  TempDir dir;
  WebServerProc server;
  WsRoom room;
  if (!server_start(&server, dir.path, sessions + (flooder ? 1 : 0)) ||
      !ws_room_init(&room, server.port, size_t(sessions))) {
    *why = "tutor-web did not start";
    server_stop(&server);
    return r;
  }
  // Opened in groups, so the start of the tutors does not pile up.
  const size_t GROUP = 50;
  size_t n = size_t(sessions);
  for (size_t i = 0; i < n && why->empty(); i += GROUP) {
    size_t upto = std::min(n, i + GROUP);
    for (size_t k = i; k < upto; ++k)
      if (!ws_room_connect(&room, k, ws_room_address(k))) *why = "a connection could not be started";
    ws_room_wait(&room, 30000, [&] {
      for (size_t k = i; k < upto; ++k)
        if (room.sessions[k].state == WS_ROOM_CLOSED) return true;  // seen below
        else if (room.sessions[k].text.find(TITLE_DONE) == std::string::npos) return false;
      return true;
    });
  }
  if (why->empty() && !ws_room_all_have(&room, TITLE_DONE)) {
    size_t titled = 0;
    for (const WsRoomSession& c : room.sessions) titled += c.text.find(TITLE_DONE) != std::string::npos;
    server_read_log(&server, 0);
    size_t at = server.log.find(" refused ");
    *why = "only " + std::to_string(titled) + " of " + std::to_string(n) + " sessions showed tutor's title" +
           (at != std::string::npos ? "; the server:" + server.log.substr(at, server.log.find('\n', at) - at) : "");
  }
  if (why->empty()) {
    for (size_t i = 0; i < n; ++i) ws_room_send(&room, i, "x");
    ws_room_wait(&room, 60000, [&] { return ws_room_all_have(&room, MENU_DONE); });
    ws_room_wait(&room, 300, [] { return false; });
    for (WsRoomSession& c : room.sessions) {
      c.text.clear();
      c.sent_s = 0;  // the "x" is not measured
    }
    // Session i presses its keys at i/sessions of each second, in turn.
    double start = bench_now_s() + 1.0;
    double flood_from = start + seconds / 2;
    double end = start + seconds;
    int flood_pipe[2] = {-1, -1};
    pid_t flood_pid = -1;
    if (flooder && pipe(flood_pipe) == 0) {
      flood_pid = fork();
      if (flood_pid == 0) flood_child(server.port, ws_room_address(n), flood_from, end, flood_pipe[1]);
      close(flood_pipe[1]);
    }
    ws_room_wait(&room, int((start - bench_now_s()) * 1000), [] { return false; });
    double cpu0 = bench_cpu_ms(server.pid);
    size_t turn = 0;  // the next session to press its key
    long presses = 0;
    for (;;) {
      double due = start + double(presses) / double(n);
      double now = bench_now_s();
      if (due >= end) break;
      if (now < due) {
        ws_room_poll(&room, int((due - now) * 1000));  // 0: only what is there already
        continue;
      }
      WsRoomSession& c = room.sessions[turn];
      if (c.sent_s > 0) {  // the key before, a second ago
        if (c.answer_s > 0)
          (flooder && c.sent_s >= flood_from ? r.rtt_flood_ms : r.rtt_ms).push_back((c.answer_s - c.sent_s) * 1e3);
        else
          ++r.unanswered;
      }
      c.text.clear();
      ws_room_send(&room, turn, KEY_DOWN);
      turn = (turn + 1) % n;
      ++presses;
    }
    ws_room_wait(&room, 1000, [] { return false; });  // the last second's answers
    for (WsRoomSession& c : room.sessions) {
      if (c.sent_s == 0) continue;
      if (c.answer_s > 0)
        (flooder && c.sent_s >= flood_from ? r.rtt_flood_ms : r.rtt_ms).push_back((c.answer_s - c.sent_s) * 1e3);
      else
        ++r.unanswered;
    }
    r.seconds = seconds;
    r.server_cpu_ms = bench_cpu_ms(server.pid) - cpu0;
    r.server_rss_kb = bench_status_kb(server.pid, "VmHWM");
    tutors_memory(server_tutor_pids(&server), &r.tutors_rss_kb, &r.tutors_pss_kb);
    if (flood_pid > 0) {
      if (read(flood_pipe[0], &r.flooded, sizeof r.flooded) != sizeof r.flooded) r.flooded = -1;
      close(flood_pipe[0]);
      waitpid(flood_pid, nullptr, 0);
    }
    r.ok = true;
  }
  ws_room_free(&room);
  server_stop(&server);
  return r;
}

void paced_counters(benchmark::State& state, const PacedRun& r) {
  double keys = double(r.rtt_ms.size() + r.rtt_flood_ms.size());
  state.counters["sessions"] = r.sessions;
  state.counters["keys"] = double(r.rtt_ms.size());
  state.counters["unanswered"] = double(r.unanswered);
  state.counters["rtt_p50_ms"] = percentile(r.rtt_ms, 0.5);
  state.counters["rtt_p99_ms"] = percentile(r.rtt_ms, 0.99);
  state.counters["rtt_worst_ms"] = percentile(r.rtt_ms, 1.0);
  state.counters["server_cpu_pct"] = r.server_cpu_ms / (r.seconds * 10);
  state.counters["server_us_per_key"] = keys > 0 ? r.server_cpu_ms * 1e3 / keys : -1;  // goal: the same for 200 and 5,000
  state.counters["server_peak_rss_kB"] = double(r.server_rss_kb);
  state.counters["tutors_rss_MB"] = double(r.tutors_rss_kb) / 1024;
  state.counters["tutors_pss_MB"] = double(r.tutors_pss_kb) / 1024;
}

// A machine with fewer pseudo-terminals than sessions (kernel.pty.max,
// 4,096 by default) runs as many as it has, rounded down to 500, and says
// so in the label.
void BM_PacedSessions(benchmark::State& state) {
  int sessions = int(state.range(0));
  int left = ptys_left();
  if (sessions > left) {
    sessions = left / 500 * 500;
    state.SetLabel("only " + std::to_string(sessions) + ": the kernel has " + std::to_string(left) +
                   " pseudo-terminals left (sysctl kernel.pty.max)");
  }
  for (auto _ : state) {
    std::string why;
    PacedRun r = paced_run(sessions, 10, false, &why);
    if (!r.ok) {
      state.SkipWithError(why.c_str());
      break;
    }
    paced_counters(state, r);
  }
}
BENCHMARK(BM_PacedSessions)->Arg(200)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// 36 students for 5 s, then 5 s more while one client floods.
void BM_FlooderBeside36(benchmark::State& state) {
  for (auto _ : state) {
    std::string why;
    PacedRun r = paced_run(36, 10, true, &why);
    if (!r.ok) {
      state.SkipWithError(why.c_str());
      break;
    }
    paced_counters(state, r);
    state.counters["flood_rtt_p50_ms"] = percentile(r.rtt_flood_ms, 0.5);
    state.counters["flood_rtt_p99_ms"] = percentile(r.rtt_flood_ms, 0.99);
    state.counters["flood_rtt_worst_ms"] = percentile(r.rtt_flood_ms, 1.0);
    state.counters["p99_moved_ms"] = percentile(r.rtt_flood_ms, 0.99) - percentile(r.rtt_ms, 0.99);  // goal: under 2
    state.counters["flooder_messages"] = double(r.flooded);
  }
}
BENCHMARK(BM_FlooderBeside36)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
