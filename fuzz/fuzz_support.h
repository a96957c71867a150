// What the fuzz targets share: a check that holds in every build type, the
// split of input into text lines as the file layer hands them out, and a
// temporary folder to run in.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/dosfile.h"

// The fuzz build is made with NDEBUG, where assert() checks nothing; this
// check ends the run with the failed condition, so libFuzzer keeps the input
// that broke it.
#define FUZZ_CHECK(cond)                                                                  \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);      \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// Splits text into lines: CR LF or LF ends a line, a last line without one
// still counts, a line keeps at most DOS_LINE_MAX bytes.
template <class F>
void fuzz_each_line(std::string_view text, F&& take) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > DOS_LINE_MAX) line = line.substr(0, DOS_LINE_MAX);
    take(line);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
  }
}

// Makes a new folder under $TMPDIR (or /tmp) the current one, once per run.
inline void fuzz_enter_temp_folder(const char* tag) {
  static bool done = false;
  if (done) return;
  const char* tmp = getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
  if (!mkdtemp(path.data()) || chdir(path.c_str()) != 0) abort();
  done = true;
}
