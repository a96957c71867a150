#!/usr/bin/env bash
# Installs the Debian packages listed in deps/debian-packages.txt that are
# missing, then configures and builds the project into build/ (or $BUILD_DIR).
# BUILD_TARGETS (names separated by blanks) builds only those targets.
# Packages are installed as root, or through sudo when it may be used; when
# neither is possible the script names the missing packages and the command
# to run as root, and stops before building.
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

cannot_install() {
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them as root, then run this command again:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    # sudo may ask for a password only when someone is there to type it.
    command -v sudo >/dev/null 2>&1 || cannot_install
    sudo -n true 2>/dev/null || [ -t 0 ] || cannot_install
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || cannot_install
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" || cannot_install
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA:-}
if [ -n "${BUILD_TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # the target names are meant to split
  cmake --build "$build" -j "$(nproc)" --target ${BUILD_TARGETS}
else
  cmake --build "$build" -j "$(nproc)"
fi
