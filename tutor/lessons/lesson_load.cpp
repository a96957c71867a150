// Reading a lesson file from the disk into memory, record by record.
#include <algorithm>
#include <cerrno>

#include "platform/base/dosfile.h"
#include "tutor/lessons/lesson_file.h"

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
  DosFile f;
  if (int err = dos_open_read(&f, name)) return err;
  int64_t size = dos_size(&f);
  if (size < 0) {
    dos_close(&f);
    return EIO;
  }
  if (size > LESSON_BYTES_MAX) {
    dos_close(&f);
    return EFBIG;
  }
  lf->bytes.resize(size_t(size));
  int64_t at = 0;
  while (at < size) {
    int want = int(std::min<int64_t>(size - at, int64_t(LOAD_CHUNK_RECORDS) * DOS_RECORD));
    int got = 0;
    if (int err = dos_read_at(&f, at, lf->bytes.data() + at, want, &got)) {
      dos_close(&f);
      lf->bytes.clear();
      return err;
    }
    if (got == 0) break;  // the file shrank while it was read
    at += got;
  }
  lf->bytes.resize(size_t(at));
  dos_close(&f);
  return 0;
}
