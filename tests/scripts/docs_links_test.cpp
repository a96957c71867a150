// The README and the guides in docs/ link each other, the man pages and
// their pictures by relative paths: every link and picture target names a
// file that exists, and a "#heading" part names a heading of that file, so
// a guide moved or renamed, or a heading reworded, cannot leave a reader at
// a dead link (here or in /usr/share/doc, where the same tree is installed).
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/text_lines.h"

namespace {

struct Link {
  int line;
  std::string target;  // as written, "#fragment" included
};

// The targets of [text](target) and ![alt](target), outside code: indented
// code blocks, fenced blocks and `inline code` are skipped.
std::vector<Link> markdown_links(const std::string& text) {
  std::vector<Link> links;
  bool fenced = false;
  bool blank_before = true;
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    bool blank = line.find_first_not_of(" \t") == std::string::npos;
    bool indented_code = line.rfind("    ", 0) == 0 && blank_before;
    if (!indented_code) blank_before = blank;
    if (fenced || indented_code) continue;
    bool in_code = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '`') in_code = !in_code;
      if (in_code || line[i] != ']' || i + 1 >= line.size() || line[i + 1] != '(') continue;
      size_t close = line.find(')', i + 2);
      if (close == std::string::npos) continue;
      links.push_back({number, line.substr(i + 2, close - i - 2)});
      i = close;
    }
  }
  return links;
}

// The anchor a heading gets: lower case, punctuation dropped, blanks as "-".
std::string heading_anchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_')
      anchor += char(std::tolower(c));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::vector<std::string> heading_anchors(const std::string& text) {
  std::vector<std::string> anchors;
  bool fenced = false;
  for (const std::string& line : text_lines(text)) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    size_t text_at = line.find_first_not_of('#');
    if (text_at == std::string::npos || line[text_at] != ' ') continue;
    anchors.push_back(heading_anchor(line.substr(text_at + 1)));
  }
  return anchors;
}

bool is_file(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// README.md and every docs/*.md, relative to the source tree.
std::vector<std::string> markdown_files() {
  std::vector<std::string> files = {"README.md"};
  DIR* dir = opendir(source_path("docs").c_str());
  if (!dir) return files;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0) files.push_back("docs/" + name);
  }
  closedir(dir);
  std::sort(files.begin() + 1, files.end());
  return files;
}

// The faults of one file's links: "FILE:LINE: target: cause".
std::vector<std::string> link_faults(const std::string& relative) {
  std::vector<std::string> faults;
  std::string folder = relative.find('/') == std::string::npos ? "" : relative.substr(0, relative.rfind('/') + 1);
  std::string text = file_bytes(source_path(relative));
  for (const Link& link : markdown_links(text)) {
    const std::string& t = link.target;
    std::string where = relative + ":" + std::to_string(link.line) + ": " + t + ": ";
    if (t.rfind("http://", 0) == 0 || t.rfind("https://", 0) == 0 || t.rfind("mailto:", 0) == 0) continue;
    if (t.empty() || t[0] == '/') {
      faults.push_back(where + "not a relative path");
      continue;
    }
    size_t hash = t.find('#');
    std::string path = t.substr(0, hash);
    std::string target_file = path.empty() ? relative : folder + path;
    if (!path.empty() && !is_file(source_path(target_file))) {
      faults.push_back(where + "no such file");
      continue;
    }
    if (hash == std::string::npos) continue;
    std::vector<std::string> anchors = heading_anchors(file_bytes(source_path(target_file)));
    if (std::find(anchors.begin(), anchors.end(), t.substr(hash + 1)) == anchors.end())
      faults.push_back(where + "no such heading in " + target_file);
  }
  return faults;
}

TEST(DocsLinks, LinksArePickedOutsideCodeOnly) {
  std::string text =
      "See [a guide](docs/a.md) and ![pic](docs/p.png).\n"
      "`[not](code.md)` but [yes](b.md#part)\n"
      "\n"
      "    [indented](code.md)\n"
      "```\n"
      "[fenced](code.md)\n"
      "```\n"
      "last [one](c.md)";
  std::vector<Link> links = markdown_links(text);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].target, "docs/a.md");
  EXPECT_EQ(links[1].target, "docs/p.png");
  EXPECT_EQ(links[2].target, "b.md#part");
  EXPECT_EQ(links[2].line, 2);
  EXPECT_EQ(links[3].target, "c.md");
  EXPECT_EQ(links[3].line, 8);
}

