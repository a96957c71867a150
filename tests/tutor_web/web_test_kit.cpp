/*
 * Runs a private copy of the server as a child process and talks to it over loopback sockets. The
 * constructor lays out the folders, start() forks the server with its standard error on a pipe and
 * learns the port from what it logs, and the clients then connect to that port. Everything read
 * from the pipe goes through read_log into one growing string, which the waits search until a
 * monotonic deadline. A client works the same way: open() must have set its socket before send or
 * read_for is used, and bytes of an unfinished frame are kept between reads.
 */
#include "tests/tutor_web/web_test_kit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The monotonic clock keeps the deadlines right when the wall clock is set during a test. The
// fraction carries parts of a millisecond.
double now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// An empty read counts as failure, so an empty source is never copied. The mode takes effect only
// when open creates the file, and a short write returns false.
bool copy_file(const std::string& from, const std::string& to, mode_t mode) {
  std::string bytes = file_bytes(from);
  if (bytes.empty()) return false;
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  return ok;
}

// The stand-in for tutor: raw terminal, a mark, then every key back. With
// a file "stray" in the course folder it leaves a process behind in its
// group that ignores the hang-up, as a stuck child of tutor would. With a
// file "signin" the key S signs in: a results file is made and held open
// from then on, as tutor holds the run's (made before the key's echo).
// With a file "show-terminal" it first writes the terminal's settings and
// its core file limit.
const char FAKE_TUTOR[] =
    "#!/bin/sh\n"
    "if [ -f show-terminal ]; then echo \"$(stty -a) core $(ulimit -c)\"; fi\n"
    "stty raw -echo\n"
    "if [ -f stray ]; then (trap '' HUP; exec sleep 300) & echo $! > stray.pid; fi\n"
    "printf READY\n"
    "if [ -f signin ]; then\n"
    "  while c=$(dd bs=1 count=1 2>/dev/null) && [ -n \"$c\" ]; do\n"
    "    if [ \"$c\" = S ]; then exec 3>\"OT$$.stu\"; fi\n"
    "    printf %s \"$c\"\n"
    "  done\n"
    "  exit 0\n"
    "fi\n"
    "exec cat\n";

}  // namespace

// mkdir makes one level at a time, so each parent comes before its child. The script needs the
// chmod because the server can run it only with the execute bit set.
WebTestServer::WebTestServer() {
  std::string bin = root.path + "/bin";
  std::string web = root.path + "/share/switching-course/web";
  course = root.path + "/course";
  mkdir(bin.c_str(), 0755);
  mkdir((root.path + "/share").c_str(), 0755);
  mkdir((root.path + "/share/switching-course").c_str(), 0755);
  mkdir(web.c_str(), 0755);
  mkdir(course.c_str(), 0755);
  copy_file(TUTOR_WEB_BINARY, bin + "/tutor-web", 0755);
  root.write_file("bin/tutor", FAKE_TUTOR);
  chmod((bin + "/tutor").c_str(), 0755);
  root.write_file("share/switching-course/web/index.html", "<!doctype html><title>t</title>\n");
  root.write_file("share/switching-course/web/xterm.js", "// stand-in\n");
}

// The guard on pid matters: kill with -1 would signal every process this user may signal, and -1
// is what stop() and a failed start leave behind. The folder still exists here, since members are
// destroyed after this body, so stray.pid can be read.
WebTestServer::~WebTestServer() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (err_fd >= 0) close(err_fd);
  // A stray of a test that failed.
  std::string stray = file_bytes(course + "/stray.pid");
  // SIGKILL, because the stray ignores the hang-up.
  if (!stray.empty()) kill(pid_t(atoi(stray.c_str())), SIGKILL);
}

