#!/usr/bin/env bash
# Makes docs/report.png, the README's and the man page's picture of
# `tutor-course report`: 60 made-up runs through the bundled lesson POLE
# (answers from docs/report-demo/POLE-answers.txt, the same seed every time)
# in a temporary folder, the report of that folder, and the top of the page
# as headless Chromium shows it. Needs a build with the tests (BUILD_DIR,
# default build/) and Debian's chromium.
# Usage: scripts/report-picture.sh [OUTPUT.png]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/report.png}
case "$out" in /*) ;; *) out=$PWD/$out ;; esac
runs=$build/tests/tutor_course/make_report_runs
course=$build/tutor-course/tutor-course
for f in "$runs" "$course"; do
  [ -x "$f" ] || { echo "report-picture: $f is not built (cmake --build $build)" >&2; exit 1; }
done
browser=$(command -v chromium || true)
[ -n "$browser" ] || { echo "report-picture: chromium is not installed (apt-get install chromium)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/course" "$work/profile"
cp "$top/course/POLE.alb" "$work/course/"
(cd "$work/course" && "$runs" POLE.alb "$top/docs/report-demo/POLE-answers.txt" 60 7 8)
# Named as a teacher names it, so the page says "course", not a temporary path.
# The page a Russian teacher gets, as the guides show it.
(cd "$work" && LC_ALL=C.UTF-8 LANGUAGE=ru "$course" report course -o report.html)

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)  # the sandbox cannot start as root
"$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$work/profile" \
  --hide-scrollbars --window-size=1040,1180 --screenshot="$work/report.png" \
  "file://$work/report.html" 2>/dev/null
[ -s "$work/report.png" ] || { echo "report-picture: chromium made no picture" >&2; exit 1; }
cp "$work/report.png" "$out"
echo "report-picture: $out"
