// tutor-web's service files as systemd and dpkg read them: the sysusers
// file that makes the service's user, the unit's fields and its sandbox
// held against what tutor-web and tutor need, the exposure systemd-analyze
// gives the unit, and the maintainer scripts' user and purge steps run on a
// folder of their own (DPKG_ROOT) with stand-in commands.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/text_lines.h"
#include "tests/support/tmux_session.h"
#include "tests/support/xvfb_display.h"

namespace {

// ---------------------------------------------------------------------------
// sysusers.d

// The fields of one sysusers.d line: blanks separate them, double quotes
// keep blanks inside one. False for an unclosed quote.
bool sysusers_fields(const std::string& line, std::vector<std::string>* fields) {
  fields->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string f;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      f = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') f += line[i++];
    }
    fields->push_back(f);
  }
  return true;
}

// What a GECOS field must not hold ("" when it is sound): a colon ends the
// field in /etc/passwd (systemd-sysusers refuses it), a control character or
// a newline breaks the line, a comma splits the name into the finger fields
// (adduser, the fallback, pads them to "NAME,,").
std::string gecos_fault(const std::string& gecos) {
  for (unsigned char c : gecos) {
    if (c == ':') return "a colon";
    if (c == ',') return "a comma";
    if (c < 0x20 || c == 0x7f) return "a control character";
  }
  return "";
}

struct SysUser {
  std::string name, id, gecos, home, shell;
};

// The one "u" line of tutor-web.sysusers.
SysUser service_user() {
  SysUser u;
  int users = 0;
  for (const std::string& line : text_lines(file_bytes(source_path("tutor-web/tutor-web.sysusers")))) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    EXPECT_TRUE(sysusers_fields(line, &f)) << "unclosed quote: " << line;
    if (f.empty()) continue;
    EXPECT_EQ(f[0], "u") << "only the user (and its group) is made: " << line;
    EXPECT_GE(f.size(), 5u) << line;
    EXPECT_LE(f.size(), 6u) << line;
    f.resize(6);
    u = {f[1], f[2], f[3], f[4], f[5]};
    ++users;
  }
  EXPECT_EQ(users, 1);
  return u;
}

TEST(ServiceUser, TheSysusersFileMakesOneSystemUserThatSystemdTakes) {
  SysUser u = service_user();
  EXPECT_EQ(u.name, "tutor-web");
  EXPECT_TRUE(std::regex_match(u.name, std::regex("[a-z_][a-z0-9_-]{0,30}"))) << u.name;
  EXPECT_EQ(u.id, "-") << "a system id of sysusers' own choice";
  EXPECT_FALSE(u.gecos.empty());
  EXPECT_EQ(gecos_fault(u.gecos), "") << "GECOS '" << u.gecos << "'";
  EXPECT_EQ(u.home, "/nonexistent") << "a service user with no home";
  EXPECT_TRUE(u.shell.empty() || u.shell == "-") << "no login shell: " << u.shell;
}

TEST(ServiceUser, GecosFaultsAreTheOnesSystemdRefuses) {
  struct Case {
    const char* gecos;
    const char* fault;
  } cases[] = {
      {"tutor-web service for the teaching system in a browser", ""},
      {"tutor-web service, the teaching system in a browser", "a comma"},
      {"tutor-web: the teaching system in a browser", "a colon"},
      {"two\nlines", "a control character"},
      {"tab\there", "a control character"},
  };
  for (const Case& c : cases) EXPECT_EQ(gecos_fault(c.gecos), c.fault) << c.gecos;
  std::vector<std::string> f;
  ASSERT_TRUE(sysusers_fields("u  name -  \"a b c\"  /home", &f));
  EXPECT_EQ(f, (std::vector<std::string>{"u", "name", "-", "a b c", "/home"}));
  EXPECT_FALSE(sysusers_fields("u name - \"open", &f));
}

// ---------------------------------------------------------------------------
// The unit

struct UnitEntry {
  std::string section, key, value;
};

// The unit's assignments in order; comments and blank lines left out.
std::vector<UnitEntry> unit_entries() {
  std::vector<UnitEntry> entries;
  std::string section;
  for (const std::string& line : text_lines(file_bytes(source_path("tutor-web/tutor-web@.service.in")))) {
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << "not an assignment: " << line;
    if (eq != std::string::npos) entries.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
  }
  return entries;
}

