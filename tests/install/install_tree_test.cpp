// `cmake --install` of this build into a temporary prefix, checked as a
// teacher installing the package would meet it: every file in its place,
// the desktop entries and man pages valid, the icons of their sizes, and the
// programs started from the prefix working on the installed sample course.
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/labs_list.h"
#include "tests/support/tutor_e2e.h"
#include "tests/support/xvfb_display.h"

namespace {

const std::string PACKAGE = PACKAGE_NAME_TEXT;
const std::string DATA = "share/" + PACKAGE;
const std::vector<std::string> LABS = labs_list();
// tutor and the labs (tutor-course and tutor-web are checked on their own).
const std::vector<std::string> PROGRAMS = [] {
  std::vector<std::string> programs = {"tutor"};
  programs.insert(programs.end(), LABS.begin(), LABS.end());
  return programs;
}();
const char* const FILE_PAGES[] = {"tutor-catalogue", "tutor-lesson", "tutor-password", "tutor-results",
                                  "tutor-settings"};
const int ICON_SIZES[] = {32, 64, 128};

bool is_file(const std::string& path, mode_t* mode = nullptr) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (mode) *mode = st.st_mode;
  return true;
}

struct Installed : ::testing::Test {
  TempDir prefix;
  std::string log;

  // One install of the build tree at a time: an install writes files of its
  // own into the build tree (the systemd unit made for the prefix), and the
  // tests of this file run in parallel.
  void SetUp() override {
    // The install takes tutor-web's page with the xterm.js fetched from npm.
    if (!is_file(XTERM_JS))
      GTEST_SKIP() << XTERM_JS " is missing, so the install cannot be made; fetch the npm packages with: npm ci "
                              "--prefix tutor-web";
    int lock = open((std::string(BUILD_TREE) + "/install-tests.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    int status = run_command({CMAKE_BINARY, "--install", BUILD_TREE, "--prefix", prefix.path}, &log);
    close(lock);
    ASSERT_EQ(status, 0) << log;
  }
  std::string at(const std::string& relative) const { return prefix.path + "/" + relative; }
};

TEST_F(Installed, EveryFileIsInItsPlace) {
  std::vector<std::string> expected = {
      DATA + "/course/Katalog.alb", DATA + "/course/PAROL.AOS", DATA + "/course/zaklep.bmp",
      "share/doc/" + PACKAGE + "-tutor/README.md", "share/doc/" + PACKAGE + "-tutor/copyright",
      "share/doc/" + PACKAGE + "-tutor/changelog.gz",
  };
  for (const std::string& p : PROGRAMS) expected.push_back("share/man/man1/" + std::string(p) + ".1.gz");
  // The guides and their pictures, in docs/ beside the README as in the tree.
  DIR* docs = opendir(source_path("docs").c_str());
  ASSERT_NE(docs, nullptr);
  size_t guides = 0;
  while (dirent* e = readdir(docs)) {
    std::string name = e->d_name;
    bool guide = name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0;
    bool picture = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    if (guide || picture) expected.push_back("share/doc/" + PACKAGE + "-tutor/docs/" + name);
    guides += guide;
  }
  closedir(docs);
  EXPECT_GT(guides, 0u) << "no guide in docs/";
  for (const std::string& lab : LABS) {
    expected.push_back("share/applications/" + std::string(lab) + ".desktop");
    for (int size : ICON_SIZES)
      expected.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" +
                         lab + ".png");
  }
  // The labs' pages for a browser tab, when this build made them (emscripten).
  struct stat st{};
  if (stat((std::string(BUILD_TREE) + "/" + DATA + "/web/labs").c_str(), &st) == 0)
    for (const std::string& lab : LABS)
      for (std::string f : {"index.html", "lab-page.js", "lab-page.css", ".js", ".wasm", "-single.html"})
        expected.push_back(DATA + "/web/labs/" + lab + "/" + (f[0] == '.' || f[0] == '-' ? lab + f : f));
  for (const std::string& f : expected) EXPECT_TRUE(is_file(at(f))) << f;
  for (const std::string& p : PROGRAMS) {
    mode_t mode = 0;
    ASSERT_TRUE(is_file(at(std::string("bin/") + p), &mode)) << p;
    EXPECT_TRUE(mode & S_IXOTH) << p << " is not executable for everyone";
  }
}

// The installed sample course is the bundled one, byte for byte: the data
// files are code page 866 with CR LF and must not be touched on the way.
TEST_F(Installed, SampleCourseIsTheBundledOneByteForByte) {
  TempDir copy;
  ASSERT_TRUE(copy.copy_files_from(at(DATA + "/course").c_str()));
  TempDir source;
  ASSERT_TRUE(source.copy_files_from(source_path("course").c_str()));
  // A run of tutor in the source folder may have left results files or the
  // editor's work file there; they are not installed.
  static const std::regex left_by_a_run("OT.*\\.(stu|STU)|GOS\\.ISP");
  std::vector<std::string> bundled;
  for (const std::string& name : source.list())
    if (!std::regex_match(name, left_by_a_run)) bundled.push_back(name);
  ASSERT_EQ(copy.list(), bundled);
  for (const std::string& name : bundled)
    EXPECT_EQ(file_bytes(copy.file(name)), file_bytes(source.file(name))) << name;
}

TEST_F(Installed, DesktopEntriesAreValidAndNameInstalledProgramsAndIcons) {
  if (!have_tool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate missing (desktop-file-utils)";
  struct Entry {
    const char* lab;
    const char* terminal;  // scanlab's title and first key wait are in the terminal
  } entries[] = {{"pathlab", "Terminal=false"}, {"scanlab", "Terminal=true"}};
  for (const Entry& e : entries) {
    std::string path = at("share/applications/" + std::string(e.lab) + ".desktop");
    std::string out;
    EXPECT_EQ(run_command({"desktop-file-validate", path}, &out), 0) << out;
    EXPECT_EQ(out, "") << e.lab;  // not even a hint
    std::string text = file_bytes(path);
    EXPECT_NE(text.find("\nExec=" + std::string(e.lab) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + std::string(e.lab) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\n") + e.terminal + "\n"), std::string::npos) << text;
  }
}

TEST_F(Installed, IconsArePngsOfTheirFolderSize) {
  for (const std::string& lab : LABS)
    for (int size : ICON_SIZES) {
      std::string s = std::to_string(size);
      std::string path = at("share/icons/hicolor/" + s + "x" + s + "/apps/" + lab + ".png");
      png_image img{};
      img.version = PNG_IMAGE_VERSION;
      ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str())) << path;
      EXPECT_EQ(img.width, unsigned(size)) << path;
      EXPECT_EQ(img.height, unsigned(size)) << path;
      img.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
      ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) << path;
      // a picture, not a blank square: several colours in it
      std::vector<uint32_t> colours;
      for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        uint32_t c = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
        bool seen = false;
        for (uint32_t k : colours) seen = seen || k == c;
        if (!seen) colours.push_back(c);
      }
      EXPECT_GE(colours.size(), 4u) << path;
      png_image_free(&img);
    }
}