// Port 0 lets the kernel pick a free port, so tests can run side by side; the number is then taken
// from the log.
bool WebTestServer::start(const std::vector<std::string>& options, long nofile_soft, long nofile_hard) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::vector<std::string> args = {root.path + "/bin/tutor-web", "--listen", "127.0.0.1:0", "--allow-root"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(course);
  pid = fork();
  if (pid == 0) {
    // The pipe's write end becomes the child's standard error. Both original descriptors are
    // closed afterwards, so the server inherits neither.
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (nofile_soft > 0) {
      // Without a hard limit the soft one serves for both: start(options, 64) sets 64 and 64.
      struct rlimit rl = {rlim_t(nofile_soft), rlim_t(nofile_hard > 0 ? nofile_hard : nofile_soft)};
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(126);
    }
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until execv. The list must end in a
    // null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit rather than exit, so the child does not flush stdio buffers or run exit handlers
    // copied from the test process.
    _exit(127);
  }
  // While the parent held the write end, the pipe could never report its end after the server
  // died.
  close(fds[1]);
  err_fd = fds[0];
  const std::string mark = "listening on http://127.0.0.1:";
  double end = now_ms() + 5000;
  while (now_ms() < end) {
    read_log(20);
    size_t at = log.find(mark);
    // The log can arrive in pieces. Waiting for the slash after the digits keeps "...:80" from
    // being taken as the port when "80/" is still to come.
    if (at != std::string::npos && log.find('/', at + mark.size()) != std::string::npos) {
      port = atoi(log.c_str() + at + mark.size());
      return port > 0;
    }
    int status;
    // A server that has ended is reaped here, so pid is cleared to keep the destructor from
    // signalling a number the system may reuse. The last read collects its reason.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      read_log(50);
      return false;
    }
  }
  return false;
}

// Once the time is up, poll still runs with a zero timeout, so read_log(0) takes what is already
// waiting. End of pipe or an error returns at once.
void WebTestServer::read_log(int ms) {
  double end = now_ms() + ms;
  for (;;) {
    int left = int(end - now_ms());
    pollfd p = {err_fd, POLLIN, 0};
    if (poll(&p, 1, left > 0 ? left : 0) <= 0) return;
    char buf[65536];
    ssize_t n = read(err_fd, buf, sizeof buf);
    if (n <= 0) return;
    log.append(buf, size_t(n));
    if (left <= 0) return;
  }
}

// The log is searched before the time is checked, so text that is already there is found even with
// `ms` 0.
bool WebTestServer::log_has(const std::string& text, int ms) {
  double end = now_ms() + ms;
  while (log.find(text) == std::string::npos) {
    if (now_ms() > end) return false;
    read_log(20);
  }
  return true;
}

int WebTestServer::stop() {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  // A result of -1 means no exit was seen in time, and the child is then killed. The pipe is read
  // once more afterwards for the server's last words.
  int status = wait_exit(pid, 10);
  if (status == -1) kill_child(pid);
  pid = -1;
  read_log(50);
  return status;
}

WsTestClient::~WsTestClient() {
  if (fd >= 0) close(fd);
}

// The source port stays 0, so the kernel chooses it and only the address is fixed. SOCK_CLOEXEC
// keeps the socket out of a server forked later.
static int connect_from(int port, const std::string& from) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct sockaddr_in src = {};
  src.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &src.sin_addr);
  struct sockaddr_in dst = {};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
  if (bind(fd, (struct sockaddr*)&src, sizeof src) != 0 || connect(fd, (struct sockaddr*)&dst, sizeof dst) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int web_test_idle_connection(int port, const std::string& from) { return connect_from(port, from); }

std::string WsTestClient::open(int port, const std::string& from, const std::string& extra, const std::string& origin) {
  fd = connect_from(port, from);
  if (fd < 0) return "";
  std::string host = "127.0.0.1:" + std::to_string(port);
  // The origin defaults to the server's own address. `extra` must end in CR LF when it is given,
  // since the blank line that closes the head follows it directly.
  std::string req = "GET /ws HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + (origin.empty() ? "http://" + host : origin) +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: tutor\r\n" +
                    extra + "\r\n";
  if (write(fd, req.data(), req.size()) != ssize_t(req.size())) return "";
  std::string head;
  double end = now_ms() + 5000;
  while (head.find("\r\n\r\n") == std::string::npos && now_ms() < end) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    ssize_t n = read(fd, &c, 1);  // byte by byte: what follows the head is frames
    if (n <= 0) break;
    head += c;
  }
  return head.substr(0, head.find("\r\n"));
}

