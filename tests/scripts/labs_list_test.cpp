// labs.txt is the one list of labs that the build, the packages, the
// scripts and the browser tests read. What still has to exist once per lab
// is held to it here: each lab of the list has its folder with its program
// and icon, its desktop entry, its man page and a link on tutor-web's page,
// and no desktop entry or page link names a lab outside the list.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/labs_list.h"

namespace {

bool exists(const std::string& relative) {
  struct stat st{};
  return stat(source_path(relative).c_str(), &st) == 0;
}

// The names of docs/desktop/*.desktop without the extension.
std::set<std::string> desktop_entries() {
  std::set<std::string> names;
  DIR* dir = opendir(source_path("docs/desktop").c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    static const std::string ext = ".desktop";
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
      names.insert(name.substr(0, name.size() - ext.size()));
  }
  closedir(dir);
  return names;
}

// The labs tutor-web's page links to: every href="labs/NAME/".
std::set<std::string> page_links() {
  std::set<std::string> names;
  std::string page = file_bytes(source_path("tutor-web/page/index.html"));
  static const std::regex link("href=\"labs/([^/\"]+)/\"");
  for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(LabsList, EveryLabHasItsFolderEntryManPageAndLink) {
  std::vector<std::string> labs = labs_list();
  ASSERT_FALSE(labs.empty());
  std::set<std::string> entries = desktop_entries(), links = page_links();
  for (const std::string& lab : labs) {
    EXPECT_TRUE(exists(lab + "/main.cpp")) << lab << ": no " << lab << "/main.cpp";
    std::string cmake = file_bytes(source_path(lab + "/CMakeLists.txt"));
    EXPECT_NE(cmake.find("add_lab_icon(" + lab + " "), std::string::npos) << lab << ": no add_lab_icon";
    EXPECT_TRUE(exists("docs/man/" + lab + ".1")) << lab << ": no docs/man/" << lab << ".1";
    EXPECT_TRUE(entries.count(lab)) << lab << ": no docs/desktop/" << lab << ".desktop";
    EXPECT_TRUE(links.count(lab)) << lab << ": tutor-web/page/index.html has no link to labs/" << lab << "/";
  }
}

TEST(LabsList, NothingOutsideTheListIsALab) {
  std::vector<std::string> labs = labs_list();
  std::set<std::string> listed(labs.begin(), labs.end());
  EXPECT_EQ(listed.size(), labs.size()) << "a lab is named twice in labs.txt";
  for (const std::string& name : desktop_entries())
    EXPECT_TRUE(listed.count(name)) << "docs/desktop/" << name << ".desktop is not a lab of labs.txt";
  for (const std::string& name : page_links())
    EXPECT_TRUE(listed.count(name)) << "tutor-web/page/index.html links to labs/" << name << "/, not a lab of labs.txt";
}

}  // namespace
