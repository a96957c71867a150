/*
 * Forks a child that points its standard streams at temporary files and executes the program,
 * while the parent waits with a time limit and reads those files back.
 */
#include "tests/command_line/program_run.h"

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/child_run.h"

std::vector<std::string> program_env(const std::string& term) {
  return {"DISPLAY", "WAYLAND_DISPLAY", "LANG=C.UTF-8", "LC_ALL", term.empty() ? "TERM" : "TERM=" + term};
}

[[noreturn]] static void child_exec(const std::vector<std::string>& argv, const std::string& dir) {
  // Comes before execv, so a relative argv[0] is resolved against dir; execv does not search PATH.
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

ProgramRun run_program(const std::vector<std::string>& argv, const std::string& dir,
                       const std::vector<std::string>& env) {
  TempDir io;
  // Files take long output without blocking the child, as a full unread pipe would.
  std::string out_path = io.file("out"), err_path = io.file("err");
  ProgramRun r;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    apply_env(program_env(""));
    // Applied second so the caller wins: "TERM=xterm" here restores the TERM just unset.
    apply_env(env);
    child_exec(argv, dir);
  }
  if (pid < 0) return r;
  r.status = wait_exit(pid, 20);
  // Output written before the time limit is still returned.
  if (r.status == -1) kill_child(pid);
  r.out = file_bytes(out_path);
  r.err = file_bytes(err_path);
  return r;
}
