#!/usr/bin/env bash
# Builds one laboratory if needed and starts it:
#
#   scripts/start-lab.sh LAB      (a lab of labs.txt: pathlab, scanlab)
#
# It runs in the working course folder of start-tutor.sh (default
# ~/tutor-course), where pathlab finds its splash picture zaklep.bmp; before
# that folder exists it runs in the bundled course/ (the labs write no file).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/labs.sh"
lab=
for name in "${labs[@]}"; do [ "${1:-}" = "$name" ] && lab=$1; done
if [ -z "$lab" ]; then
  echo "usage: $0 $(IFS='|'; echo "${labs[*]}")" >&2
  exit 2
fi
build=${BUILD_DIR:-$top/build}
BUILD_DIR=$build BUILD_TARGETS=$lab "$top/scripts/setup.sh"
work=${TUTOR_WORKDIR:-$HOME/tutor-course}
[ -d "$work" ] || work=$top/course
cd "$work"
exec "$build/$lab/$lab"
