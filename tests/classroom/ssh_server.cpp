/*
 * Runs a private sshd on a loopback port, with its keys, config and logs all in one work
 * directory. start() prepares those files, launches the server and returns once the port accepts
 * connections; on failure it puts the reason in *why. client_command() builds its shell text from
 * the port, directory and user that start() stored, so it is of use only after a successful start.
 * stop() ends the child process, and the destructor calls it too.
 */
#include "tests/classroom/ssh_server.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tests/support/child_run.h"
#include "tests/support/loopback_port.h"
#include "tests/support/tmux_session.h"

static const char SSHD[] = "/usr/sbin/sshd";  // sshd re-executes itself: an absolute path

namespace {

// fclose counts towards the result because buffered bytes may reach the disk only then; it comes
// first in the && so that a short write still closes the file.
bool write_text(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

SshServer::~SshServer() { stop(); }

bool SshServer::start(const std::string& work_dir, const std::string& force_command, std::string* why) {
  dir = work_dir;
  if (access(SSHD, X_OK) != 0) {
    *why = "openssh-server is not installed (no /usr/sbin/sshd)";
    return false;
  }
  const passwd* pw = getpwuid(getuid());
  const group* gr = pw ? getgrgid(pw->pw_gid) : nullptr;
  if (!pw || !gr) {
    *why = "this process's account or group has no name";
    return false;
  }
  user = pw->pw_name;
  // As root sshd wants its privilege separation folder (Debian makes it at
  // boot, a fresh container has none).
  if (geteuid() == 0 && access("/run/sshd", F_OK) != 0 && mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
    *why = "cannot create /run/sshd, which sshd needs when run as root";
    return false;
  }
  for (const char* key : {"host_key", "user_key"}) {
    if (run_command({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", dir + "/" + key}) != 0) {
      *why = "ssh-keygen failed (openssh-client missing?)";
      return false;
    }
  }
  std::string pub;
  if (run_command({"cat", dir + "/user_key.pub"}, &pub) != 0 || !write_text(dir + "/authorized_keys", pub)) {
    *why = "cannot write authorized_keys";
    return false;
  }
  // A port found free can be taken before sshd binds it, so each attempt picks a new one and
  // rewrites the config. At 250 probes of 0.02 s, five attempts last about 25 s at worst.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port = loopback_free_port();
    // A Match block runs to the next Match or the end of the file, so the server-wide settings
    // must stay above it.
    std::string config =
        "Port " + std::to_string(port) + "\n" +
        "ListenAddress 127.0.0.1\n"
        "HostKey " + dir + "/host_key\n" +
        "PidFile " + dir + "/sshd.pid\n" +
        "AuthorizedKeysFile " + dir + "/authorized_keys\n" +
        "UsePAM no\n"
        "StrictModes no\n"
        "PubkeyAuthentication yes\n"
        "PasswordAuthentication no\n"
        "KbdInteractiveAuthentication no\n"
        "PermitRootLogin prohibit-password\n"
        "PrintMotd no\n"
        "PrintLastLog no\n"
        "UseDNS no\n"
        "MaxStartups 100\n"
        "LogLevel INFO\n"
        "Match Group " + gr->gr_name + "\n" +
        "    ForceCommand " + force_command + "\n" +
        "    PermitTTY yes\n"
        "    PermitUserRC no\n"
        "    DisableForwarding yes\n"
        "    PermitTunnel no\n";
    if (!write_text(dir + "/sshd_config", config)) {
      *why = "cannot write sshd_config";
      return false;
    }
    // -D keeps sshd in the foreground, so pid is the server itself and not a parent that exits at
    // once.
    pid = spawn_program({SSHD, "-D", "-f", dir + "/sshd_config", "-E", dir + "/sshd.log"}, {}, dir + "/sshd.out");
    for (int i = 0; i < 250; ++i) {  // up to 5 s
      if (loopback_accepts(port)) return true;
      if (wait_exit(pid, 0.02) != -1) break;  // it ended: the port was taken, or the config refused
    }
    kill_child(pid);
    pid = -1;
  }
  *why = "sshd did not start: " + log();
  return false;
}

// Ends with the host, so a caller can append a remote command; extra goes in unquoted and may hold
// several options.
std::string SshServer::client_command(const std::string& extra) const {
  return "ssh -F /dev/null " + extra + " -p " + std::to_string(port) + " -i '" + dir +
         "/user_key' -o IdentitiesOnly=yes -o BatchMode=yes -o StrictHostKeyChecking=no"
         " -o UserKnownHostsFile=/dev/null -o GlobalKnownHostsFile=/dev/null -o LogLevel=ERROR " +
         user + "@127.0.0.1";
}

std::string SshServer::log() const {
  std::string out;
  run_command({"cat", dir + "/sshd.log", dir + "/sshd.out"}, &out);
  return out;
}

// The guard makes repeated calls harmless and keeps kill() from getting 0 or -1, which would
// signal a whole process group or every reachable process.
void SshServer::stop() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (wait_exit(pid, 5) == -1) kill_child(pid);
  pid = -1;
}
