// Tests of the teacher tools run their screens in a child process inside a
// temporary folder, on a key script, and read the last screen and the files
// afterwards.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <string_view>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "platform/text/text_scripted.h"
#include "tests/support/child_run.h"
#include "tests/support/screen_rows.h"

// Exit status of a child whose body returned before the script ran out.
enum { RUN_RETURNED = 40 };

class TutorFolder : public ::testing::Test {
 protected:
  TempDir dir, out;
  std::string dump_path = out.file("screen.dump");
  TextDump dump{};
  std::string child_output;

  // Runs body() in the child on the key script; body may end the program
  // itself with text_exit(status). Loads the child's last screen.
  template <class F>
  int run(const Script& s, F&& body) {
    std::string path = dump_path;
    auto child = [&s, &body, path] {
      text_use_script(s, path.c_str());
      std::string err;
      if (!text_start(&err)) text_exit(99);
      body();
      text_exit(RUN_RETURNED);
    };
    int status = run_in_child(dir.path.c_str(), std::move(child), &child_output, 60);
    EXPECT_TRUE(text_load_dump(dump_path.c_str(), &dump)) << child_output;
    return status;
  }

  // A row of the loaded screen as UTF-8, blanks at its end dropped.
  static std::string row(int r, int page = 0) {
    return without_trailing_blanks(cp866_to_utf8(text_row_bytes(page, r)));
  }
  // Whether the UTF-8 text stands on screen row r at column c.
  static bool shows(int r, int c, std::string_view utf8, int page = 0) {
    std::string want = utf8_to_cp866(utf8);
    std::string_view line = text_row_bytes(page, r);
    return line.substr(size_t(c - 1), want.size()) == want;
  }
  std::string contents(std::string_view name) const {
    std::string s;
    EXPECT_TRUE(dir.read_file(name, &s)) << name;
    return s;
  }
  // CP866 bytes of a UTF-8 text (for file contents).
  static std::string c(std::string_view utf8) { return utf8_to_cp866(utf8); }
};

// A script from pieces of UTF-8 text ("\r" is Enter) and extended keys.
inline Script keys(std::initializer_list<std::string_view> texts) {
  Script s;
  for (std::string_view t : texts) script_text(&s, t);
  return s;
}
