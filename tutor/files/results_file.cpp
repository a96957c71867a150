// The results file of one training run: its name, its lines and its life.
#include "tutor/files/results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tutor/files/results_lines.h"
#include "tutor/files/number_text.h"

enum { SECONDS_PER_DAY = 24 * 60 * 60 };

void results_file_name(TimeOfDay t, char out[16]) {
  std::snprintf(out, 16, "OT%02d%02d%02d.stu", t.hour % 24, t.minute % 60, t.second % 60);
}

static TimeOfDay next_second(TimeOfDay t) {
  int s = ((t.hour * 60 + t.minute) * 60 + t.second + 1) % SECONDS_PER_DAY;
  TimeOfDay n = t;
  n.hour = s / 3600;
  n.minute = s / 60 % 60;
  n.second = s % 60;
  return n;
}

// The file of the run under way. The program can end in the middle of a
// lesson (Esc at a pause); the lines written so far still reach the disk,
// because the file is closed on the way out.
static ResultsFile* g_results_open = nullptr;

static void results_close_at_exit() {
  if (g_results_open) dos_close(&g_results_open->file);
  g_results_open = nullptr;
}

static void results_track(ResultsFile* rf) {
  static bool registered = false;
  if (!registered) registered = std::atexit(results_close_at_exit) == 0;
  g_results_open = rf;
}

static void results_untrack(ResultsFile* rf) {
  if (g_results_open == rf) g_results_open = nullptr;
}

// The longer name for a run whose every second of the day is taken: the
// second's name with one or two letters after it ("OT093015A.stu" ...
// "OT093015ZZ.stu"), 702 more names for each second. Still a bare name
// with ".stu" that the grade list, the answer viewer and tutor-course list.
// Returns false when `n` is past the last of them.
static bool results_suffixed_name(TimeOfDay t, int n, char out[16]) {
  char suffix[3] = {};
  if (n < 26) {
    suffix[0] = char('A' + n);
  } else if (n < 26 + 26 * 26) {
    suffix[0] = char('A' + (n - 26) / 26);
    suffix[1] = char('A' + (n - 26) % 26);
  } else {
    return false;
  }
  std::snprintf(out, 16, "OT%02u%02u%02u%s.stu", unsigned(t.hour) % 24u, unsigned(t.minute) % 60u, unsigned(t.second) % 60u, suffix);
  return true;
}

// The names that a new results file cannot take, in capitals and sorted:
// one pass over the folder instead of a try for each of up to 86,400 names.
static int results_taken_names(std::vector<std::string>* taken) {
  if (int err = dos_names_into("OT*.STU", taken)) return err;
  for (std::string& n : *taken) n = dos_name_capitals(n);
  std::sort(taken->begin(), taken->end());
  return 0;
}

static bool results_name_taken(const std::vector<std::string>& taken, const char* name) {
  return std::binary_search(taken.begin(), taken.end(), dos_name_capitals(name));
}

// The sign-in's name is taken: the first free name of the seconds after
// it, then of the longer names from the sign-in's second on. A name taken
// since the listing (another tutor in the same folder) is passed over as
// the exclusive create finds it.
static int results_create_free(ResultsFile* rf, TimeOfDay signin) {
  std::vector<std::string> taken;
  if (int err = results_taken_names(&taken)) return err;
  int err = EEXIST;
  TimeOfDay t = next_second(signin);
  for (int tries = 1; tries < SECONDS_PER_DAY && err == EEXIST; ++tries, t = next_second(t)) {
    results_file_name(t, rf->name);
    if (!results_name_taken(taken, rf->name))
      err = dos_create(&rf->file, rf->name, DOS_EXCLUSIVE, RESULTS_PERMISSIONS);
  }
  t = signin;
  for (int tries = 0; tries < SECONDS_PER_DAY && err == EEXIST; ++tries, t = next_second(t))
    for (int n = 0; err == EEXIST && results_suffixed_name(t, n, rf->name); ++n)
      if (!results_name_taken(taken, rf->name))
        err = dos_create(&rf->file, rf->name, DOS_EXCLUSIVE, RESULTS_PERMISSIONS);
  return err;
}

