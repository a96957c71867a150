/*
 * Reads the executable's folder from /proc and appends the package's relative data path; an empty
 * string carries failure through both steps.
 */
#include "platform/base/install_paths.h"

#include <unistd.h>

#include <climits>

#include "platform/base/build_info.h"

std::string program_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, (size_t)n);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // For "/prog" the slash is at 0 and the root "/" is kept.
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string shared_data_path(std::string_view relative) {
  std::string dir = program_dir();
  if (dir.empty()) return "";
  std::string path = dir + "/" + PACKAGE_DATA_FROM_BIN;
  if (!relative.empty()) {
    path += '/';
    path += relative;
  }
  return path;
}
