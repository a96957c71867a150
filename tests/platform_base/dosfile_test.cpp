/*
 * Checks the file layer against real files in the test's own folder: how a name finds its file,
 * how bytes become lines and lines become bytes, what a name pattern matches, and what replacing a
 * file does to its permissions. Most tests put exact bytes on disk through the fixture's dir, run
 * one dos_ call with a relative name, and compare the result with contents(), dir.list() or stat.
 * Reading tests go through read_all, which also checks that the text ended without an error. The
 * umask belongs to the whole process, so a test that changes it puts it back before any check that
 * can leave the test.
 */
#include <algorithm>
#include <cerrno>

#include "tests/platform_base/dos_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// POSIX umask() has no read-only form: it sets a new mask and returns the old one. The second call
// restores it at once, since a file created in between would get no mask at all.
unsigned current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// Collects lines until dos_read_line returns false, which it does on a read error as well as at
// the end. The dos_at_end and dos_close checks tell the two apart; without them a broken read
// would look like a short file. The checks are EXPECT because gtest's ASSERT macros need a
// function that returns void.
Lines read_all(const char* name) {
  DosFile f;
  Lines lines;
  EXPECT_EQ(dos_open_read(&f, name), 0);
  std::string line;
  while (dos_read_line(&f, &line)) lines.push_back(line);
  EXPECT_TRUE(dos_at_end(&f));
  EXPECT_EQ(dos_close(&f), 0);
  return lines;
}

using DosNames = DosFolder;

TEST_F(DosNames, OpenFindsAnySpellingAndPrefersTheExactOne) {
  ASSERT_TRUE(dir.write_file("Katalog.alb", "one\r\n"));
  EXPECT_EQ(read_all("KATALOG.ALB"), Lines{"one"});
  EXPECT_EQ(read_all("katalog.alb"), Lines{"one"});
  EXPECT_EQ(dos_resolve("KATALOG.ALB"), "Katalog.alb");
  EXPECT_TRUE(dos_exists("kAtAlOg.AlB"));
  EXPECT_FALSE(dos_exists("katalog.al"));

  // Now four files differ only in case, which needs a case-sensitive file system. Capitals come
  // before small letters in byte order (A is 41h, a is 61h), so the order is KATALOG.ALB,
  // KaTaLoG.alb, Katalog.alb, katalog.ALB. KATALOG.ALB is created last, so creation order cannot
  // explain its being chosen below.
  ASSERT_TRUE(dir.write_file("katalog.ALB", "three\r\n"));
  ASSERT_TRUE(dir.write_file("KaTaLoG.alb", "four\r\n"));
  ASSERT_TRUE(dir.write_file("KATALOG.ALB", "two\r\n"));
  EXPECT_EQ(read_all("KATALOG.ALB"), Lines{"two"});
  EXPECT_EQ(read_all("Katalog.alb"), Lines{"one"});
  // No exact spelling: the first in byte order, whatever the folder's order.
  EXPECT_EQ(dos_resolve("kATALOG.alb"), "KATALOG.ALB");
  EXPECT_EQ(read_all("kATALOG.alb"), Lines{"two"});
}

TEST_F(DosNames, MissingFileAndAFolderAreRefused) {
  DosFile f;
  EXPECT_EQ(dos_open_read(&f, "none.txt"), ENOENT);
  EXPECT_FALSE(dos_is_open(&f));
  ASSERT_EQ(mkdir(dir.file("sub.alb").c_str(), 0755), 0);
  EXPECT_EQ(dos_open_read(&f, "SUB.ALB"), EISDIR);
  EXPECT_FALSE(dos_is_open(&f));
  // The explicit length 3 keeps the zero byte inside the name; a plain C string would stop there
  // and ask for a file called "a".
  EXPECT_EQ(dos_open_read(&f, std::string_view("a\0b", 3)), ENOENT);
}

