// The README's pictures of tutor: each scene's script still reaches the
// screen it is meant to show on the bundled course (a changed lesson or
// screen that throws a script off shows here, not as a wrong picture), the
// cells are drawn as the PC drew them (the 8x8 glyph of the graphics
// screen's font, rows doubled, in the cell's colours, the cursor as an
// underline) and the PNG holds exactly the surface's colours at 640x400.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/text/text_screen.h"
#include "tests/support/child_run.h"
#include "tests/tutor_pictures/screen_picture.h"
#include "tests/tutor_pictures/tutor_scenes.h"

namespace {

// The scene's screen in the model, from a fresh copy of the course.
::testing::AssertionResult run_scene(TutorScene scene) {
  TempDir course;
  if (!course.copy_files_from(source_path("course").c_str())) return ::testing::AssertionFailure() << "no course";
  std::string error;
  if (!scene_run(scene, course.path, &error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

std::string row_text(int row) { return cp866_to_utf8(text_row_bytes(0, row)); }

// Whether `text` (UTF-8) stands on the row at `col`, in fg on bg.
::testing::AssertionResult shows(int row, int col, std::string_view utf8, int fg, int bg) {
  std::string bytes = utf8_to_cp866(utf8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    TextCell c = text_cell(0, row, col + int(i));
    if (c.ch != uint8_t(bytes[i]) || c.fg != fg || c.bg != bg)
      return ::testing::AssertionFailure() << "row " << row << " col " << col + int(i) << " of \"" << row_text(row)
                                           << "\": " << int(c.fg) << " on " << int(c.bg);
  }
  return ::testing::AssertionSuccess();
}

// The 8x8 glyph of a byte as the graphics screen's font draws it, read back
// from below the picture (picture_draw leaves those rows blank).
std::vector<bool> glyph_bits(uint8_t ch) {
  enum { SPARE_Y = PICTURE_H + 8 };
  gfx_set_colour(15);
  char c = char(ch);
  gfx_text(0, SPARE_Y, std::string_view(&c, 1));
  std::vector<bool> bits(64);
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) bits[size_t(v * 8 + u)] = gfx_get_pixel(u, SPARE_Y + v) == 15;
  gfx_set_fill_colour(0);
  gfx_bar(0, SPARE_Y, 7, SPARE_Y + 7);
  return bits;
}

// The cell's 8x16 pixels are its glyph with every row twice, in its
// foreground on its background.
::testing::AssertionResult cell_drawn(int row, int col) {
  TextCell cell = text_cell(0, row, col);
  std::vector<bool> bits = glyph_bits(cell.ch);
  int x = (col - 1) * PICTURE_CELL_W, y = (row - 1) * PICTURE_CELL_H;
  for (int py = 0; py < PICTURE_CELL_H; ++py)
    for (int px = 0; px < PICTURE_CELL_W; ++px) {
      int want = bits[size_t(py / 2 * 8 + px)] ? cell.fg : cell.bg;
      int got = gfx_get_pixel(x + px, y + py);
      if (got != want)
        return ::testing::AssertionFailure() << "cell (" << row << "," << col << ") pixel (" << px << "," << py
                                             << "): colour " << got << " instead of " << want;
    }
  return ::testing::AssertionSuccess();
}

int lit_pixels(const std::vector<bool>& bits) {
  int n = 0;
  for (bool b : bits) n += b;
  return n;
}

struct Png {
  bool read = false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Png read_png(const std::string& path) {
  Png p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  p.read = png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return p;
}

TEST(TutorPictures, TitleAndMenu) {
  ASSERT_TRUE(run_scene(SCENE_TITLE));
  EXPECT_TRUE(shows(2, 21, " АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА ", 15, 1));
  EXPECT_TRUE(shows(4, 21, "           * С И Р М А Н *            ", 15, 1));
  EXPECT_TRUE(shows(12, 29, " Обучение              ", 0, 7));  // the current item
  EXPECT_TRUE(shows(13, 29, " Создание нового курса ", 14, 0));
  picture_draw(0);
  // A letter of the title, a corner of its box, the highlight bar, a blank
  // outside everything and an arrow of the key-help line.
  for (auto [row, col] : {std::pair{2, 22}, {1, 20}, {12, 30}, {12, 40}, {8, 5}, {25, 12}})
    EXPECT_TRUE(cell_drawn(row, col));
  EXPECT_GT(lit_pixels(glyph_bits(text_cell(0, 2, 22).ch)), 10) << "the reference glyph is drawn";
  EXPECT_FALSE(text_cursor_shown());
}

TEST(TutorPictures, QuestionWithModelAnswerAndScoreBox) {
  ASSERT_TRUE(run_scene(SCENE_QUESTION));
  int heading = 0;
  for (int r = 1; r <= 24; ++r)
    if (row_text(r).rfind("П Р А В И Л Ь Н Ы Й   О Т В Е Т:", 0) == 0) heading = r;
  ASSERT_GT(heading, 2) << "no model answer heading";
  EXPECT_TRUE(shows(heading, 1, "П Р А В И Л Ь Н Ы Й   О Т В Е Т:", 15, 0));
  EXPECT_NE(row_text(heading - 1).find("соединяет их между собой."), std::string::npos) << row_text(heading - 1);
  EXPECT_NE(row_text(heading + 1).find("Двухзвенное КП состоит"), std::string::npos) << row_text(heading + 1);
  EXPECT_TRUE(shows(2, 64, "ваш счет:  2 ", 14, 0));
  EXPECT_TRUE(shows(3, 64, "время: 2 минуты", 14, 0));
  picture_draw(0);
  for (auto [row, col] : {std::pair{1, 63}, {2, 64}, {heading, 1}, {heading + 1, 1}, {25, 1}})
    EXPECT_TRUE(cell_drawn(row, col));
}

TEST(TutorPictures, GradeListOfFourRealRuns) {
  ASSERT_TRUE(run_scene(SCENE_GRADES));
  EXPECT_NE(row_text(2).find("N п/п Тема занятия"), std::string::npos) << row_text(2);
  // Oldest first by the files' names (the time of sign-in): each student's
  // run as the scripts drove it.
  // Сидорова's doubt at question 7 was credited by self-assessment.
  const char* const rows[][5] = {{"POLE", "Иванова", "отлично", " 4 ", " 1 "},
                                 {"POLE", "Сидорова", "хорошо", " 4 ", " 1 "},
                                 {"SKAN", "Петров", "плохо", " 0 ", " 2 "},
                                 {"POLE", "Кузнецов", "", "", ""}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i][1]);
    std::string r = row_text(4 + i);
    EXPECT_EQ(r.rfind("  " + std::to_string(i + 1), 0), 0u) << r;
    for (int k = 0; k < 3; ++k) EXPECT_NE(r.find(rows[i][k]), std::string::npos) << r;
    // The right and wrong answers' columns.
    std::string right = cp866_to_utf8(text_row_bytes(0, 4 + i).substr(66, 3));
    std::string wrong = cp866_to_utf8(text_row_bytes(0, 4 + i).substr(73, 3));
    EXPECT_EQ(right, *rows[i][3] ? rows[i][3] : "   ") << r;
    EXPECT_EQ(wrong, *rows[i][4] ? rows[i][4] : "   ") << r;
  }
  EXPECT_EQ(row_text(4 + 3).find("минут"), std::string::npos) << "the broken-off run has no totals";
  EXPECT_EQ(row_text(8).find_first_not_of(' '), std::string::npos) << row_text(8);

  // The cursor waits at the end of the pause line: an underline in the
  // cell's foreground on the rows of the PC's cursor, nothing above it.
  ASSERT_TRUE(text_cursor_shown());
  picture_draw(0);
  int row = text_cursor_row(), col = text_cursor_col();
  TextCell under = text_cell(0, row, col);
  int x = (col - 1) * PICTURE_CELL_W, y = (row - 1) * PICTURE_CELL_H;
  for (int py = 0; py < PICTURE_CELL_H; ++py) {
    bool line = py >= PICTURE_CURSOR_TOP && py <= PICTURE_CURSOR_BOTTOM;
    EXPECT_EQ(gfx_get_pixel(x + 3, y + py), line ? under.fg : under.bg) << "cursor row " << py;
  }
  EXPECT_TRUE(cell_drawn(row, col - 2));  // the text before it is drawn as any cell
}

// The generator as the docs target runs it: three PNGs of 640x400, each
// pixel one of the PC's 16 colours, the title's white letters on blue among
// them where the title stands.
TEST(TutorPictures, GeneratorWritesThePngs) {
  TempDir out;
  RunOutcome run = run_to_end({TUTOR_PICTURES_BINARY, out.path}, {}, "", 60);
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> names;
  for (const char* n : SCENE_FILE) names.push_back(n);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(out.list(), names);

  for (const char* name : SCENE_FILE) {
    SCOPED_TRACE(name);
    Png p = read_png(out.file(name));
    ASSERT_TRUE(p.read);
    EXPECT_EQ(p.width, PICTURE_W);
    EXPECT_EQ(p.height, PICTURE_H);
  }
  // The title picture against the same screen drawn here: every pixel.
  ASSERT_TRUE(run_scene(SCENE_TITLE));
  picture_draw(0);
  Png p = read_png(out.file("tutor-title.png"));
  ASSERT_TRUE(p.read);
  int wrong = 0;
  for (int y = 0; y < PICTURE_H; ++y)
    for (int x = 0; x < PICTURE_W; ++x) {
      GfxRgb c = gfx_palette(gfx_get_pixel(x, y));
      const uint8_t* px = &p.rgb[size_t(y * PICTURE_W + x) * 3];
      wrong += px[0] != c.r || px[1] != c.g || px[2] != c.b;
    }
  EXPECT_EQ(wrong, 0);
  // Blue of the title box (DOS colour 1) and bright white of its letters.
  const uint8_t* box = &p.rgb[size_t((1 * PICTURE_CELL_H + 1) * PICTURE_W + 20 * PICTURE_CELL_W) * 3];
  EXPECT_EQ((std::vector<int>{box[0], box[1], box[2]}), (std::vector<int>{0x00, 0x00, 0xAA}));
}

}  // namespace