// The last value of a key in a section ("" when unset), as systemd takes it.
std::string unit_value(const std::vector<UnitEntry>& u, const std::string& section, const std::string& key) {
  std::string v;
  for (const UnitEntry& e : u)
    if (e.section == section && e.key == key) v = e.value;
  return v;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  sysusers_fields(s, &w);
  return w;
}

bool has_word(const std::string& s, const std::string& word) {
  for (const std::string& w : words(s))
    if (w == word) return true;
  return false;
}

TEST(ServiceUnit, RunsAsTheSysusersUserOnItsFolderWithUMask0007) {
  std::vector<UnitEntry> u = unit_entries();
  SysUser user = service_user();
  EXPECT_EQ(unit_value(u, "Service", "User"), user.name);
  EXPECT_EQ(unit_value(u, "Service", "Group"), user.name);
  EXPECT_EQ(unit_value(u, "Service", "UMask"), "0007") << "results files rw-rw----, none for other accounts";
  std::vector<std::string> exec = words(unit_value(u, "Service", "ExecStart"));
  ASSERT_GE(exec.size(), 2u);
  EXPECT_EQ(exec.front(), "@CMAKE_INSTALL_FULL_BINDIR@/tutor-web");
  EXPECT_EQ(exec.back(), "%f") << "the instance's folder is the course folder";
  EXPECT_EQ(unit_value(u, "Service", "ReadWritePaths"), "%f");
  EXPECT_EQ(unit_value(u, "Install", "WantedBy"), "multi-user.target");
}

// Every option of [Service] with what it must keep for tutor-web (it
// listens, raises its descriptor limit, starts tutor on a pseudo-terminal)
// and for tutor (it writes and syncs results files, rewrites lessons with
// their group, reads /proc/self/exe to find the sample course). An option
// missing here fails the test until its effect on both is written down.
using Check = std::function<bool(const std::string&)>;
Check is(const char* v) {
  return [v](const std::string& s) { return s == v; };
}
Check any() {
  return [](const std::string&) { return true; };
}

const std::map<std::string, std::pair<Check, const char*>>& sandbox_table() {
  static const std::map<std::string, std::pair<Check, const char*>> table = {
      {"Type", {is("simple"), "tutor-web stays in the foreground"}},
      {"User", {any(), "checked against the sysusers file"}},
      {"Group", {any(), "checked against the sysusers file"}},
      {"Environment", {any(), "the default of TUTOR_WEB_OPTIONS"}},
      {"EnvironmentFile", {is("-/etc/default/tutor-web"), "optional, as the man page says"}},
      {"ExecStart", {any(), "checked above"}},
      {"Restart", {is("on-failure"), ""}},
      {"RestartSec", {any(), ""}},
      {"LimitNOFILE",
       {[](const std::string& v) { return std::atoi(v.c_str()) >= 2 * 40 + 64; },
        "two descriptors a session at the default 40 sessions, and the connections"}},
      {"UMask", {is("0007"), "checked above"}},
      {"ReadWritePaths", {is("%f"), "results files, lessons and the password are written in the course folder"}},
      {"ProtectSystem", {is("strict"), "only with ReadWritePaths=%f"}},
      {"ProtectHome",
       {[](const std::string& v) { return v == "read-only" || v == "yes" || v == "tmpfs"; },
        "a course folder outside /home, as the guide sets it up"}},
      {"PrivateTmp", {is("yes"), "neither program uses /tmp"}},
      {"PrivateDevices", {is("yes"), "the private /dev keeps /dev/ptmx and /dev/pts for the tutors' terminals"}},
      {"PrivateMounts", {is("yes"), ""}},
      {"NoNewPrivileges", {is("yes"), "tutor is no set-user-ID program"}},
      {"CapabilityBoundingSet", {is(""), "a port above 1024 needs no capability"}},
      {"AmbientCapabilities", {is(""), ""}},
      {"ProtectKernelTunables", {is("yes"), ""}},
      {"ProtectKernelModules", {is("yes"), ""}},
      {"ProtectKernelLogs", {is("yes"), ""}},
      {"ProtectControlGroups", {is("yes"), ""}},
      {"ProtectClock", {is("yes"), "tutor reads the clock, never sets it"}},
      {"ProtectHostname", {is("yes"), ""}},
      {"ProtectProc", {is("invisible"), "only /proc/self is read (ProcReads below)"}},
      {"ProcSubset", {is("pid"), "only /proc/self is read (ProcReads below)"}},
      {"RestrictAddressFamilies",
       {[](const std::string& v) { return v[0] != '~' && has_word(v, "AF_INET") && has_word(v, "AF_INET6"); },
        "listening on IPv4 and IPv6"}},
      {"RestrictNamespaces", {is("yes"), ""}},
      {"RestrictRealtime", {is("yes"), ""}},
      {"RestrictSUIDSGID", {is("yes"), "the course folder's set-group-ID bit is set by the admin, not by tutor"}},
      {"LockPersonality", {is("yes"), ""}},
      {"MemoryDenyWriteExecute", {is("yes"), "no code is made at run time"}},
      {"RemoveIPC", {is("yes"), "no System V or POSIX IPC is used"}},
      {"KeyringMode", {is("private"), ""}},
      {"SystemCallArchitectures", {is("native"), ""}},
      {"SystemCallFilter",
       {is("@system-service"),
        "holds fork, execve, the pseudo-terminal's ioctls, setrlimit, fdatasync and fchown (a rewritten "
        "lesson keeps its group); a deny list must not take any of them away"}},
      {"SystemCallErrorNumber", {is("EPERM"), "a refused call fails as a call, never kills a student's tutor"}},
  };
  return table;
}

