// The file layer's tests run inside their own temporary folder.
#pragma once
#include <dirent.h>

#include "platform/base/dosfile.h"
#include "tests/support/in_temp_dir.h"

using DosFolder = InTempDir;

// Open descriptors of this process, to show that no failure leaves one open.
inline int open_fd_count() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}
