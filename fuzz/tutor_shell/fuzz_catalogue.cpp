// Arbitrary bytes as "Katalog.alb": every page and screenful is read the way
// the topic choice reads them, and each line goes through the lesson-name,
// value and number readers. Runs in a temporary folder of its own.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/dosfile.h"
#include "tutor/screen/line_input.h"
#include "tutor/files/number_text.h"
#include "tutor/files/catalogue.h"

static void check_line(const std::string& line) {
  // The name is the line's start, up to (not into) the first blank or Tab.
  std::string_view name = topic_lesson_name(line);
  FUZZ_CHECK(name.size() <= line.size());
  FUZZ_CHECK(line.compare(0, name.size(), name) == 0);
  FUZZ_CHECK(name.find(' ') == std::string_view::npos && name.find('\t') == std::string_view::npos);
  FUZZ_CHECK(name.size() == line.size() || line[name.size()] == ' ' || line[name.size()] == '\t');
  std::string value = line_value(line);
  FUZZ_CHECK(value.size() <= line.size());
  size_t used = 0;
  number_read(line, &used);
  FUZZ_CHECK(used <= line.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_temp_folder("fuzz-catalogue");
  FILE* f = fopen(CATALOGUE_NAME, "wb");  // no sync: speed matters here, not safety
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  Catalogue cat;
  if (catalogue_open(&cat) != 0) return 0;
  std::string title;
  TopicScreen screen;
  // Every page once, as Page Down goes through them: a page with topic
  // lines ends at the next page's header line, an empty one sends the search
  // on. Each round reads at least the title line, so this ends.
  bool at_page = catalogue_find_page(&cat);
  while (at_page && catalogue_read_title(&cat, &title)) {
    FUZZ_CHECK(title.size() <= TITLE_MAX);
    check_line(title);
    int shown = 0;
    do {
      catalogue_read_topics(&cat, &screen);
      FUZZ_CHECK(screen.count >= 0 && screen.count <= TOPIC_SCREEN_LINES);
      for (int i = 0; i < screen.count; ++i) {
        FUZZ_CHECK(screen.lines[i].size() <= DOS_LINE_MAX);
        check_line(screen.lines[i]);
      }
      shown += screen.count;
    } while (screen.continues);
    at_page = shown > 0 || catalogue_find_page(&cat);
  }
  catalogue_close(&cat);
  return 0;
}
