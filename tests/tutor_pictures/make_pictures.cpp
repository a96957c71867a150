// Makes the README's pictures of tutor: runs each scene on the scripted text
// screen in a copy of the bundled course and writes its screen as a PNG.
//
//   tutor_pictures OUTPUT_DIR      (the build's target tutor_pictures_docs
//                                   writes them into docs/)
#include <cstdio>
#include <string>

#include "platform/text/text_screen.h"
#include "tests/support/child_run.h"
#include "tests/tutor_pictures/screen_picture.h"
#include "tests/tutor_pictures/tutor_scenes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tutor_pictures OUTPUT_DIR\n");
    return 2;
  }
  for (int i = 0; i < SCENE_COUNT; ++i) {
    // Each scene in a fresh copy, so one scene's results files never show
    // in another's grade list.
    TempDir course;
    if (!course.copy_files_from(source_path("course").c_str())) {
      std::fprintf(stderr, "tutor_pictures: the bundled course cannot be copied\n");
      return 1;
    }
    std::string error;
    if (!scene_run(TutorScene(i), course.path, &error)) {
      std::fprintf(stderr, "tutor_pictures: %s\n", error.c_str());
      return 1;
    }
    std::string out = std::string(argv[1]) + "/" + SCENE_FILE[i];
    picture_draw(text_shown_page());
    if (!picture_write_png(out.c_str())) {
      std::fprintf(stderr, "tutor_pictures: %s cannot be written\n", out.c_str());
      return 1;
    }
    std::printf("%s\n", out.c_str());
  }
  return 0;
}
