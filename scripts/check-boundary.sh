#!/usr/bin/env bash
# Only the backend files of platform/ may include ncurses or SDL: the programs
# reach the screen through the platform's small headers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bad=$(git ls-files '*.cpp' '*.h' \
  | xargs grep -lE '#\s*include\s*[<"](n?cursesw?/|n?curses\.h|ncursesw|SDL2?/|SDL\.h|SDL_)' 2>/dev/null \
  | grep -vE '^platform/(text|gfx)/[a-z0-9_]*_(ncurses|sdl)[a-z0-9_]*\.cpp$|^tests/platform_gfx/' || true)
if [ -n "$bad" ]; then
  echo "These files include a terminal or window library directly; only platform backends may:"
  echo "$bad"
  exit 1
fi
echo "platform boundary: ok"

# tutor/files is the course's files without a screen: it includes nothing of
# the text platform nor of tutor's screen code, so tutor-course and the
# fuzzers link it alone. tutor-course reaches tutor only through it.
bad=$( (git ls-files 'tutor/files/*.cpp' 'tutor/files/*.h' \
          | xargs grep -lE '#\s*include\s*"(platform/(text|gfx)/|tutor/(screen|lessons|authoring|shell)/)' 2>/dev/null
        git ls-files 'tutor-course/*.cpp' 'tutor-course/*.h' \
          | xargs grep -lE '#\s*include\s*"tutor/(screen|lessons|authoring|shell)/|#\s*include\s*"platform/(text|gfx)/' 2>/dev/null) || true)
if [ -n "$bad" ]; then
  echo "These files reach the screen from the screen-free course files (tutor/files, tutor-course):"
  echo "$bad"
  exit 1
fi
echo "course files boundary: ok"
