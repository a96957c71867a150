// Arbitrary bytes as a text file read through the file layer: the lines are
// exactly the file's text up to byte 1Ah, split at LF, each without its CR
// before the LF (or before the end) and cut to DOS_LINE_MAX bytes; the same
// file read in DOS_RECORD-byte records gives back every byte. Runs in a
// temporary folder of its own.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/base/dosfile.h"

// The lines a reader of the text must see.
static std::vector<std::string> expected_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  fuzz_each_line(bytes.substr(0, bytes.find(DOS_EOF_BYTE)), [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_temp_folder("fuzz-dos-lines");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FILE* f = fopen("TEXT.ALB", "wb");  // no sync: speed matters here, not safety
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  DosFile in;
  FUZZ_CHECK(dos_open_read(&in, "text.alb") == 0);  // any spelling of the name
  std::vector<std::string> got;
  std::string line;
  while (dos_read_line(&in, &line)) {
    FUZZ_CHECK(line.size() <= DOS_LINE_MAX);
    FUZZ_CHECK(got.size() <= size);  // every line takes at least one byte
    got.push_back(line);
  }
  FUZZ_CHECK(line.empty());
  FUZZ_CHECK(dos_at_end(&in));
  FUZZ_CHECK(!dos_read_line(&in, &line));  // the end stays the end
  FUZZ_CHECK(got == expected_lines(bytes));

  // Records see the bytes as they are, 1Ah included.
  FUZZ_CHECK(dos_size(&in) == int64_t(size));
  std::string whole;
  char record[DOS_RECORD];
  for (int64_t at = 0;; at += DOS_RECORD) {
    int n = -1;
    FUZZ_CHECK(dos_read_at(&in, at, record, DOS_RECORD, &n) == 0);
    FUZZ_CHECK(n >= 0 && n <= DOS_RECORD);
    whole.append(record, size_t(n));
    if (n < DOS_RECORD) break;
  }
  FUZZ_CHECK(whole == bytes);
  FUZZ_CHECK(dos_close(&in) == 0);
  return 0;
}
