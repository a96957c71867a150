// End-to-end helper: a program running in a detached tmux session of its
// own (a socket named after this process, so parallel tests never meet),
// driven with send-keys and read with capture-pane.
//
//   TmuxSession tm;
//   ASSERT_TRUE(tm.start(dir.path, "exec " + binary, 80, 25));   // sh -c command
//   ASSERT_TRUE(tm.wait_for("ready"));
//   tm.keys({"Down", "Enter"});      // tmux key names
//   tm.text("Иванов");               // typed literally (UTF-8)
//   std::string screen = tm.capture();
#pragma once
#include <string>
#include <vector>

// Runs argv (no shell), waits for it; its standard output goes to *out when
// given. Returns the exit status, or -1 when it could not run.
int run_command(const std::vector<std::string>& argv, std::string* out = nullptr);

struct TmuxSession {
  std::string socket;  // the -L name
  bool running = false;

  TmuxSession();
  ~TmuxSession();  // kills the server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `shell_command` (run by sh -c in folder `dir`, LANG=C.UTF-8 set)
  // in a window of cols x rows.
  bool start(const std::string& dir, const std::string& shell_command, int cols = 80, int rows = 25);
  // Starts a program as a user does from a shell, in folder `dir`. When it
  // ends the pane shows "EXIT=<status>" for a minute, so a test can read
  // how it ended.
  bool start_program(const std::string& dir, const std::string& binary, int cols = 80, int rows = 25);
  // The pane's text, rows joined by "\n"; with escapes, colours as SGR codes.
  std::string capture(bool escapes = false);
  // One row of the pane (1-based), trailing blanks removed.
  std::string row(int r);
  // Waits until capture() contains `text`; false after timeout_ms.
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // Waits until capture() no longer contains `text`.
  bool wait_gone(const std::string& text, int timeout_ms = 10000);
  void keys(const std::vector<std::string>& key_names);  // send-keys
  void text(const std::string& utf8);                    // send-keys -l
  std::string display(const std::string& format);        // display-message -p
  bool resize(int cols, int rows);
};