TEST_F(DosNames, CreatingUsesTheExistingSpellingOrTheProgramsOwn) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "New.Txt", DOS_TRUNCATE), 0);
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(dir.list(), Lines{"New.Txt"});

  ASSERT_TRUE(dir.write_file("GOS.ISP", "old\r\n"));
  // The file is found under another spelling and emptied in place. Had the name been taken
  // literally, the listing below would show both gos.isp and GOS.ISP.
  ASSERT_EQ(dos_create(&f, "gos.isp", DOS_TRUNCATE), 0);
  ASSERT_EQ(dos_write_line(&f, "new"), 0);
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(dir.list(), (Lines{"GOS.ISP", "New.Txt"}));
  EXPECT_EQ(contents("GOS.ISP"), "new\r\n");
}

TEST_F(DosNames, ExclusiveCreateNeverTakesAnotherFile) {
  ASSERT_TRUE(dir.write_file("OT120000.stu", "first\r\n"));
  DosFile f;
  EXPECT_EQ(dos_create(&f, "OT120000.stu", DOS_EXCLUSIVE), EEXIST);
  // To a case-sensitive file system this spelling is a free name, so the refusal has to come from
  // a comparison that ignores case.
  EXPECT_EQ(dos_create(&f, "ot120000.STU", DOS_EXCLUSIVE), EEXIST);
  EXPECT_FALSE(dos_is_open(&f));
  EXPECT_EQ(contents("OT120000.stu"), "first\r\n");
  ASSERT_EQ(dos_create(&f, "OT120001.stu", DOS_EXCLUSIVE), 0);
  EXPECT_EQ(dos_close(&f), 0);
}

TEST_F(DosNames, AppendKeepsWhatIsThere) {
  ASSERT_TRUE(dir.write_file("log.txt", "a\r\n"));
  DosFile f;
  ASSERT_EQ(dos_create(&f, "LOG.TXT", DOS_APPEND), 0);
  ASSERT_EQ(dos_write_line(&f, "b"), 0);
  // dos_write adds no CR LF, so the file ends right after "c", unlike the line before it.
  ASSERT_EQ(dos_write(&f, "c"), 0);
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(contents("log.txt"), "a\r\nb\r\nc");
}

struct LineCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

TEST_F(DosFolder, TextLines) {
  const std::string x255(255, 'x'), x300(300, 'x');
  // The limit of 255 counts the bytes of a line without its ending: 255 x's then CR LF stay whole,
  // while 254 x's, a CR and "y" lose the "y", the CR being byte 255. What is cut off is dropped
  // and does not start another line. The literals are split after \x1A because a hex escape takes
  // in every hex digit that follows, so a "b" directly after it would become part of the number.
  const LineCase cases[] = {
      {"two lines", "a\r\nb\r\n", {"a", "b"}},
      {"last line without CR LF", "a\r\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"one empty line", "\r\n", {""}},
      {"empty lines kept", "\r\n\r\nz\r\n", {"", "", "z"}},
      {"1Ah ends the text", "a\x1A" "b\r\nc\r\n", {"a"}},
      {"1Ah alone on a line", "x\r\n\x1A\r\nrest\r\n", {"x"}},
      {"1Ah first", "\x1A" "abc", {}},
      {"long line cut at 255", x300 + "\r\nnext\r\n", {x255, "next"}},
      {"255 bytes then CR LF", x255 + "\r\nz", {x255, "z"}},
      {"254 bytes and a CR inside", std::string(254, 'x') + "\ry\r\n", {std::string(254, 'x') + "\r"}},
      {"bare LF ends a line too", "a\nb\n", {"a", "b"}},
      {"lone CR inside a line", "a\rb\r\n", {"a\rb"}},
      {"CR at the very end", "a\r", {"a"}},
      {"control bytes and CP866", "\x01\t\x80\xFF\r\n", {"\x01\t\x80\xFF"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(dir.write_file("t.txt", c.bytes));
    EXPECT_EQ(read_all("t.txt"), c.lines);
  }
}

TEST_F(DosFolder, LinesAcrossTheBufferBoundary) {
  // CR at the last byte of one buffer load and LF at the first of the next.
  std::string bytes(DOS_BUF - 1, 'a');
  bytes += "\r\nb\r\n";
  ASSERT_TRUE(dir.write_file("t.txt", bytes));
  Lines got = read_all("t.txt");
  // The count is the real check here. The first line is cut at 255 bytes, so a CR wrongly kept at
  // its end would not show, but an ending taken as two would add an empty line.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(255, 'a'));
  EXPECT_EQ(got[1], "b");
}

TEST_F(DosFolder, WrittenLinesAreCrLfAndLargeWritesWhole) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "out.txt", DOS_TRUNCATE), 0);
  ASSERT_EQ(dos_write_line(&f, "\x8F\xE0\xA8"), 0);
  // Larger than the buffer and not a multiple of it, so the write has both full buffers and a
  // remainder of 17 bytes.
  std::string big(3 * DOS_BUF + 17, 'q');
  ASSERT_EQ(dos_write(&f, big), 0);
  // The 5 is three bytes of text plus CR LF. The size is asked before the close, so it has to
  // count bytes still waiting in the buffer too.
  EXPECT_EQ(dos_size(&f), int64_t(5 + big.size()));
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(contents("out.txt"), "\x8F\xE0\xA8\r\n" + big);
  EXPECT_EQ(dos_close(&f), 0);  // closing twice does nothing
}

