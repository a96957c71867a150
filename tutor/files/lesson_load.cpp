// Reading a lesson file from the disk into memory, record by record.
#include "platform/base/dosfile.h"
#include "tutor/files/lesson_file.h"

enum { LOAD_CHUNK_RECORDS = 64 };

int lesson_load(LessonFile* lf, std::string_view name) {
  lf->bytes.clear();
  if (!dos_exists(name)) {
    // Opening a lesson by record creates a missing file, empty: the lesson
    // then has no questions. A folder the student may not write to changes
    // nothing about that, so a failed create is not an error here.
    DosFile f;
    if (dos_create(&f, name, DOS_EXCLUSIVE) == 0) dos_close(&f);
    return 0;
  }
  // A failed close after a whole read changes nothing for a file only read.
  int close_err = 0;
  return dos_read_whole(name, &lf->bytes, int(LOAD_CHUNK_RECORDS) * DOS_RECORD, LESSON_BYTES_MAX, &close_err);
}
