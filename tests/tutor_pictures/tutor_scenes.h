// The screens of tutor that the README shows, each reached by a key script
// through tutor's own main sequence on the scripted text backend, in a copy
// of the bundled course (course/).
#pragma once
#include <string>

enum TutorScene {
  SCENE_TITLE,     // the title with the main menu under it
  SCENE_QUESTION,  // the first question of POLE answered right: model answer and score box
  SCENE_GRADES,    // the grade list after four students' runs
  SCENE_COUNT
};

// The picture's file name (tutor-title.png, ...).
extern const char* const SCENE_FILE[SCENE_COUNT];

// Runs the scene in `course_dir` (a fresh copy of course/, changed by the
// runs: the grade list's results files are made there by real training
// runs) and
// loads the screen it ends on into this process's text screen model. False
// with *error when a run ended other than where its script runs out: the
// script no longer fits the course or the screens.
bool scene_run(TutorScene scene, const std::string& course_dir, std::string* error);
