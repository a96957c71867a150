// scripts/setup.sh run by a user who is not root and cannot use sudo (none
// installed, or one that refuses without a password and no terminal to type
// it): it names the missing packages and the one command to run as root,
// and stops with status 1 before configuring anything.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"

namespace {

const char MISSING[] = "no-such-package-for-this-test";

struct SetupCase {
  const char* name;
  const char* sudo;  // the sudo the user has: a script, or nullptr for none
  const char* lang = "C.UTF-8";
  // The lines it says then, before the first build (no catalogue yet).
  const char* missing = "These Debian packages are missing: ";
  const char* as_root = "Install them as root, then run this command again:\n";
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

struct SetupScript : ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupScript, StopsWithTheMissingPackagesAndTheRootCommand) {
  const SetupCase& c = GetParam();
  TempDir tree;
  ASSERT_EQ(mkdir(tree.file("scripts").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tree.file("deps").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tree.file("bin").c_str(), 0755), 0);
  ASSERT_TRUE(tree.write_file("scripts/setup.sh", file_bytes(source_path("scripts/setup.sh"))));
  ASSERT_TRUE(tree.write_file("scripts/messages.sh", file_bytes(source_path("scripts/messages.sh"))));
  ASSERT_EQ(mkdir(tree.file("po").c_str(), 0755), 0);
  ASSERT_TRUE(tree.write_file("po/ru.po", file_bytes(source_path("po/ru.po"))));
  // bash is installed wherever this runs; the other package is not.
  ASSERT_TRUE(tree.write_file("deps/debian-packages.txt", std::string("# test\nbash\n") + MISSING + "\n"));
  // The user's PATH: the tools the script needs up to the package check,
  // and no cmake, so going on to the build would fail differently.
  for (const char* tool : {"bash", "env", "dpkg-query", "grep", "id", "dirname", "nproc", "true", "cat", "awk"}) {
    std::string where;
    ASSERT_EQ(run_command({"sh", "-c", std::string("command -v ") + tool}, &where), 0) << tool;
    where.erase(where.find_last_not_of('\n') + 1);
    ASSERT_EQ(symlink(where.c_str(), tree.file(std::string("bin/") + tool).c_str()), 0) << tool;
  }
  if (c.sudo) {
    ASSERT_TRUE(tree.write_file("bin/sudo", c.sudo));
    ASSERT_EQ(chmod(tree.file("bin/sudo").c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod(tree.path.c_str(), 0755), 0);
  // As root, the script runs as nobody; otherwise as this user.
  std::string as_user = getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  std::string out;
  int status = run_command({"sh", "-c",
                            as_user + "env -i PATH=\"$1/bin\" HOME=\"$1\" BUILD_DIR=\"$1/build\" LANG=" + c.lang +
                                " bash \"$1/scripts/setup.sh\" </dev/null 2>&1",
                            "sh", tree.path},
                           &out);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find(std::string(c.missing) + MISSING + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(c.as_root), std::string::npos) << out;
  EXPECT_NE(out.find(std::string("  apt-get install -y ") + MISSING + "\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("bash\n"), std::string::npos) << "an installed package is listed: " << out;
  EXPECT_EQ(out.find("not found"), std::string::npos) << out;
  EXPECT_FALSE(tree.exists("build"));
  EXPECT_FALSE(tree.exists("sudo-ran-apt"));
}

INSTANTIATE_TEST_SUITE_P(
    NoWayToRoot, SetupScript,
    ::testing::Values(SetupCase{"NoSudo", nullptr},
                      // sudo -n refuses; anything else it is asked to run leaves a mark
                      SetupCase{"SudoNeedsAPassword",
                                "#!/bin/sh\n[ \"$1\" = -n ] && exit 1\n: > \"$HOME/sudo-ran-apt\"\nexit 1\n"},
                      // A Russian locale gets Russian lines even before gettext and the catalogue exist.
                      SetupCase{"Russian", nullptr, "ru_RU.UTF-8", "Не хватает пакетов Debian: ",
                                "Установите их от имени root и запустите эту команду снова:\n"}),
    [](const ::testing::TestParamInfo<SetupCase>& i) { return std::string(i.param.name); });

}  // namespace
