// A throwaway sshd for end-to-end tests: its own host key, an authorised
// key, its own config and pid file, all in a temporary folder; it listens
// on a free port of 127.0.0.1 and touches no system configuration (as root
// it only creates the privilege separation folder /run/sshd when missing).
//
//   SshServer ssh;
//   std::string why;
//   if (!ssh.start(work_dir, "cd /course && exec tutor", &why)) GTEST_SKIP() << why;
//   tm.start(dir, ssh.client_command() + "; echo EXIT=$?");
//   ssh.stop();   // also in the destructor
#pragma once
#include <sys/types.h>

#include <string>

struct SshServer {
  std::string dir;       // keys, config and log live here
  int port = 0;
  pid_t pid = -1;
  std::string user;      // the account the clients sign in as (this process's)

  SshServer() = default;
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  // Starts sshd with `force_command` as the ForceCommand of a Match Group
  // block for the user's primary group. False with the reason when sshd or
  // ssh-keygen is missing or sshd does not come up.
  bool start(const std::string& work_dir, const std::string& force_command, std::string* why);
  // The ssh command line (for sh) that signs in; `extra` goes before the host.
  std::string client_command(const std::string& extra = "-tt") const;
  // The log sshd wrote (-E).
  std::string log() const;
  void stop();
};
