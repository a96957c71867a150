// tutor's command line: the course folder to work in, --new-course, --help
// and --version. Read before the screen starts, so none of it needs a
// terminal.
#pragma once

enum { TUTOR_ARGS_RUN = -1 };

// TUTOR_ARGS_RUN when tutor goes on to its screen (in the course folder
// given, if any), else the exit status: help, version or a new course done,
// a folder that cannot be entered, or a usage error.
int tutor_args(int argc, char** argv);
