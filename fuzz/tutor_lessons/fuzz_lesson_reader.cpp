// Any bytes as a lesson file: the index, every header, the pieces of every
// block and their keys must be read without overflow, and every position
// handed back must lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tutor/lessons/answer_keys.h"
#include "tutor/lessons/lesson_file.h"

static void check(bool ok) {
  if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LessonFile lf;
  lf.bytes.assign(reinterpret_cast<const char*>(data), size);
  LessonIndex index;
  int last = -1;
  LessonIndexStatus status = lesson_build_index(lf, &index, &last);
  check(index.count >= 0 && index.count <= LESSON_INDEX_MAX);
  if (status != LESSON_INDEX_OK) return 0;
  for (int i = 0; i < index.count; ++i) {
    const LessonEntry& e = index.entries[i];
    check(e.offset >= 1 && e.offset <= DOS_RECORD);
    size_t pos = lesson_entry_pos(e);
    check(pos < size && lf.bytes[pos] == ']');
    check(lesson_find(index, e.number % LESSON_VISITED) >= -1);
    BranchParams p;
    if (lesson_read_header(lf, pos, &p))
      for (int v : p.value) check(v >= 0 && v <= 32767);
    TextRange text, answer, keys;
    size_t answer_start;
    if (!lesson_question_text(lf, pos, &text, &answer_start)) continue;
    check(text.begin <= text.end && text.end <= size && answer_start <= size);
    if (!lesson_model_answer(lf, answer_start, &answer, &keys)) continue;
    check(answer.begin <= answer.end && answer.end <= size);
    check(keys.begin <= keys.end && keys.end <= size);
    bool allowed;
    std::string_view k = lesson_cut_keys(lesson_piece(lf, keys), &allowed);
    std::string_view a = lesson_piece(lf, answer).substr(0, 79);
    KeysResult r = keys_evaluate(k, a);
    check((r.verdict == KEYS_FAULT) == (r.fault != KEYS_FAULT_NONE));
  }
  return 0;
}