bool WsTestClient::send(const std::string& payload, bool masked, int opcode) {
  std::string f;
  f += char(0x80 | opcode);
  unsigned char m = masked ? 0x80 : 0;
  // Lengths to 125 fit the second byte; 126 there announces two more bytes, high one first. A
  // masked payload of 300 gives FEh, 01h, 2Ch. Payloads must stay below 65536 bytes.
  if (payload.size() < 126) {
    f += char(m | payload.size());
  } else {
    f += char(m | 126);
    f += char(payload.size() >> 8);
    f += char(payload.size() & 0xFF);
  }
  const unsigned char key[4] = {0x37, 0xfa, 0x21, 0x3d};
  if (masked) f.append((const char*)key, 4);
  for (size_t i = 0; i < payload.size(); ++i) f += masked ? char(payload[i] ^ key[i % 4]) : payload[i];
  size_t done = 0;
  // A socket may take only part of the frame, so the rest is offered again.
  while (done < f.size()) {
    ssize_t n = write(fd, f.data() + done, f.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The search covers everything received so far, so text from an earlier call ends this one at
// once.
void WsTestClient::read_for(int ms, const std::string& text) {
  double end = now_ms() + ms;
  while (!eof && close_code == 0 && (text.empty() || in.find(text) == std::string::npos)) {
    int left = int(end - now_ms());
    if (left <= 0) return;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      eof = true;
      return;
    }
    raw.append(buf, size_t(n));
    for (;;) {
      if (raw.size() < 2) break;
      // Server frames carry no mask, so the payload follows the length directly. With 82h 7Eh 01h
      // 2Ch the length is 300, the payload starts at 4, and 304 bytes are needed.
      size_t len = (unsigned char)raw[1] & 0x7F, at = 2;
      if (len == 126) {
        if (raw.size() < 4) break;
        len = size_t((unsigned char)raw[2]) << 8 | (unsigned char)raw[3];
        at = 4;
      } else if (len == 127) {
        if (raw.size() < 10) break;
        len = 0;
        for (int i = 2; i < 10; ++i) len = len << 8 | (unsigned char)raw[size_t(i)];
        at = 10;
      }
      // An incomplete frame stays in raw until a later read completes it.
      if (raw.size() < at + len) break;
      int opcode = raw[0] & 0x0F;
      std::string payload = raw.substr(at, len);
      raw.erase(0, at + len);
      if (opcode == 8) {
        // The code is two bytes, high one first: 03h E8h is 1000. A close frame without a code is
        // recorded as 1005.
        close_code = payload.size() >= 2 ? ((unsigned char)payload[0] << 8 | (unsigned char)payload[1]) : 1005;
        raw.clear();
        return;
      }
      // Opcode 0 continues a fragmented message, so its payload joins on. Pings and pongs are
      // dropped.
      if (opcode == 1 || opcode == 2 || opcode == 0) in += payload;
    }
  }
}

double web_test_cpu_ms(pid_t pid) {
  std::string stat = file_bytes("/proc/" + std::to_string(pid) + "/stat");
  // The process name stands in parentheses and may itself hold blanks or ")", so splitting starts
  // after the last ")".
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return -1;
  // Fields after the name: state is 3; utime 14 and stime 15.
  std::vector<std::string> f;
  size_t at = paren + 2;
  while (at < stat.size()) {
    size_t sp = stat.find(' ', at);
    f.push_back(stat.substr(at, sp - at));
    if (sp == std::string::npos) break;
    at = sp + 1;
  }
  if (f.size() < 13) return -1;
  double ticks = double(sysconf(_SC_CLK_TCK));
  // f[0] is field 3, so field 14 is f[11] and field 15 is f[12]. At 100 ticks a second, 250 ticks
  // give 2500 ms.
  return (atof(f[11].c_str()) + atof(f[12].c_str())) * 1000.0 / ticks;
}
