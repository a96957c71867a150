// A classroom's load on one server: 50 tutors at once, each on its own
// pseudo-terminal of 80x25 in the same course folder, each signed in under
// its own surname and taken through the whole lesson POLE, each key typed
// once the screen before it has been drawn, against one run alone. Reported: CPU time
// per answer and per run, the time from an answer typed to the last byte
// of the screen that follows (which waits for the answer's sync to the
// disk), peak resident memory per run, wall time of the whole class,
// and whether every run left its own whole results file (none lost, none
// holding another run's answers).
//
// Then the cost of that sync alone: 1 or 50 processes at once, each
// writing an answer's three lines to its own results file through the file
// layer, with the fdatasync that tutor does and with only the write it did
// before, in the same folder (TMPDIR, else /tmp: point it at the course's
// disk).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "bench/support/bench_pty.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/child_run.h"

namespace {

const char TITLE_DONE[] = "КЛАВИШУ";  // last text of the title screen
const int ANSWERS = 7;                // answers typed in one run of POLE
const double RUN_LIMIT_S = 120;
const double STEP_QUIET_S = 0.03;  // the screen counts as drawn after this long without output
const double STEP_WAIT_S = 1.0;    // a step is typed after this long in any case

// A surname of Cyrillic capitals only, different for every run: no digit
// or lower-case stem of the lesson's answer keys can hide in it.
std::string surname(int i) {
  static const char* const LETTERS[] = {"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К"};
  return std::string("Студент") + LETTERS[(i / 10) % 10] + LETTERS[i % 10];
}

// The answers of one run, in the order asked: 1 wrong (asked again), 1, 2
// right, 4 wrong (branch to 7), 7 and 8 right, 9 wrong.
std::vector<std::string> answers(const std::string& s) {
  return {"не знаю, " + s, "звено A и звено B, промежуточные линии, " + s, "12", "не знаю совсем, " + s,
          "1 - свободна, 0 - занята; " + s, "сбросить в 0 разряды ПЛ и выхода; " + s, "два, " + s};
}

// The keys of one run from the title to the end of the program, step by
// step: each step is typed once the screen of the one before has been drawn
// (the terminal quiet for a moment), as a student types at the screen.
// Which steps of steps() are answers (an answer's Enter).
bool is_answer_step(size_t i) { return i == 4 || (i >= 5 && i <= 15 && i % 2 == 1); }

std::vector<std::string> steps(const std::string& s) {
  std::vector<std::string> a = answers(s);
  return {"x", "\r", s + "\r", "\r",  // title, "Обучение", surname, POLE
          a[0] + "\r",                // asked again at once
          a[1] + "\r", " ", a[2] + "\r", " ", a[3] + "\r", " ", a[4] + "\r", " ",
          a[5] + "\r", " ", a[6] + "\r", " ",
          " ",          // the end-of-lesson screen
          "\x1b[A",     // Up to "Завершение работы"
          "\r"};
}

struct Run {
  BenchPty t;
  std::string name;
  std::vector<std::string> steps;
  size_t next = 0;          // the next step to type
  bool title = false;       // the title screen has been drawn
  size_t seen = 0;          // output bytes so far
  double last_output = 0;   // when the newest came
  double typed_at = 0;      // when the step before was typed
  bool answer_waits = false;  // the step typed last was an answer
  bool ended = false;
  int status = -1;
  rusage usage = {};
};

struct ClassFigures {
  int runs = 0, ended_ok = 0, lost = 0, mixed = 0;
  double cpu_ms_total = 0, cpu_ms_max = 0;
  long peak_kb_max = 0;
  double peak_kb_total = 0;
  double wall_s = 0;
  std::vector<double> answer_ms;  // an answer typed to its screen drawn
};

// The p-th fraction of a list of figures (sorted here), 0 when empty.
double quantile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double cpu_ms(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Checks the results files of the folder against the runs' surnames.
void check_files(const TempDir& dir, int n, ClassFigures* f) {
  std::vector<int> owned(size_t(n), 0);
  for (const std::string& file : dir.list()) {
    if (file.size() != 12 || file.rfind("OT", 0) != 0) continue;
    std::string bytes;
    if (!dir.read_file(file, &bytes)) continue;
    int owner = -1;
    for (int i = 0; i < n; ++i)
      if (bytes.rfind(utf8_to_cp866("Фамилия: " + surname(i) + "\r\n"), 0) == 0) owner = i;
    if (owner < 0) {
      ++f->mixed;
      continue;
    }
    bool whole = bytes.find(utf8_to_cp866("Ваша ориентировочная оценка: отлично\r\n")) != std::string::npos;
    for (const std::string& a : answers(surname(owner)))
      whole = whole && bytes.find(utf8_to_cp866("\r\n" + a + "\r\n")) != std::string::npos;
    for (int i = 0; i < n; ++i)
      if (i != owner && bytes.find(utf8_to_cp866(surname(i) + "\r\n")) != std::string::npos) whole = false;
    if (whole) ++owned[size_t(owner)];
    else ++f->mixed;
  }
  for (int i = 0; i < n; ++i)
    if (owned[size_t(i)] != 1) ++f->lost;
}

// n tutors at once in one fresh copy of the course folder.
bool run_class(int n, ClassFigures* f, std::string* why) {
  TempDir dir;
  if (!dir.copy_files_from(source_path("course").c_str())) {
    *why = "cannot copy the course folder";
    return false;
  }
  std::vector<Run> runs(static_cast<size_t>(n));
  const char* argv[] = {TUTOR_BINARY, nullptr};
  double start = bench_now_s();
  for (int i = 0; i < n; ++i) {
    runs[size_t(i)].name = surname(i);
    runs[size_t(i)].steps = steps(surname(i));
    if (!bench_pty_spawn(&runs[size_t(i)].t, argv, dir.path)) {
      *why = "cannot start tutor on a pseudo-terminal";
      for (Run& r : runs) bench_pty_end(&r.t);
      return false;
    }
  }
  int left = n;
  while (left > 0 && bench_now_s() - start < RUN_LIMIT_S) {
    std::vector<pollfd> fds;
    for (Run& r : runs)
      if (!r.ended && r.t.fd >= 0) fds.push_back({r.t.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), 20);
    for (Run& r : runs) {
      if (r.ended) continue;
      double now = bench_now_s();
      if (r.t.fd >= 0) {
        long got = 0;
        for (long n; (n = bench_pty_read(&r.t, 0)) > 0;) got += n;
        if (got > 0) r.last_output = now;
        r.seen += size_t(got);
        if (!r.title && r.t.out.find(TITLE_DONE) != std::string::npos) r.title = true;
        if (r.t.out.size() > (1u << 16)) r.t.out.erase(0, r.t.out.size() - 4096);  // only the newest matters
      }
      // The next step once the screen has answered the last one and been
      // quiet for STEP_QUIET_S (or after STEP_WAIT_S, for a key that
      // changes nothing on the screen).
      bool drawn = r.last_output > r.typed_at && now - r.last_output >= STEP_QUIET_S;
      if (r.title && r.next < r.steps.size() && (drawn || now - r.typed_at >= STEP_WAIT_S)) {
        // The answer's screen has been drawn: how long it took from its Enter.
        if (r.answer_waits && r.last_output > r.typed_at) f->answer_ms.push_back((r.last_output - r.typed_at) * 1e3);
        r.answer_waits = is_answer_step(r.next);
        const std::string& k = r.steps[r.next++];
        bench_pty_type(&r.t, k.data(), k.size());
        r.typed_at = bench_now_s();
      }
      int status = 0;
      if (wait4(r.t.pid, &status, WNOHANG, &r.usage) == r.t.pid) {
        r.ended = true;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.t.pid = -1;
        --left;
      }
    }
  }
  f->wall_s = bench_now_s() - start;
  f->runs = n;
  for (Run& r : runs) {
    bench_pty_end(&r.t);  // any still running after the limit
    if (!r.ended) continue;
    if (r.status == 0) ++f->ended_ok;
    double ms = cpu_ms(r.usage);
    f->cpu_ms_total += ms;
    if (ms > f->cpu_ms_max) f->cpu_ms_max = ms;
    f->peak_kb_total += double(r.usage.ru_maxrss);
    if (r.usage.ru_maxrss > f->peak_kb_max) f->peak_kb_max = r.usage.ru_maxrss;
  }
  check_files(dir, n, f);
  return true;
}

void report(benchmark::State& state, const ClassFigures& f) {
  double n = f.runs ? double(f.runs) : 1;
  state.counters["runs"] = f.runs;
  state.counters["ended_normally"] = f.ended_ok;
  state.counters["results_lost"] = f.lost;
  state.counters["results_mixed"] = f.mixed;
  state.counters["cpu_ms_per_answer"] = f.cpu_ms_total / n / ANSWERS;
  state.counters["cpu_ms_per_run"] = f.cpu_ms_total / n;
  state.counters["cpu_ms_per_run_max"] = f.cpu_ms_max;
  state.counters["peak_kB_per_run"] = f.peak_kb_total / n;
  state.counters["peak_kB_per_run_max"] = double(f.peak_kb_max);
  state.counters["wall_s"] = f.wall_s;
  state.counters["answer_to_screen_ms_p50"] = quantile(f.answer_ms, 0.5);
  state.counters["answer_to_screen_ms_p99"] = quantile(f.answer_ms, 0.99);
  if (f.lost || f.mixed || f.ended_ok != f.runs)
    state.SkipWithError("a run did not end normally, or a results file is lost or holds another run's answers");
}

void class_of(benchmark::State& state, int n) {
  ClassFigures f;
  for (auto _ : state) {
    std::string why;
    if (!run_class(n, &f, &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  report(state, f);
}

void BM_OneRunAlone(benchmark::State& state) { class_of(state, 1); }
BENCHMARK(BM_OneRunAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FiftyRunsAtOnce(benchmark::State& state) { class_of(state, 50); }
BENCHMARK(BM_FiftyRunsAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The sync of an answer alone

const int SYNC_ANSWERS = 100;  // answers written by each process

// One student's answers: each one's three lines written and then synced
// (as tutor does) or only written to the file (as it did before); the time
// of each answer in ms goes to ms[0..SYNC_ANSWERS).
bool write_answers(int who, bool sync, double* ms) {
  char name[32];
  snprintf(name, sizeof name, "OT%06d.stu", who);
  DosFile f;
  if (dos_create(&f, name, DOS_EXCLUSIVE) || dos_write_line(&f, "Surname: x") || dos_sync(&f) ||
      dos_sync_folder(name))
    return false;
  const std::string answer(60, 'a');
  for (int i = 0; i < SYNC_ANSWERS; ++i) {
    double t0 = bench_now_s();
    int err = dos_write_line(&f, "Question N 1   time: 10:00:00");
    if (!err) err = dos_write_line(&f, answer);
    if (!err) err = dos_write_line(&f, std::string(58, '_'));
    if (!err) err = sync ? dos_sync(&f) : dos_flush(&f);
    if (err) return false;
    ms[i] = (bench_now_s() - t0) * 1e3;
  }
  return dos_close(&f) == 0;
}

// n processes at once, started together, in a fresh folder.
void answers_at_once(benchmark::State& state, int n, bool sync) {
  std::vector<double> all;
  for (auto _ : state) {
    TempDir dir;
    size_t bytes = sizeof(double) * size_t(n) * SYNC_ANSWERS;
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int go[2];
    if (shared == MAP_FAILED || pipe(go) != 0) {
      state.SkipWithError("cannot share the figures with the writers");
      return;
    }
    double* ms = static_cast<double*>(shared);
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0 || chdir(dir.path.c_str()) != 0) _exit(2);  // released together
        _exit(write_answers(i, sync, ms + size_t(i) * SYNC_ANSWERS) ? 0 : 1);
      }
      pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // every writer starts now
    bool ok = true;
    for (pid_t pid : pids) {
      int status = 0;
      ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    all.assign(ms, ms + size_t(n) * SYNC_ANSWERS);
    munmap(shared, bytes);
    if (!ok) {
      state.SkipWithError("a writer failed");
      return;
    }
  }
  double sum = 0;
  for (double v : all) sum += v;
  state.counters["ms_per_answer_mean"] = all.empty() ? 0 : sum / double(all.size());
  state.counters["ms_per_answer_p50"] = quantile(all, 0.5);
  state.counters["ms_per_answer_p99"] = quantile(all, 0.99);
  state.counters["ms_per_answer_max"] = quantile(all, 1.0);
}

void BM_AnswerSyncedAlone(benchmark::State& state) { answers_at_once(state, 1, true); }
BENCHMARK(BM_AnswerSyncedAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_AnswerWrittenOnlyAlone(benchmark::State& state) { answers_at_once(state, 1, false); }
BENCHMARK(BM_AnswerWrittenOnlyAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_AnswerSyncedFiftyAtOnce(benchmark::State& state) { answers_at_once(state, 50, true); }
BENCHMARK(BM_AnswerSyncedFiftyAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_AnswerWrittenOnlyFiftyAtOnce(benchmark::State& state) { answers_at_once(state, 50, false); }
BENCHMARK(BM_AnswerWrittenOnlyFiftyAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