// man finds each page through the prefix's man folder and formats it
// without a warning from the formatter.
TEST_F(Installed, ManPagesFormatWithoutWarnings) {
  if (!have_tool("man")) GTEST_SKIP() << "man missing (man-db)";
  // The programs' pages, and the course folder's files in section 5.
  std::vector<std::pair<std::string, std::string>> pages;
  for (const std::string& p : PROGRAMS) pages.push_back({p, "1"});
  for (const char* p : FILE_PAGES) pages.push_back({p, "5"});
  for (const auto& [p, section] : pages) {
    std::string found;
    EXPECT_EQ(run_command({"man", "-M", at("share/man"), "-w", section, p}, &found), 0) << p;
    EXPECT_EQ(found, at("share/man/man" + section + "/" + p + "." + section + ".gz") + "\n");
    std::string warnings;
    int status = run_command(
        {"sh", "-c", "MANWIDTH=80 man --warnings -E UTF-8 -l \"$1\" 2>&1 >/dev/null", "sh",
         found.substr(0, found.size() - 1)},
        &warnings);
    EXPECT_EQ(status, 0) << p;
    EXPECT_EQ(warnings, "") << p;
  }
}

// tutor-course from the prefix finds the catalogue installed beside it
// (share/locale of the prefix, not the build tree's): Russian under a
// Russian locale, English under C.UTF-8.
TEST_F(Installed, TutorCourseFromThePrefixSpeaksTheLocalesLanguage) {
  EXPECT_TRUE(is_file(at("share/locale/ru/LC_MESSAGES/" + PACKAGE + ".mo")));
  TempDir locales;
  if (run_command({"sh", "-c", "test -e /usr/share/i18n/locales/ru_RU && localedef -c -i ru_RU -f UTF-8 \"$1\"",
                   "sh", locales.file("ru_RU.UTF-8")}) != 0)
    GTEST_SKIP() << "localedef or the ru_RU locale source (package locales) is missing";
  for (const char* locale : {"ru_RU.UTF-8", "C.UTF-8"}) {
    std::string out;
    EXPECT_EQ(run_command({"env", "-u", "LANGUAGE", "LOCPATH=" + locales.path, std::string("LC_ALL=") + locale,
                           at("bin/tutor-course"), "--help"},
                          &out),
              0);
    bool russian = std::string(locale) == "ru_RU.UTF-8";
    EXPECT_EQ(out.rfind(russian ? "Использование: tutor-course" : "Usage: tutor-course", 0), 0u) << locale << "\n" << out;
  }
}