TEST(ServiceUnit, EverySandboxOptionKeepsWhatTutorNeeds) {
  std::vector<UnitEntry> u = unit_entries();
  const auto& table = sandbox_table();
  int service_keys = 0;
  for (const UnitEntry& e : u) {
    if (e.section != "Service") continue;
    ++service_keys;
    auto it = table.find(e.key);
    if (it == table.end()) {
      ADD_FAILURE() << e.key << "=" << e.value
                    << ": an option this test does not know; add it to the table with what it leaves tutor";
      continue;
    }
    EXPECT_TRUE(it->second.first(e.value)) << e.key << "=" << e.value << " takes from tutor: " << it->second.second;
  }
  EXPECT_GT(service_keys, 20);
  // Options that would break a feature are absent, not merely unlisted.
  for (const char* key : {"PrivateNetwork", "PrivateUsers", "IPAddressDeny", "DynamicUser", "DevicePolicy"})
    EXPECT_EQ(unit_value(u, "Service", key), "") << key << " would cut off the students, the course group or the "
                                                           "pseudo-terminals";
}

// ProcSubset=pid and ProtectProc=invisible leave a process only its own
// /proc entries: every "/proc/" that the programs' sources name is
// /proc/self.
TEST(ServiceUnit, ProcReadsAreTheProcessOwnOnly) {
  std::string out;
  ASSERT_EQ(run_command({"grep", "-rhoE", "--include=*.cpp", "--include=*.h", "\"/proc/[a-z_%]*", source_path("platform"),
                         source_path("tutor"),
                         source_path("tutor-web")},
                        &out),
            0)
      << "no /proc read found at all: " << out;
  // The server's own folder, and its children's (tutor-web looks at its
  // tutors' descriptors for the sign-in): both are process folders, which
  // ProcSubset=pid keeps and ProtectProc=invisible shows to their user.
  for (const std::string& hit : text_lines(out))
    EXPECT_TRUE(hit == "\"/proc/self" || hit == "\"/proc/%d") << hit << ": read under ProcSubset=pid";
}

TEST(ServiceUnit, SystemdAnalyzeRatesItOK) {
  if (!have_tool("systemd-analyze")) GTEST_SKIP() << "systemd-analyze missing (systemd)";
  TempDir dir;
  std::string unit = file_bytes(source_path("tutor-web/tutor-web@.service.in"));
  unit = std::regex_replace(unit, std::regex("@CMAKE_INSTALL_FULL_BINDIR@"), "/usr/bin");
  ASSERT_TRUE(dir.write_file("tutor-web@.service", unit));
  std::string out;
  run_command({"systemd-analyze", "security", "--offline=yes", "--no-pager", dir.file("tutor-web@.service")}, &out);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("Overall exposure level for [^:]*: ([0-9.]+)"))) << out;
  double exposure = std::atof(m[1].str().c_str());
  EXPECT_LE(exposure, 3.0) << out;
  std::printf("systemd-analyze security: %.1f\n", exposure);
}

// ---------------------------------------------------------------------------
// The maintainer scripts, run on a DPKG_ROOT folder with a PATH of their own:
// stand-ins that write down how they were called, and the few real tools.

