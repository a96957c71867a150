#!/usr/bin/env bash
# Installs the Debian packages listed in deps/debian-packages.txt that are
# missing, then configures and builds the project into build/ (or $BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

missing=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$top/deps/debian-packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# xterm.js for tutor-web's page and the browser driver of its end-to-end
# test, from the npm registry at the versions and hashes of
# tutor-web/package-lock.json. Debian's nodejs lacks npm; NodeSource's has it.
if ! command -v npm >/dev/null; then
  $([ "$(id -u)" -ne 0 ] && echo sudo) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm
fi
[ "$top/tutor-web/node_modules/.package-lock.json" -nt "$top/tutor-web/package-lock.json" ] ||
  npm ci --prefix "$top/tutor-web" --no-audit --no-fund

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA:-}
cmake --build "$build" -j "$(nproc)"
