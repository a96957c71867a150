// Two tutor-web servers on one course folder behind a real nginx, set up
// as docs/tutor-web.md's recipe for more than one server says (an upstream
// of both, least_conn, the student's address in X-Forwarded-For for
// --trusted-proxy): a room of sessions, each from an address of its own,
// signs in through the proxy and answers; one server is stopped in the
// middle of the lesson. Every run keeps its own results file with every
// answer given, the students of the stopped server go on on the other one,
// and the grade list (tutor-course grades) shows every run.
//
// nginx is started by the test, as a child on a free port with its own
// prefix, configuration and logs in a temporary folder (never a service).
// Without nginx (deps/debian-test-packages.txt lists it) the test is skipped.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tests/support/loopback_port.h"
#include "tests/support/ws_room.h"

namespace {

// 2 x 300 sessions: 600 tutors at once on one folder.
const size_t PER_SERVER = 300;
const size_t SESSIONS = 2 * PER_SERVER;
const size_t GROUP = 50;  // connections opened at once
const int STEP_MS = 60000;  // one step of every session

const char TITLE_DONE[] = "КЛАВИШУ";
const char MENU_DONE[] = "-выбор пункта меню";
const char SURNAME_ASKED[] = "фамилию:";
const char TOPICS_SHOWN[] = "-выбор темы";
const char QUESTION_1[] = "соединяет их между собой.";
const char WRONG_ANSWER[] = "повторяю вопрос:";
const char RIGHT_ANSWER[] = "счет:";
const char ANSWER_WRONG[] = "не знаю";
const char ANSWER_RIGHT[] = "звено A и звено B, промежуточные линии";

std::string nginx_binary() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// A child process with its output in a file of the run's folder; stopped
// (SIGTERM, then SIGKILL after 10 s) however the test ends.
struct Child {
  pid_t pid = -1;
  std::string log_path;
  std::string log() const { return file_bytes(log_path); }
  int stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = wait_exit(pid, 10);
    if (status == -1) kill_child(pid);
    pid = -1;
    return status;
  }
  ~Child() { stop(); }
};

// A tutor-web on the course folder, for the proxy on proxy_port.
bool start_server(Child* c, const TempDir& run, const std::string& name, const std::string& course, int proxy_port,
                  int* port) {
  c->log_path = run.file(name + ".log");
  c->pid = spawn_program({TUTOR_WEB_BINARY, "--listen", "127.0.0.1:0", "--max-sessions", std::to_string(2 * SESSIONS),
                          "--trusted-proxy", "127.0.0.1", "--allow-origin",
                          "http://127.0.0.1:" + std::to_string(proxy_port), "--allow-root", course},
                         {}, c->log_path);
  const std::string mark = "http://127.0.0.1:";
  for (int i = 0; i < 500; ++i) {
    std::string log = c->log();
    size_t at = log.find(mark);
    if (at != std::string::npos && log.find('/', at + mark.size()) != std::string::npos) {
      *port = atoi(log.c_str() + at + mark.size());
      return *port > 0;
    }
    usleep(10000);
  }
  return false;
}

// The recipe's upstream and /ws location (docs/tutor-web.md), on the
// loopback, with everything nginx writes in the run's folder.
std::string nginx_conf(const std::string& prefix, int listen_port, int port_a, int port_b) {
  std::string p = prefix + "/";
  // One process (no master and workers): a worker outlives a master that
  // is killed, and would keep the port and every descriptor the test had.
  return "master_process off;\n"
         "worker_rlimit_nofile 8192;\n"
         "pid " + p + "nginx.pid;\n"
         "error_log " + p + "error.log warn;\n"
         "events { worker_connections 4096; }\n"
         "http {\n"
         "  access_log off;\n"
         "  client_body_temp_path " + p + "body;\n"
         "  proxy_temp_path " + p + "proxy;\n"
         "  fastcgi_temp_path " + p + "fastcgi;\n"
         "  uwsgi_temp_path " + p + "uwsgi;\n"
         "  scgi_temp_path " + p + "scgi;\n"
         "  upstream tutor_web {\n"
         "    least_conn;\n"
         "    server 127.0.0.1:" + std::to_string(port_a) + ";\n"
         "    server 127.0.0.1:" + std::to_string(port_b) + ";\n"
         "  }\n"
         "  server {\n"
         "    listen 127.0.0.1:" + std::to_string(listen_port) + ";\n"
         "    location / {\n"
         "      proxy_pass http://tutor_web;\n"
         "      proxy_http_version 1.1;\n"
         "    }\n"
         "    location = /ws {\n"
         "      proxy_pass http://tutor_web;\n"
         "      proxy_http_version 1.1;\n"
         "      proxy_set_header Upgrade $http_upgrade;\n"
         "      proxy_set_header Connection \"upgrade\";\n"
         "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
         "      proxy_read_timeout 2h;\n"
         "      proxy_send_timeout 2h;\n"
         "    }\n"
         "  }\n"
         "}\n";
}