// Students of one classroom share the folder, so two sign-ins in the same
// second must not share a file: the name is taken with an exclusive create,
// and a taken name moves on to the next second's name. A folder that holds
// all 86,400 names of the day (a course used for years) goes on with the
// longer names, from the sign-in's second on, so a run always gets a file.
// The file gets what the umask allows (0666 less the umask), so with a
// umask of 007 the teacher of the course group reads and deletes it. While
// the run goes on the file holds a lock, which tells the teacher's tools
// that it is not finished; a file system without locks only loses that
// mark.
int results_create(ResultsFile* rf, TimeOfDay t) {
  results_file_name(t, rf->name);
  int err = dos_create(&rf->file, rf->name, DOS_EXCLUSIVE, RESULTS_PERMISSIONS);
  if (err == EEXIST) err = results_create_free(rf, t);
  // On failure no name is kept: results_discard must never delete a file
  // that this run did not create.
  if (err) {
    rf->name[0] = 0;
  } else {
    dos_lock(&rf->file);
    results_track(rf);
  }
  return err;
}

int results_write_surname(ResultsFile* rf, std::string_view surname) {
  std::string line(RESULTS_SURNAME);
  line += surname;
  if (int err = dos_write_line(&rf->file, line)) return err;
  // On the disk at once, the line and then the file's name in the folder:
  // a run broken off at the topic choice (a closed terminal, a power cut)
  // still says whose it was.
  if (int err = dos_sync(&rf->file)) return err;
  return dos_sync_folder(rf->name);
}

int results_write_topic(ResultsFile* rf, std::string_view lesson_name) {
  std::string line(RESULTS_TOPIC);
  line += lesson_name;
  if (int err = dos_write_line(&rf->file, line)) return err;
  if (int err = dos_write_line(&rf->file, "  ")) return err;
  return dos_sync(&rf->file);  // the lesson starts: who and what are on the disk
}

static_assert(RESULTS_RULE.size() == 58, "the answer log's rule is 58 underscores");

int results_write_answer(ResultsFile* rf, int question, std::string_view answer) {
  TimeOfDay now = clock_now();
  char time_text[16];
  std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  std::string line(RESULTS_QUESTION);
  line += number_text(question);
  line += RESULTS_TIME;
  line += time_text;
  if (int err = dos_write_line(&rf->file, line)) return err;
  if (int err = dos_write_line(&rf->file, answer)) return err;
  if (int err = dos_write_line(&rf->file, RESULTS_RULE)) return err;
  // On the disk before the next key is read: Esc at a pause, a crash, a
  // closed terminal or a power cut loses no answer already given.
  return dos_sync(&rf->file);
}

static int write_labelled(ResultsFile* rf, std::string_view label, std::string_view value) {
  std::string line(label);
  line += value;
  return dos_write_line(&rf->file, line);
}

int results_write_summary(ResultsFile* rf, const LessonCounters& c, int minutes) {
  int err = dos_write_line(&rf->file, "  ");
  if (!err) err = write_labelled(rf, RESULTS_GRADE, grade_word(lesson_grade(c)));
  if (!err) err = write_labelled(rf, RESULTS_RIGHT, number_text(c.right));
  if (!err) err = write_labelled(rf, RESULTS_SELF, number_text(c.self_assessed));
  if (!err) err = write_labelled(rf, RESULTS_WRONG, number_text(lesson_wrong_answers(c)));
  if (!err && minutes >= 0)
    err = write_labelled(rf, RESULTS_MINUTES, number_text(minutes) + minutes_word(minutes));
  if (!err) err = dos_sync(&rf->file);  // on the disk before the end screen waits
  return err;
}

int results_close(ResultsFile* rf) {
  results_untrack(rf);
  return dos_close(&rf->file);
}

int results_discard(ResultsFile* rf) {
  results_close(rf);
  if (!rf->name[0]) return 0;
  int err = dos_delete(rf->name);
  rf->name[0] = 0;
  return err == ENOENT ? 0 : err;  // gone already is as good as deleted
}