TEST_F(DosFolder, RecordsByOffset) {
  std::string bytes;
  // The values wrap after 255, so byte 282 is 1Ah (282 - 256 = 26). It lies in the part read below
  // and must come back as data, though in text it would end the file.
  for (int i = 0; i < 300; ++i) bytes.push_back(char(i));
  ASSERT_TRUE(dir.write_file("LESSON.ALB", bytes));
  DosFile f;
  ASSERT_EQ(dos_open_read(&f, "lesson.alb"), 0);
  EXPECT_EQ(dos_size(&f), 300);
  char rec[DOS_RECORD];
  int got = -1;
  ASSERT_EQ(dos_read_at(&f, DOS_RECORD, rec, DOS_RECORD, &got), 0);
  EXPECT_EQ(got, DOS_RECORD);
  EXPECT_EQ(std::string(rec, size_t(got)), bytes.substr(DOS_RECORD, DOS_RECORD));
  ASSERT_EQ(dos_read_at(&f, 2 * DOS_RECORD, rec, DOS_RECORD, &got), 0);
  EXPECT_EQ(got, 300 - 2 * DOS_RECORD);
  EXPECT_EQ(std::string(rec, size_t(got)), bytes.substr(2 * DOS_RECORD));
  // An offset past the end is no error: the call succeeds with 0 bytes. A negative offset is
  // refused.
  ASSERT_EQ(dos_read_at(&f, 1000, rec, DOS_RECORD, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(dos_read_at(&f, -1, rec, DOS_RECORD, &got), EINVAL);
  EXPECT_EQ(dos_close(&f), 0);
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(DosPattern, StarQuestionMarkAndCase) {
  // As in DOS, "*.*" and "KATALOG.*" also match names without a dot. Each question mark needs a
  // character of its own: six of them match 123456 but not 12345. "A*B*C" must reach the end of
  // the name, so "aXXbYY" fails for want of a final c.
  const MatchCase cases[] = {
      {"*.STU", "OT120000.stu", true}, {"*.stu", "OT1.STU", true},  {"*.STU", "OT1.stux", false},
      {"*.STU", "stu", false},         {"OT??????.STU", "OT123456.stu", true},
      {"OT??????.STU", "OT12345.stu", false}, {"*", "anything", true}, {"*.*", "README", true},
      {"*.*", "a.b", true},            {"A*B*C", "aXXbYYc", true},  {"A*B*C", "aXXbYY", false},
      {"*.ALB", "Katalog.alb", true},  {"KATALOG.*", "katalog", true}, {"?", "", false},
      {"", "", true},                  {"a*", "a", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST_F(DosFolder, ListingSortsAndSkipsFoldersAndHiddenFiles) {
  for (const char* n : {"OT2.STU", "OT1.stu", "a.txt", ".OT3.stu.123.tmp", ".hidden.stu"})
    ASSERT_TRUE(dir.write_file(n, "x"));
  ASSERT_EQ(mkdir(dir.file("dir.stu").c_str(), 0755), 0);
  EXPECT_EQ(dos_list("*.STU"), (Lines{"OT1.stu", "OT2.STU"}));
  // Byte order again: "O" (4Fh) comes before "a" (61h), so a.txt is last.
  EXPECT_EQ(dos_list("*.*"), (Lines{"OT1.stu", "OT2.STU", "a.txt"}));
  EXPECT_TRUE(dos_list("*.ALB").empty());
}

// Another folder is listed and its names resolved without a change of the
// current folder, by the same rules as the current one.
TEST_F(DosFolder, ListingAndResolvingInAnotherFolder) {
  ASSERT_EQ(mkdir(dir.file("course").c_str(), 0755), 0);
  for (const char* n : {"course/OT2.STU", "course/ot1.stu", "course/Katalog.alb", "course/.hidden.stu", "here.stu"})
    ASSERT_TRUE(dir.write_file(n, "x"));
  ASSERT_EQ(mkdir(dir.file("course/dir.stu").c_str(), 0755), 0);
  // One vector serves all the calls, so each must replace what the one before left, also when it
  // fails: after ENOENT the list is empty.
  Lines names;
  EXPECT_EQ(dos_list_in("course", "*.STU", &names), 0);
  EXPECT_EQ(names, (Lines{"OT2.STU", "ot1.stu"}));
  EXPECT_EQ(dos_list_in(dir.path + "/course/", "katalog.*", &names), 0);
  EXPECT_EQ(names, Lines{"Katalog.alb"});
  EXPECT_EQ(dos_list_in("", "*.stu", &names), 0);
  EXPECT_EQ(names, Lines{"here.stu"});
  EXPECT_EQ(dos_list_in("missing", "*", &names), ENOENT);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(dos_list_in("here.stu", "*", &names), ENOTDIR);
  // Every name of any kind, hidden ones too, but not "." and "..".
  EXPECT_EQ(dos_names_in("course", "*", &names), 0);
  // Sorted here so that the check does not depend on the order in which dos_names_in gives the
  // names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Lines{".hidden.stu", "Katalog.alb", "OT2.STU", "dir.stu", "ot1.stu"}));
  EXPECT_EQ(dos_names_in("course", "*.STU", &names), 0);
  EXPECT_EQ(names.size(), 4u);  // the hidden file and the folder dir.stu too
  EXPECT_EQ(dos_resolve("course/KATALOG.ALB"), "course/Katalog.alb");
  // A name that matches nothing comes back as it was given.
  EXPECT_EQ(dos_resolve("course/none.alb"), "course/none.alb");
  EXPECT_EQ(dir.list(), (Lines{"course", "here.stu"}));  // still the current folder
}

// The one comparison of DOS names: Latin letters without regard to case,
// every other byte as it is.
TEST(DosNameCompare, LatinLettersFoldOthersDoNot) {
  // The pair "@[" and "`{" differs by 20h in each byte, just as capitals differ from small
  // letters, so folding by clearing that bit alone would wrongly make them equal.
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Katalog.alb", "KATALOG.ALB", true}, {"ot093015zz.stu", "OT093015ZZ.STU", true},
      {"a", "b", false},                    {"abc", "ab", false},
      {"\xA0", "\x80", false},              // CP866 а and А: DOS kept their case
      {"@[", "`{", false},                  // the neighbours of the letters are no letters
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_same_name(c.a, c.b), c.same) << c.a << " ~ " << c.b;
    // Names are the same exactly when their capitals are equal, so code may compare either way and
    // get one answer.
    EXPECT_EQ(dos_name_capitals(c.a) == dos_name_capitals(c.b), c.same) << c.a << " ~ " << c.b;
  }
  EXPECT_EQ(dos_name_capitals("Ot1.stu\xA0"), "OT1.STU\xA0");
}

TEST_F(DosFolder, DeleteAnySpelling) {
  ASSERT_TRUE(dir.write_file("OT1.stu", "x"));
  EXPECT_EQ(dos_delete("ot1.STU"), 0);
  EXPECT_TRUE(dir.list().empty());
  EXPECT_EQ(dos_delete("ot1.STU"), ENOENT);
}

TEST_F(DosFolder, FreeBytesOfTheFolder) {
  // The amount can change at any moment as other programs write, so just its sign is checked.
  int64_t free_bytes = dos_free_bytes();
  EXPECT_GT(free_bytes, 0);
}

TEST_F(DosFolder, ReplaceCreatesAndReplacesKeepingTheSpelling) {
  ASSERT_EQ(dos_replace("PAROL.AOS", "abc\r\n"), 0);
  EXPECT_EQ(contents("PAROL.AOS"), "abc\r\n");
  ASSERT_EQ(dos_replace("parol.aos", "xyz\r\n"), 0);
  EXPECT_EQ(dir.list(), Lines{"PAROL.AOS"});
  EXPECT_EQ(contents("PAROL.AOS"), "xyz\r\n");
  ASSERT_EQ(dos_replace("PAROL.AOS", ""), 0);
  EXPECT_EQ(contents("PAROL.AOS"), "");
}

TEST_F(DosFolder, ReplaceKeepsThePermissionsOfTheOldFile) {
  ASSERT_EQ(dos_replace("new.txt", "x", 0640), 0);
  struct stat st;
  ASSERT_EQ(stat("new.txt", &st), 0);
  // The mask in force is taken into account: 022 leaves 0640 as it is, 077 would make it 0600.
  EXPECT_EQ(st.st_mode & 0777, 0640u & ~current_umask());
  ASSERT_EQ(chmod("new.txt", 0600), 0);
  ASSERT_EQ(dos_replace("NEW.TXT", "y"), 0);
  ASSERT_EQ(stat("new.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file that a replacement creates gets the permissions asked for less the
// umask, as any new file does: a course folder's umask 027 keeps others out.
TEST_F(DosFolder, ANewFileOfAReplacementTakesTheUmask) {
  const mode_t old_mask = umask(027);
  int made = dos_replace("NEW.TXT", "x");
  int made_open = dos_replace("OPEN.TXT", "x", 0666);
  // Restored before the ASSERTs, because a failed ASSERT returns from the test and would leave the
  // mask set for the tests after it.
  umask(old_mask);
  ASSERT_EQ(made, 0);
  ASSERT_EQ(made_open, 0);
  struct stat st;
  ASSERT_EQ(stat("NEW.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // 0666 less 027 is 0640: the group loses write and others lose everything.
  ASSERT_EQ(stat("OPEN.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The permission-setting replacement gives the file exactly the permissions
// asked for, whatever the old one had and whatever the umask.
TEST_F(DosFolder, ReplaceWithPermissionsSetsThemWhateverTheOldFile) {
  struct stat st;
  const mode_t old_mask = umask(0077);
  // A mask of 0077 would cut 0644 down to 0600, so finding 0644 below shows that the mode was set
  // past the umask. EXPECT lets the test go on to restore the mask even when this fails.
  EXPECT_EQ(dos_replace_mode("PAROL.AOS", "a\r\n", 0644), 0);
  umask(old_mask);
  ASSERT_EQ(stat("PAROL.AOS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // The old file is now wider than the mode asked for next; keeping its permissions, as
  // dos_replace does, would leave 0666.
  ASSERT_EQ(chmod("PAROL.AOS", 0666), 0);
  ASSERT_EQ(dos_replace_mode("parol.aos", "b\r\n", 0600), 0);
  ASSERT_EQ(stat("PAROL.AOS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(contents("PAROL.AOS"), "b\r\n");
  EXPECT_EQ(dir.list(), Lines{"PAROL.AOS"});
}

}  // namespace
