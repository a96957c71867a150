#!/usr/bin/env bash
# Sets up and builds the three programs and the teacher's tools tutor-course
# (not the tests or benchmarks, so the first start is short), then starts
# tutor on the bundled course. The course is made once, by tutor
# --new-course, in a working folder (default ~/tutor-course); later runs
# keep that folder, so earlier results files stay for the grade list.
# BUILD_DIR names the build folder, as for setup.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
. "$top/scripts/messages.sh"
. "$top/scripts/labs.sh"
BUILD_TARGETS="tutor ${labs[*]} tutor-course" "$top/scripts/setup.sh"
work=${TUTOR_WORKDIR:-$HOME/tutor-course}
if [ ! -d "$work" ]; then
  mkdir -p "$(dirname "$work")"
  "$build/tutor/tutor" --new-course "$work"
  # The sample course's own password (course/PAROL.AOS; a test keeps the two the same).
  tell "The teacher's password of this course is %s." prepod
  tell "To change it: choose a teacher's menu item in tutor, give the password, then Д to \"%s\"." \
    "ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н)"
  tell "The teacher's tools for the course (checking lessons, import from UTF-8, grades):"
  echo "    $build/tutor-course/tutor-course check $work"
  echo "    $build/tutor-course/tutor-course --help"
  # tutor takes the whole screen at once: let the lines above be read first.
  if [ -t 0 ]; then read -r -p "$(tell "Press Enter to start tutor.") " _; fi
fi
cd "$work"
exec "$build/tutor/tutor"