TEST(DocsLinks, HeadingsGiveTheirAnchors) {
  EXPECT_EQ(heading_anchor("tutor: for students"), "tutor-for-students");
  EXPECT_EQ(heading_anchor("Esc and ESCDELAY"), "esc-and-escdelay");
  EXPECT_EQ(heading_anchor("Behind a reverse proxy: TLS and a login"), "behind-a-reverse-proxy-tls-and-a-login");
  std::vector<std::string> anchors = heading_anchors("# Top\ntext # not\n```\n# in code\n```\n### Sub part\n");
  EXPECT_EQ(anchors, (std::vector<std::string>{"top", "sub-part"}));
}

TEST(DocsLinks, EveryLinkAndPictureOfTheReadmeAndTheGuidesExists) {
  std::vector<std::string> files = markdown_files();
  // The README and at least one guide: an empty list would check nothing.
  ASSERT_GT(files.size(), 1u);
  for (const std::string& f : files) {
    for (const std::string& fault : link_faults(f)) ADD_FAILURE() << fault;
  }
}

// Every guide is reachable from the README.
TEST(DocsLinks, TheReadmeLinksEveryGuide) {
  std::vector<Link> links = markdown_links(file_bytes(source_path("README.md")));
  for (const std::string& f : markdown_files()) {
    if (f == "README.md") continue;
    bool linked = std::any_of(links.begin(), links.end(), [&](const Link& l) { return l.target == f; });
    EXPECT_TRUE(linked) << f << " is not linked from README.md";
  }
}

// Every program's man page names every other program's in SEE ALSO, so a
// reader of any one of them finds the rest of the package.
TEST(ManPages, SeeAlsoNamesEveryOtherProgramsPage) {
  std::vector<std::string> pages;
  DIR* d = opendir(source_path("docs/man").c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 2 && n.compare(n.size() - 2, 2, ".1") == 0) pages.push_back(n.substr(0, n.size() - 2));
  }
  closedir(d);
  ASSERT_GE(pages.size(), 5u);
  for (const std::string& page : pages) {
    std::string see_also;
    bool in_see_also = false;
    for (const std::string& line : text_lines(file_bytes(source_path("docs/man/" + page + ".1")))) {
      if (line.rfind(".SH", 0) == 0) in_see_also = line.find("SEE ALSO") != std::string::npos;
      else if (in_see_also) see_also += line + "\n";
    }
    for (const std::string& other : pages) {
      if (other == page) continue;
      EXPECT_NE(see_also.find(".BR " + other + " (1)"), std::string::npos)
          << page << "(1)'s SEE ALSO leaves out " << other << "(1)";
    }
  }
}

// The pages of the course folder's files (section 5) are reached from
// tutor(1) and tutor-course(1), and each leads back to both.
TEST(ManPages, FilePagesAndTheTeachersProgramsNameEachOther) {
  auto see_also = [](const std::string& file) {
    std::string out;
    bool in = false;
    for (const std::string& line : text_lines(file_bytes(source_path("docs/man/" + file)))) {
      if (line.rfind(".SH", 0) == 0) in = line.find("SEE ALSO") != std::string::npos;
      else if (in) out += line + "\n";
    }
    return out;
  };
  std::vector<std::string> files;
  DIR* d = opendir(source_path("docs/man").c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 2 && n.compare(n.size() - 2, 2, ".5") == 0) files.push_back(n.substr(0, n.size() - 2));
  }
  closedir(d);
  ASSERT_GE(files.size(), 5u) << "the lesson, catalogue, results, password and settings files";
  for (const char* program : {"tutor", "tutor-course"}) {
    std::string refs = see_also(std::string(program) + ".1");
    for (const std::string& f : files)
      EXPECT_NE(refs.find(".BR " + f + " (5)"), std::string::npos) << program << "(1)'s SEE ALSO leaves out " << f << "(5)";
  }
  for (const std::string& f : files) {
    std::string refs = see_also(f + ".5");
    for (const char* program : {"tutor", "tutor-course"})
      EXPECT_NE(refs.find(std::string(".BR ") + program + " (1)"), std::string::npos)
          << f << "(5)'s SEE ALSO leaves out " << program << "(1)";
    std::string page = file_bytes(source_path("docs/man/" + f + ".5"));
    EXPECT_NE(page.find(".SH EXAMPLE"), std::string::npos) << f << "(5) has no example";
  }
}

}  // namespace
