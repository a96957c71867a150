// Test harness: a temporary folder per test and a child process that runs a
// program's main sequence inside it.
//
//   TempDir dir;                                  // removed unless the test failed
//   dir.copy_files_from(source_path("course").c_str());
//   Script s;  script_ext(&s, SC_DOWN);  script_text(&s, "\r");
//   std::string dump = dir.path + "/../screen.dump";   // or any path outside dir
//   int status = run_in_child(dir.path.c_str(), [&] {
//     text_use_script(s, dump.c_str());
//     std::string err;
//     if (!text_start(&err)) text_exit(1);
//     tutor_main();
//   });
//   EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
//
// The child's standard output and error go to a file, handed back when asked
// for, so they never mix with the test's own output.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

struct TempDir {
  std::string path;  // absolute, without a trailing slash
  bool keep = false; // set to keep the folder after the test

  TempDir();   // a new folder under $TMPDIR (or /tmp); asserts on failure
  ~TempDir();  // removes the folder and all in it, unless keep or the test failed
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // path + "/" + name
  std::string file(std::string_view name) const;
  bool write_file(std::string_view name, std::string_view bytes) const;
  bool read_file(std::string_view name, std::string* bytes) const;
  bool exists(std::string_view name) const;
  // Names in the folder (regular files and folders, no "." or ".."), sorted.
  std::vector<std::string> list() const;
  // Copies the regular files of a folder (not its subfolders) in here.
  bool copy_files_from(const char* source_dir) const;
};

// The bytes of a file by its path ("" when it cannot be read).
std::string file_bytes(const std::string& path);

// Open descriptors of this process, to show that no failure leaves one open.
int open_fd_count();

// A path inside the source tree, for read-only fixtures (course/, test data).
std::string source_path(std::string_view relative);

// Runs body(arg) in a forked child whose current folder is `dir`, standard
// input /dev/null, standard output and error captured into *output (or
// dropped when output is null). The child ends with exit(0) if body returns.
// Returns the child's exit status, or -signal when a signal ended it; a child
// still running after timeout_seconds is killed (SIGKILL, so -9).
int run_in_child(const char* dir, void (*body)(void*), void* arg, std::string* output = nullptr,
                 int timeout_seconds = 60);

template <class F>
int run_in_child(const char* dir, F&& fn, std::string* output = nullptr, int timeout_seconds = 60) {
  auto call = [](void* p) { (*static_cast<F*>(p))(); };
  return run_in_child(dir, +call, static_cast<void*>(&fn), output, timeout_seconds);
}

// The exit status of a child started by the test (or -signal), waiting at
// most `seconds` for it; -1 while it is still running.
int wait_exit(pid_t pid, double seconds);
// Ends a child that a failed test left running (SIGKILL) and reaps it.
void kill_child(pid_t pid);
// Sets "NAME=value" and unsets "NAME" alone, for each entry of env.
void apply_env(const std::vector<std::string>& env);
// Runs one child program with standard input on /dev/null and standard
// output and error into out_path. env holds "NAME=value" to set and "NAME"
// alone to unset; dir, when not empty, is its current folder.
pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& out_path, const std::string& dir = "");

// A program run to its end: its exit status (or -signal; -1 when it had not
// ended within the wait and was killed), standard output and error together.
struct RunOutcome {
  int status;
  std::string output;
};
// Runs argv as spawn_program does, its output into a temporary file, and
// waits at most `seconds` for it.
RunOutcome run_to_end(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir, double seconds);