// Session i and session SESSIONS + i are one student: the second starts
// again after the first was hung up. Its address and its surname (Cyrillic
// letters only) are its own.
std::string student_address(size_t i) { return ws_room_address(i % SESSIONS); }
std::string surname(size_t i) {
  i %= SESSIONS;
  static const char* const LETTERS[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к", "л", "м", "н", "о", "п", "р"};
  return "Студент" + std::string(LETTERS[i / 256 % 16]) + LETTERS[i / 16 % 16] + LETTERS[i % 16];
}

// The sessions of `which` send `keys` (none when empty) and are waited for
// until each shows `mark`; false when one does not in time or is closed.
bool step(WsRoom* room, const std::vector<size_t>& which, const std::string& keys, const char* mark) {
  for (size_t i : which) {
    room->sessions[i].text.clear();
    if (!keys.empty()) ws_room_send(room, i, keys);
  }
  bool closed = false;
  bool done = ws_room_wait(room, STEP_MS, [&] {
    for (size_t i : which) {
      closed = closed || room->sessions[i].state == WS_ROOM_CLOSED;
      if (!closed && room->sessions[i].text.find(mark) == std::string::npos) return false;
    }
    return true;
  });
  return done && !closed;
}

bool step_each(WsRoom* room, const std::vector<size_t>& which, const std::vector<std::string>& keys, const char* mark) {
  for (size_t k = 0; k < which.size(); ++k) {
    room->sessions[which[k]].text.clear();
    ws_room_send(room, which[k], keys[k]);
  }
  return step(room, which, "", mark);
}

// Opens the sessions' connections in groups and waits for tutor's title.
bool open_sessions(WsRoom* room, const std::vector<size_t>& which) {
  for (size_t g = 0; g < which.size(); g += GROUP) {
    std::vector<size_t> group(which.begin() + long(g), which.begin() + long(std::min(which.size(), g + GROUP)));
    for (size_t i : group)
      if (!ws_room_connect(room, i, student_address(i))) return false;
    if (!step(room, group, "", TITLE_DONE)) return false;
  }
  return true;
}

// Signs the sessions in (menu, "Обучение", surname, the first topic) up to
// the first question.
bool sign_in(WsRoom* room, const std::vector<size_t>& which) {
  std::vector<std::string> names;
  for (size_t i : which) names.push_back(surname(i) + "\r");
  return step(room, which, "x", MENU_DONE) && step(room, which, "\r", SURNAME_ASKED) &&
         step_each(room, which, names, TOPICS_SHOWN) && step(room, which, "\r", QUESTION_1);
}

// The address a server logged for each session it started.
std::set<std::string> started_peers(const std::string& log) {
  std::set<std::string> peers;
  const std::string mark = " start peer ";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    size_t from = at + mark.size();
    peers.insert(log.substr(from, log.find(' ', from) - from));
  }
  return peers;
}

