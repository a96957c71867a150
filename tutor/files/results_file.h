// The results file of one training run: "OT" + hhmmss + ".stu" in the
// current folder, CP866 lines ended by CR LF.
#pragma once
#include <string_view>

#include "platform/base/clock.h"
#include "platform/base/dosfile.h"
#include "tutor/files/lesson_counters.h"

// A results file's permissions before the umask: the teacher's group reads
// and deletes the files of the students when the umask lets it.
enum { RESULTS_PERMISSIONS = 0666 };

struct ResultsFile {
  DosFile file;
  char name[16] = {};  // "OT093015.stu", at most "OT093015ZZ.stu"
};

// "OT" + hhmmss + ".stu" for a time of day.
void results_file_name(TimeOfDay t, char out[16]);
// Creates the file for a sign-in at time t without overwriting another
// run's file: a taken name moves on to the next second's name; when every
// second's name is taken, to the longer names OThhmmssA.stu ... OThhmmssZZ.stu
// (one or two letters after the second's name). The file is
// locked (dos_lock) until it is closed, the mark of a run under way.
// 0 or errno.
int results_create(ResultsFile* rf, TimeOfDay t);
// Every writer below returns with its lines on the disk (fdatasync), so a
// power cut loses nothing the student has seen accepted; a failed sync is
// reported as a failed write. Line 1 also syncs the folder, so the new
// file's name survives a power cut too.
int results_write_surname(ResultsFile* rf, std::string_view surname);   // line 1
int results_write_topic(ResultsFile* rf, std::string_view lesson_name); // lines 2-3
// Lines 4-6 for one answer; the time is read from the clock now.
int results_write_answer(ResultsFile* rf, int question, std::string_view answer);
// Lines 7-12; minutes < 0 leaves out line 12.
int results_write_summary(ResultsFile* rf, const LessonCounters& c, int minutes);
// Closes the file; nothing happens when it is closed already. A file still
// open when the program exits (text_exit) is closed then, so the lines
// written so far are kept.
int results_close(ResultsFile* rf);
// Closes (if open) and deletes the file; 0 or the errno of the deletion.
// A file this run did not create (results_create failed) is never deleted.
int results_discard(ResultsFile* rf);