struct ScriptRun {
  TempDir dir;
  std::string root, bin, log;
  ScriptRun() : root(dir.path + "/root"), bin(dir.path + "/bin"), log(dir.path + "/calls") {
    EXPECT_EQ(run_command({"mkdir", "-p", root + "/usr/lib/sysusers.d", bin}), 0);
    EXPECT_EQ(run_command({"cp", source_path("tutor-web/tutor-web.sysusers"), root + "/usr/lib/sysusers.d/tutor-web.conf"}),
              0);
    for (const char* tool : {"sed", "rm", "cat", "readlink", "awk", "printf"}) {
      std::string out;
      run_command({"sh", "-c", std::string("command -v ") + tool}, &out);
      while (!out.empty() && out.back() == '\n') out.pop_back();
      if (!out.empty() && out[0] == '/') symlink(out.c_str(), (bin + "/" + tool).c_str());
    }
  }
  // A stand-in that writes its name and arguments, one a line, and ends with status.
  void stub(const std::string& name, int status = 0) {
    std::string path = bin + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n{ echo " << name << "; for a; do echo \"$a\"; done; } >>'" << log
                        << "'\nexit " << status << "\n";
    chmod(path.c_str(), 0755);
  }
  int run(const char* script, const char* arg) {
    std::string out;
    int status = run_command({"env", "-i", "PATH=" + bin, "DPKG_ROOT=" + root, "/bin/sh", "-c",
                              "exec /bin/sh \"$0\" \"$1\" 2>&1",
                              source_path(std::string("tutor-web/package/") + script), arg},
                             &out);
    EXPECT_EQ(out, "") << script << " " << arg << " said something";
    return status;
  }
  std::vector<std::string> calls() { return text_lines(file_bytes(log)); }
};

TEST(MaintainerScripts, PostinstMakesTheUserWithSysusersElseWithAdduser) {
  {
    ScriptRun r;
    r.stub("systemd-sysusers");
    r.stub("adduser");
    EXPECT_EQ(r.run("postinst", "configure"), 0);
    EXPECT_EQ(r.calls(), (std::vector<std::string>{"systemd-sysusers", "--root=" + r.root, "tutor-web.conf"}));
  }
  {
    ScriptRun r;  // no systemd: adduser, with the sysusers file's comment
    r.stub("getent", 2);
    r.stub("adduser");
    EXPECT_EQ(r.run("postinst", "configure"), 0);
    std::vector<std::string> calls = r.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "getent");
    std::vector<std::string> adduser(std::find(calls.begin(), calls.end(), "adduser"), calls.end());
    EXPECT_EQ(adduser, (std::vector<std::string>{"adduser", "--system", "--group", "--quiet", "--no-create-home",
                                                 "--home", "/nonexistent", "--gecos", service_user().gecos,
                                                 "tutor-web"}));
  }
  {
    ScriptRun r;  // no systemd, the user there already: nothing made
    r.stub("getent", 0);
    r.stub("adduser");
    EXPECT_EQ(r.run("postinst", "configure"), 0);
    for (const std::string& c : r.calls()) EXPECT_NE(c, "adduser");
  }
}

TEST(MaintainerScripts, PurgeRemovesTheInstanceLinksAndNothingElse) {
  ScriptRun r;
  std::string units = r.root + "/etc/systemd/system";
  ASSERT_EQ(run_command({"mkdir", "-p", units + "/multi-user.target.wants", units + "/tutor-web@x.service.d"}), 0);
  std::string ours = units + "/multi-user.target.wants/tutor-web@-srv-tutor\\x2dcourse.service";
  std::string other = units + "/multi-user.target.wants/other.service";
  std::string masked = units + "/tutor-web@-srv-b.service";
  ASSERT_EQ(symlink("/usr/lib/systemd/system/tutor-web@.service", ours.c_str()), 0);
  ASSERT_EQ(symlink("/usr/lib/systemd/system/other.service", other.c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", masked.c_str()), 0);
  EXPECT_EQ(r.run("postrm", "remove"), 0);
  struct stat st;
  EXPECT_EQ(lstat(ours.c_str(), &st), 0) << "remove keeps the admin's links, as Debian keeps configuration";
  EXPECT_EQ(r.run("postrm", "purge"), 0);
  EXPECT_NE(lstat(ours.c_str(), &st), 0) << "purge left the instance's link";
  EXPECT_EQ(lstat(other.c_str(), &st), 0) << "purge took another unit's link";
  EXPECT_EQ(lstat(masked.c_str(), &st), 0) << "purge took a mask (a link to /dev/null) the admin set";
  EXPECT_EQ(lstat((units + "/tutor-web@x.service.d").c_str(), &st), 0) << "purge took the admin's settings";
}

}  // namespace
