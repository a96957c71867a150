// Helpers of the lab's tests: keys for dialogs, reading texts back from the
// screen, test bitmaps, a run of the main sequence in a child, and an
// independent model of the exercise that plays the student.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pathlab/field_model.h"
#include "platform/base/script.h"

// Keys that fill a dialog's fields in order and press its button: for each
// entry its characters and Enter, then Enter on the button.
void keys_fill(Script* s, const std::vector<std::string>& utf8_entries);
// One key for a message window.
void keys_any(Script* s);

// True when the screen shows `cp866_text` in the 8x8 font with its box at
// (x, y): every pixel of the glyphs has `colour`, no other pixel of the box has.
bool screen_shows_text(int x, int y, std::string_view cp866_text, int colour);
// Pixels of `colour` in the rectangle.
int count_colour(int left, int top, int right, int bottom, int colour);

// Where a bitmap file puts its parts: the information header's length, the
// entries of the colour table, a gap before the pixels, and the pixel-data
// offset field (negative: the true offset).
struct BmpLayout {
  int info_size = 40;
  int colours = 16;
  int gap = 0;
  int offset_field = -1;
};
// A bitmap file image: width x height, colour(x, y) = (x * 3 + y) % 16 (or
// `fixed` when not negative), bit count and compression as given.
std::string bmp_image(int width, int height, int bit_count = 4, int compression = 0, int fixed = -1,
                      const BmpLayout& layout = BmpLayout{});
int bmp_colour(int x, int y);

// Runs the lab's main sequence in a child in `dir` on the headless backend
// with this script and a fixed clock; the dump is loaded into this process.
// Returns the child's status (PLATFORM_EXIT_SCRIPT_END when the script ran out).
int run_lab(const std::string& dir, const Script& script, const TimeOfDay& clock, std::string* console = nullptr,
            const char* fail_message = nullptr);

// The exercise as the student sees it: the field, the sets and the random
// state the lab draws from the same clock.
struct Exercise {
  FieldStructure f;
  int types[10][10] = {};  // [a][i] 1 tone
  int outs[10][10] = {};   // [b][o] 1 free
  int links[10][10] = {};  // [a][j] 1 free
  std::vector<int> decade, tone;
  std::vector<int> ppk, kpz;
  int questions = 0;
};

Exercise exercise_make(int switches_a, int switches_b, int inputs_per_a, int outputs_per_b, std::vector<int> decade,
                       std::vector<int> tone, const TimeOfDay& clock);
// Keys from the title to the request buffer (title, structure, counts, set
// outputs, request count and entries).
void keys_setup(Script* s, const Exercise& e, const std::vector<int>& requests);
// Right answers to every question of the request of subscriber sub; the
// exercise's state follows the path taken: the first free path in link and
// output order, or the last one. *paths_found gets the number of free paths;
// *question_starts the length of the script before each question's keys.
void keys_request(Script* s, Exercise* e, int sub, bool last_path = false, int* paths_found = nullptr,
                  std::vector<size_t>* question_starts = nullptr);
