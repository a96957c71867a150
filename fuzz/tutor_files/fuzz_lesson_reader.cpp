// Any bytes as a lesson file: the index, every header, the pieces of every
// block and their keys must be read without overflow, and every position
// handed back must lie inside the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LessonFile lf;
  lf.bytes.assign(reinterpret_cast<const char*>(data), size);
  LessonIndex index;
  int last = -1;
  LessonIndexStatus status = lesson_build_index(lf, &index, &last);
  FUZZ_CHECK(index.count >= 0 && index.count <= LESSON_INDEX_MAX);
  if (status != LESSON_INDEX_OK) return 0;
  for (int i = 0; i < index.count; ++i) {
    const LessonEntry& e = index.entries[i];
    FUZZ_CHECK(e.offset >= 1 && e.offset <= DOS_RECORD);
    size_t pos = lesson_entry_pos(e);
    FUZZ_CHECK(pos < size && lf.bytes[pos] == ']');
    FUZZ_CHECK(lesson_find(index, e.number % LESSON_VISITED) >= -1);
    BranchParams p;
    if (lesson_read_header(lf, pos, &p))
      for (int v : p.value) FUZZ_CHECK(v >= 0 && v <= 32767);
    TextRange text, answer, keys;
    size_t answer_start;
    if (!lesson_question_text(lf, pos, &text, &answer_start)) continue;
    FUZZ_CHECK(text.begin <= text.end && text.end <= size && answer_start <= size);
    if (!lesson_model_answer(lf, answer_start, &answer, &keys)) continue;
    FUZZ_CHECK(answer.begin <= answer.end && answer.end <= size);
    FUZZ_CHECK(keys.begin <= keys.end && keys.end <= size);
    bool allowed;
    std::string_view k = lesson_cut_keys(lesson_piece(lf, keys), &allowed);
    std::string_view a = lesson_piece(lf, answer).substr(0, 79);
    KeysResult r = keys_evaluate(k, a);
    FUZZ_CHECK((r.verdict == KEYS_FAULT) == (r.fault != KEYS_FAULT_NONE));
  }
  return 0;
}
