// Reading the catalogue: pages, titles, topic lines, the screenful limit,
// the empty-page skip and the lesson name of a topic line.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/child_run.h"
#include "tests/support/dos_text.h"
#include "tests/support/in_temp_dir.h"
#include "tutor/files/catalogue.h"

// Holds one open catalogue whose read position every call moves on. The tests therefore keep to an
// order: write, find a page, read its title, then its topics.
struct CatalogueTest : InTempDir {
  Catalogue cat;
  void TearDown() override {
    // The catalogue is closed while its folder is still set up, before the base class takes that
    // down. Some tests get here without having opened it, so closing must accept that.
    catalogue_close(&cat);
    InTempDir::TearDown();
  }
  // Writes the file and opens it in one step, so a test that writes twice has to close the
  // catalogue in between.
  void write(const std::string& bytes, const char* name = "Katalog.alb") {
    ASSERT_TRUE(dir.write_file(name, bytes));
    ASSERT_EQ(catalogue_open(&cat), 0);
  }
};

TEST_F(CatalogueTest, PagesTitlesAndTopics) {
  // The intro line stands before the first header and must be passed over by the page search. A
  // topic line is kept as it is, with its blanks or tab.
  write(dos_text({"intro line", "[1]", "First title", "POLE  one", "SKAN\ttwo", "x[ ]y", "Second", "PRIEM three"}));
  std::string title;
  TopicScreen s;
  ASSERT_TRUE(catalogue_find_page(&cat));
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  EXPECT_EQ(title, "First title");
  catalogue_read_topics(&cat, &s);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.lines[0], "POLE  one");
  EXPECT_EQ(s.lines[1], "SKAN\ttwo");
  EXPECT_FALSE(s.continues);
  // The header "x[ ]y" was read and dropped: the title follows at once.
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  EXPECT_EQ(title, "Second");
  catalogue_read_topics(&cat, &s);
  ASSERT_EQ(s.count, 1);
  EXPECT_EQ(s.lines[0], "PRIEM three");
  EXPECT_FALSE(catalogue_read_title(&cat, &title));
  EXPECT_FALSE(catalogue_find_page(&cat));
  // Both calls above fail because the file has ended. The error code of 0 tells that apart from a
  // failed read.
  EXPECT_EQ(catalogue_error(&cat), 0);
}

TEST_F(CatalogueTest, FileNameWithoutRegardToCase) {
  write(dos_text({"[1]", "T", "A"}), "KATALOG.ALB");
  EXPECT_TRUE(catalogue_find_page(&cat));
}

TEST_F(CatalogueTest, NoFileIsAnError) {
  EXPECT_NE(catalogue_open(&cat), 0);
}

TEST_F(CatalogueTest, HeaderNeedsBothBrackets) {
  EXPECT_TRUE(catalogue_is_header("[Страница 1]"));
  // The brackets may stand anywhere in the line and in either order, as long as both are there.
  EXPECT_TRUE(catalogue_is_header("a]b[c"));
  EXPECT_FALSE(catalogue_is_header("[open"));
  EXPECT_FALSE(catalogue_is_header("close]"));
  EXPECT_FALSE(catalogue_is_header(""));
}

TEST_F(CatalogueTest, TitleCutTo79) {
  write(dos_text({"[1]", std::string(100, 't'), "A"}));
  std::string title;
  ASSERT_TRUE(catalogue_find_page(&cat));
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  EXPECT_EQ(title, std::string(79, 't'));
}

// An empty page ends at the next page's header line, so that page is
// passed over as well and the search goes on to the one after it.
TEST_F(CatalogueTest, EmptyPageSkipsThePageAfterIt) {
  write(dos_text({"[1]", "Empty", "[2]", "Skipped", "B", "[3]", "Third", "C"}));
  std::string title;
  TopicScreen s;
  ASSERT_TRUE(catalogue_find_page(&cat));
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  // Reading the topics of "Empty" takes the line "[2]" and finds no topics. The search then starts
  // at "Skipped", so the next header it meets is "[3]".
  catalogue_read_topics(&cat, &s);
  EXPECT_EQ(s.count, 0);
  ASSERT_TRUE(catalogue_find_page(&cat));
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  EXPECT_EQ(title, "Third");
}

// The text in after is added as it stands, so it must bring its own CR LF. An empty one makes the
// page end with the file.
static std::string long_page(int topics, const char* after) {
  std::string text = dos_text({"[1]", "Long"});
  for (int i = 1; i <= topics; ++i) text += "L" + std::to_string(i) + " topic\r\n";
  return text + after;
}

