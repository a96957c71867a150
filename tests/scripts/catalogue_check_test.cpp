// scripts/check-catalogue.sh, the build's check of the Russian catalogue,
// on a small template and translation: a complete one compiles; a message
// without its Russian, a fuzzy one, one no source has any more and one
// whose translation takes other arguments stop the build, naming it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"  // run_command

namespace {

// The c-format message is what lets the cases below cover a translation with other arguments.
const char POT[] =
    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
    "#: tutor-course/a.cpp:1\nmsgid \"no catalogue\"\nmsgstr \"\"\n\n"
    "#: tutor-course/a.cpp:2\n#, c-format\nmsgid \"%s: cannot be read\"\nmsgstr \"\"\n";

// Ends with a blank line, so entries can be appended directly. The plural rule gives form 0 for 1
// and 21, form 1 for 2 and 22, and form 2 for 5, 11 and 12.
const char HEADER[] =
    "msgid \"\"\nmsgstr \"\"\n\"Language: ru\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n";
// Starts at its msgid with no comment line, so the fuzzy case can put its flag directly in front.
const char CATALOGUE[] = "msgid \"no catalogue\"\nmsgstr \"нет каталога\"\n\n";
const char READ[] = "#, c-format\nmsgid \"%s: cannot be read\"\nmsgstr \"%s: не читается\"\n\n";

struct CatalogueCase {
  const char* name;
  std::string po;
  bool passes;
  // Empty for the passing case: find("") returns 0, never npos, so that check then holds whatever
  // the output.
  const char* says;  // in the failure's output
};

TEST(CatalogueCheck, PassesACompleteCatalogueAndNamesWhatIsMissing) {
  if (run_command({"sh", "-c", "command -v msgmerge && command -v msgattrib && command -v msgfmt"}) != 0)
    GTEST_SKIP() << "the gettext tools are missing (package gettext)";
  const CatalogueCase cases[] = {
      {"complete", std::string(HEADER) + CATALOGUE + READ, true, ""},
      {"a message without its Russian", std::string(HEADER) + CATALOGUE, false, "%s: cannot be read"},
      {"an empty translation", std::string(HEADER) + CATALOGUE + "#, c-format\nmsgid \"%s: cannot be read\"\nmsgstr \"\"\n",
       false, "not translated"},
      {"a fuzzy one", std::string(HEADER) + "#, fuzzy\n" + CATALOGUE + READ, false, "fuzzy"},
      {"one no source has", std::string(HEADER) + CATALOGUE + READ + "msgid \"gone\"\nmsgstr \"нет\"\n", false,
       "in no source any more"},
      {"other arguments", std::string(HEADER) + CATALOGUE + "#, c-format\nmsgid \"%s: cannot be read\"\nmsgstr \"%d: не читается\"\n",
       false, "format specifications"},
  };
  for (const CatalogueCase& c : cases) {
    // A new folder for each case, so the x.mo compiled by the complete one cannot be found by
    // those that must fail.
    TempDir d;
    ASSERT_TRUE(d.write_file("x.pot", POT));
    ASSERT_TRUE(d.write_file("ru.po", c.po));
    std::string out;
    // After sh -c the first argument becomes $0, here the script's path; $1 to $3 are the
    // template, the translation and the output. The test does not create share/ru itself.
    int status = run_command({"sh", "-c", "sh \"$0\" \"$1\" \"$2\" \"$3\" 2>&1", source_path("scripts/check-catalogue.sh"),
                              d.file("x.pot"), d.file("ru.po"), d.file("share/ru/x.mo")},
                             &out);
    EXPECT_EQ(status == 0, c.passes) << c.name << "\n" << out;
    // A refused catalogue must leave no compiled file behind, besides giving a non-zero status.
    EXPECT_EQ(d.exists("share/ru/x.mo"), c.passes) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.name << "\n" << out;
  }
}

}  // namespace
