// What tutor-course's benchmarks share: the plain reading of the results
// files that the commands' work is set against, and the timing of the two
// side by side.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "platform/base/dosfile.h"

// Plain reading: every file line by line; the number of lines.
inline size_t bench_read_lines(const std::vector<std::string>& files) {
  size_t lines = 0;
  for (const std::string& n : files) {
    DosFile f;
    if (dos_open_read(&f, n) != 0) abort();
    std::string line;
    while (dos_read_line(&f, &line)) ++lines;
    dos_close(&f);
  }
  return lines;
}

// Times `work` with the plain reading beside it in every iteration: the
// reading is left out of the benchmark's own time, and "vs_read" is the
// work's time over the reading's.
template <class Read, class Work>
void bench_against_read(benchmark::State& state, Read read, Work work) {
  double read_s = 0, work_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    double t0 = bench_now_s();
    benchmark::DoNotOptimize(read());
    read_s += bench_now_s() - t0;
    state.ResumeTiming();
    double t1 = bench_now_s();
    work();
    work_s += bench_now_s() - t1;
  }
  if (read_s > 0) state.counters["vs_read"] = work_s / read_s;
}
