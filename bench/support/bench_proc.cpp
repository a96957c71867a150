/*
 * Takes its figures from the system clocks and from the text files under /proc. The time and CPU
 * readings are running totals, so a caller takes one before and one after the work and subtracts.
 * Entering a temporary folder changes the current directory of the whole process.
 */
#include "bench/support/bench_proc.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

double bench_now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double bench_self_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

static double bench_stat_cpu_ms(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char line[1024];
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  const char* p = strrchr(line, ')');  // the name may hold blanks
  unsigned long utime = 0, stime = 0;
  // Fields after the name: state is the 3rd, utime the 14th, stime the 15th.
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
  // With 100 ticks a second, utime 3 and stime 2 give 5 * 1000 / 100 = 50 ms.
  return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double bench_cpu_ms(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", int(pid));
  if (FILE* f = fopen(path, "r")) {
    unsigned long long ns = 0;
    int got = fscanf(f, "%llu", &ns);
    fclose(f);
    // A file that opens but yields no number falls through to the stat reading, just as a missing
    // one does.
    if (got == 1) return double(ns) / 1e6;
  }
  return bench_stat_cpu_ms(pid);
}

long bench_status_kb(pid_t pid, const char* field) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", int(pid));
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t len = strlen(field);
  // The colon test keeps a field from matching a longer name that merely begins with it.
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, len) == 0 && line[len] == ':') kb = atol(line + len + 1);
  fclose(f);
  return kb;
}

std::string bench_enter_temp_dir(const char* prefix) {
  const char* base = getenv("TMPDIR");
  std::string t = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) abort();
  if (chdir(buf.data()) != 0) abort();
  return buf.data();
}
