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