// tutor from the prefix, in a copy of the installed sample course, shows
// its title with the Cyrillic text.
TEST_F(Installed, TutorFromThePrefixStartsOnTheInstalledCourse) {
  TempDir course;
  ASSERT_TRUE(course.copy_files_from(at(DATA + "/course").c_str()));
  TmuxSession tm;
  ASSERT_TRUE(tutor_e2e_start(&tm, course, at("bin/tutor").c_str())) << tm.capture();
  EXPECT_EQ(tm.row(2), "                   │ АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА │");
}

// pathlab from the prefix, started in an empty folder, opens its window and
// draws the splash picture of the installed course behind the title window: the screen's top-left
// corner, outside the title window, is not black.
TEST_F(Installed, PathlabFromThePrefixShowsTheSplashPicture) {
  if (!xvfb_tools_found()) GTEST_SKIP() << "Xvfb, xdotool, xmodmap or ImageMagick missing";
  TempDir course;  // empty: the picture must come from the installed course
  XvfbDisplay x;
  ASSERT_TRUE(xvfb_start(&x)) << "Xvfb did not start";
  std::string out = prefix.path + "/pathlab.out";
  pid_t lab = spawn_program({at("bin/pathlab")}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DISPLAY=" + x.name}, out,
                            course.path);
  ASSERT_GT(lab, 0);
  std::string win = xvfb_find_window(x, "^pathlab$", 20);
  bool lit = false;
  // The splash is drawn before the title window; allow a busy machine 30 s.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!win.empty() && !lit && std::chrono::steady_clock::now() < give_up) {
    std::string shot = prefix.path + "/shot.png";
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (xvfb_screenshot(x, win, shot) && png_image_begin_read_from_file(&img, shot.c_str())) {
      img.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
      if (png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) && img.width >= 100 && img.height >= 80) {
        int bright = 0;
        for (unsigned y = 0; y < 80; ++y)
          for (unsigned xx = 0; xx < 100; ++xx) {
            const uint8_t* p = &rgb[(size_t(y) * img.width + xx) * 3];
            bright += p[0] + p[1] + p[2] > 0;
          }
        lit = bright > 100 * 80 / 2;
      }
      png_image_free(&img);
    }
    if (!lit) usleep(200000);
  }
  bool running = wait_exit(lab, 0) == -1;
  kill_child(lab);
  ASSERT_FALSE(win.empty()) << file_bytes(out);
  EXPECT_TRUE(running) << file_bytes(out);
  EXPECT_TRUE(lit) << "no splash picture behind the title window";
}

}  // namespace
