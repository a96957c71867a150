#!/usr/bin/env bash
# Sets up and builds the project, then starts tutor on the bundled course.
# The course is copied once into a working folder (default ~/tutor-course);
# later runs keep that folder, so earlier results files stay for the grade list.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
work=${TUTOR_WORKDIR:-$HOME/tutor-course}
if [ ! -d "$work" ]; then
  mkdir -p "$(dirname "$work")"
  "$top/build/tutor/tutor" --new-course "$work"
fi
cd "$work"
exec "$top/build/tutor/tutor"
