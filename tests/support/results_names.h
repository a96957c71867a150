// A course folder as years of runs leave it: an empty results file for
// every second of the day, OT000000.stu to OT235959.stu, made fast (one
// create a name, relative to the folder).
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline bool fill_every_second_name(const std::string& folder) {
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  bool ok = true;
  for (int s = 0; s < 24 * 60 * 60 && ok; ++s) {
    char name[16];
    snprintf(name, sizeof name, "OT%02d%02d%02d.stu", s / 3600, s / 60 % 60, s % 60);
    int fd = openat(dfd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ok = fd >= 0;
    if (ok) close(fd);
  }
  close(dfd);
  return ok;
}