// The results files of the folder (CP866 bytes), by name.
std::map<std::string, std::string> results_files(const TempDir& course) {
  std::map<std::string, std::string> files;
  for (const std::string& name : course.list())
    if (name.size() > 4 && name.compare(0, 2, "OT") == 0 && name.compare(name.size() - 4, 4, ".stu") == 0)
      files[name] = file_bytes(course.file(name));
  return files;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(WebBehindProxy, TwoServersOnOneFolderKeepEveryRunAndAnswer) {
  std::string nginx = nginx_binary();
  if (nginx.empty()) GTEST_SKIP() << "nginx not found (deps/debian-test-packages.txt lists it)";
  TempDir course, run;
  ASSERT_TRUE(course.copy_files_from(source_path("course").c_str()));
  int proxy_port = loopback_free_port();
  Child a, b, proxy;
  int port_a = 0, port_b = 0;
  ASSERT_TRUE(start_server(&a, run, "a", course.path, proxy_port, &port_a)) << a.log();
  ASSERT_TRUE(start_server(&b, run, "b", course.path, proxy_port, &port_b)) << b.log();
  ASSERT_TRUE(run.write_file("nginx.conf", nginx_conf(run.path, proxy_port, port_a, port_b)));
  proxy.log_path = run.file("nginx.out");
  proxy.pid = spawn_program({nginx, "-p", run.path + "/", "-c", run.file("nginx.conf"), "-e", run.file("error.log"), "-g",
                             "daemon off;"},
                            {}, proxy.log_path);
  for (int i = 0; i < 500 && !loopback_accepts(proxy_port); ++i) usleep(10000);
  ASSERT_TRUE(loopback_accepts(proxy_port)) << proxy.log() << file_bytes(run.file("error.log"));

  // The room: every session from its own address, through the proxy.
  WsRoom room;
  ASSERT_TRUE(ws_room_init(&room, proxy_port, 2 * SESSIONS));
  std::vector<size_t> all;
  for (size_t i = 0; i < SESSIONS; ++i) all.push_back(i);
  ASSERT_TRUE(open_sessions(&room, all)) << a.log() << b.log() << file_bytes(run.file("error.log"));
  ASSERT_TRUE(sign_in(&room, all));
  ASSERT_TRUE(step(&room, all, std::string(ANSWER_WRONG) + "\r", WRONG_ANSWER));

  // Each server counted its sessions under the students' own addresses
  // (X-Forwarded-For from the trusted proxy), and both have a share.
  std::set<std::string> on_a = started_peers(a.log()), on_b = started_peers(b.log());
  EXPECT_EQ(on_a.size() + on_b.size(), SESSIONS);
  EXPECT_GE(on_a.size(), PER_SERVER / 2);
  EXPECT_GE(on_b.size(), PER_SERVER / 2);
  std::vector<size_t> of_a, of_b;
  for (size_t i : all) {
    std::string addr = student_address(i);
    EXPECT_TRUE(on_a.count(addr) + on_b.count(addr) == 1) << addr;
    (on_a.count(addr) ? of_a : of_b).push_back(i);
  }

  // Server a is stopped in the middle of the lesson: its sessions are hung
  // up, every answer given is in their files.
  ASSERT_EQ(a.stop(), 0) << a.log();
  ASSERT_TRUE(ws_room_wait(&room, 10000, [&] {
    for (size_t i : of_a)
      if (room.sessions[i].state != WS_ROOM_CLOSED) return false;
    return true;
  }));
  // The others go on: the right answer this time.
  ASSERT_TRUE(step(&room, of_b, std::string(ANSWER_RIGHT) + "\r", RIGHT_ANSWER));
  for (size_t i : of_b) EXPECT_EQ(room.sessions[i].state, WS_ROOM_OPEN) << student_address(i);

  std::map<std::string, std::string> files = results_files(course);
  ASSERT_EQ(files.size(), SESSIONS);
  std::map<std::string, std::string> by_surname;  // the first results file of each
  for (const auto& f : files) {
    std::string first = f.second.substr(0, f.second.find("\r\n"));
    EXPECT_EQ(by_surname.count(first), 0u) << "two files of " << first;
    by_surname[first] = f.second;
  }
  for (size_t i : all) {
    const std::string& text = by_surname[utf8_to_cp866("Фамилия: " + surname(i))];
    bool stopped = std::find(of_a.begin(), of_a.end(), i) != of_a.end();
    EXPECT_EQ(count_of(text, utf8_to_cp866(std::string("\r\n") + ANSWER_WRONG + "\r\n")), 1u)
        << surname(i) << ":\n" << cp866_to_utf8(text);
    EXPECT_EQ(count_of(text, utf8_to_cp866(std::string("\r\n") + ANSWER_RIGHT + "\r\n")), stopped ? 0u : 1u)
        << surname(i);
  }

  // The students of the stopped server start again: the proxy sends them
  // to the one that is left, and each new run has a file of its own.
  std::vector<size_t> again;
  for (size_t i : of_a) again.push_back(SESSIONS + i);
  ASSERT_TRUE(open_sessions(&room, again)) << b.log();
  ASSERT_TRUE(sign_in(&room, again));
  ASSERT_TRUE(step(&room, again, std::string(ANSWER_RIGHT) + "\r", RIGHT_ANSWER));
  files = results_files(course);
  EXPECT_EQ(files.size(), SESSIONS + of_a.size());

  // Every run closed; the grade list has a row for each file.
  ws_room_free(&room);
  EXPECT_EQ(b.stop(), 0) << b.log();
  EXPECT_EQ(proxy.stop(), 0) << proxy.log() << file_bytes(run.file("error.log"));
  RunOutcome grades = run_to_end({TUTOR_COURSE_BINARY, "grades", course.path, "--csv"}, {"LANG=C.UTF-8"}, "", 60);
  ASSERT_EQ(grades.status, 0) << grades.output;
  for (const auto& f : files) EXPECT_EQ(count_of(grades.output, f.first), 1u) << f.first;
  for (size_t i : all)
    EXPECT_EQ(count_of(grades.output, surname(i)), 1u + (std::find(of_a.begin(), of_a.end(), i) != of_a.end()))
        << surname(i);
}

}  // namespace