TEST_F(CatalogueTest, LongPageComesAScreenfulAtATime) {
  // With 25 topics the first call gives 21 and the second the other 4. The second call also takes
  // the header "[2]", which is why the title can be read next without a page search.
  write(long_page(25, "[2]\r\nNext\r\nN1\r\n"));
  std::string title;
  TopicScreen s;
  ASSERT_TRUE(catalogue_find_page(&cat));
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  catalogue_read_topics(&cat, &s);
  ASSERT_EQ(s.count, TOPIC_SCREEN_LINES);
  EXPECT_EQ(s.lines[0], "L1 topic");
  EXPECT_EQ(s.lines[20], "L21 topic");
  EXPECT_TRUE(s.continues);
  catalogue_read_topics(&cat, &s);
  ASSERT_EQ(s.count, 4);
  EXPECT_EQ(s.lines[0], "L22 topic");
  EXPECT_EQ(s.lines[3], "L25 topic");
  EXPECT_FALSE(s.continues);
  ASSERT_TRUE(catalogue_read_title(&cat, &title));
  EXPECT_EQ(title, "Next");
}

TEST_F(CatalogueTest, ExactlyAScreenfulDoesNotContinue) {
  // After 21 topics the reader must find out what follows before it sets continues. Both a new
  // header and the end of the file mean that the page is over.
  for (const char* after : {"[2]\r\nNext\r\nN1\r\n", ""}) {
    // The second round opens the catalogue again, so the one from the round before is closed
    // first.
    catalogue_close(&cat);
    write(long_page(21, after));
    std::string title;
    TopicScreen s;
    ASSERT_TRUE(catalogue_find_page(&cat));
    ASSERT_TRUE(catalogue_read_title(&cat, &title));
    catalogue_read_topics(&cat, &s);
    EXPECT_EQ(s.count, 21);
    EXPECT_FALSE(s.continues) << after;
  }
}

TEST(TopicLessonName, EndsAtBlankOrTab) {
  struct { const char* line; const char* name; } cases[] = {
      {"POLE Двухзвенные поля", "POLE"}, {"SKAN\tСканирование", "SKAN"}, {"A\tB C", "A"},
      {"AB C\tD", "AB"},                   {" leading blank", ""},          {"WHOLE", "WHOLE"},
      {"", ""},
  };
  // The name ends at whichever comes first, blank or tab: "A\tB C" gives "A" and "AB C\tD" gives
  // "AB". A leading blank ends it at once and leaves it empty.
  for (auto& c : cases) EXPECT_EQ(topic_lesson_name(c.line), c.name) << c.line;
}

// Everything a walk of the catalogue gives, read after read: what the
// topic choice sees from the file and the checker sees from the bytes.
static std::string catalogue_walk(Catalogue* cat) {
  std::string out, title;
  TopicScreen s;
  bool header_read = false;
  while (header_read || catalogue_find_page(cat)) {
    header_read = false;
    out += "page@" + std::to_string(cat->line_number);
    if (!catalogue_read_title(cat, &title)) {
      out += " no title\n";
      continue;
    }
    out += " title=" + title + "\n";
    do {
      catalogue_read_topics(cat, &s);
      for (int i = 0; i < s.count; ++i) out += "  " + std::to_string(s.numbers[i]) + ":" + s.lines[i] + "\n";
      out += s.continues ? "  more\n" : cat->ended_by_header ? "  header@" + std::to_string(cat->line_number) + "\n" : "  end\n";
      header_read = !s.continues && s.count > 0 && cat->ended_by_header;
    } while (s.continues);
  }
  return out;
}

TEST_F(CatalogueTest, BytesInMemoryReadAsTheFile) {
  std::string many = "[1]\r\nLong page\r\n";
  for (int i = 1; i <= TOPIC_SCREEN_LINES + 2; ++i) many += "T" + std::to_string(i) + "\r\n";
  const std::string cases[] = {
      dos_text({"intro", "[1]", "First", "POLE one", "[2]", "Second", "SKAN two"}),
      "[1]\nLF only\nA\n[2]\r\nmixed\rCR inside\nB",                   // LF lines, a lone CR, no last line end
      "[1]\r\nT\r\n" + std::string(300, 'x') + "\r\n[2]\r\nU\r\nV\r",   // a line over 255 bytes, a CR at the end
      "[1]\r\nT\r\nA\r\n\x1a[2]\r\nU\r\nB\r\n",                          // byte 1Ah ends the text
      "[1]\r\nEmpty\r\n[2]\r\nSkipped\r\nB\r\n[3]\r\nShown\r\nC\r\n",     // an empty page skips the next
      "[1]\r\n", "", "no header\r\n",
      many,
      many + "[2]\r\nNext\r\nX\r\n",
  };
  for (const std::string& bytes : cases) {
    write(bytes);
    std::string from_file = catalogue_walk(&cat);
    catalogue_close(&cat);
    Catalogue mem;
    catalogue_open_bytes(&mem, bytes);
    EXPECT_EQ(catalogue_walk(&mem), from_file) << bytes;
    catalogue_close(&mem);
  }
  // The line numbers themselves: the topic held over to the second screen
  // keeps its own (header 1, title 2, T1 on line 3).
  Catalogue mem;
  catalogue_open_bytes(&mem, many);
  std::string walk = catalogue_walk(&mem);
  EXPECT_NE(walk.find("  more\n  24:T22\n  25:T23\n  end\n"), std::string::npos) << walk;
}
