// Figures of a process for the benchmarks: wall clock, CPU time, memory.
#pragma once
#include <sys/types.h>

#include <string>


// Seconds on the monotonic clock.
double bench_now_s();
// CPU time of this process so far, in ms.
double bench_self_cpu_ms();
// CPU time of a running process so far, in ms: the scheduler's nanosecond
// count (/proc/<pid>/schedstat), else user + system clock ticks of
// /proc/<pid>/stat (10 ms steps, too coarse for an idle figure); -1 when
// the process is gone.
double bench_cpu_ms(pid_t pid);
// A "Name:  N kB" field of /proc/<pid>/status (VmHWM is the peak resident
// memory), in kB; -1 when it cannot be read.
long bench_status_kb(pid_t pid, const char* field);
// Makes a new folder <TMPDIR or /tmp>/<prefix>XXXXXX and enters it; returns
// its path. A benchmark that cannot make its fixture folder aborts.
std::string bench_enter_temp_dir(const char* prefix);
