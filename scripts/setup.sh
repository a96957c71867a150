#!/usr/bin/env bash
# Installs the Debian packages listed in deps/debian-packages.txt that are
# missing, then configures and builds the project into build/ (or $BUILD_DIR).
# BUILD_TARGETS (names separated by blanks) builds only those targets; a
# build of everything also installs deps/debian-test-packages.txt, the tools
# the tests need. OPTIONAL_PACKAGES (names) are installed with the missing
# ones when that can be done; when it cannot, they are only named and the
# build goes on. NPM_OMIT_DEV=1 fetches only the npm packages the programs
# need, not the browser driver of the tests. OPTIONAL_TARGETS (names) are
# built with BUILD_TARGETS when the configured project has them (web_labs
# only with emscripten).
# Packages are installed as root, or through sudo when it may be used; when
# neither is possible the script names the missing packages and the command
# to run as root, and stops before building.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
. "$top/scripts/messages.sh"

lists=("$top/deps/debian-packages.txt")
[ -n "${BUILD_TARGETS:-}" ] || lists+=("$top/deps/debian-test-packages.txt")
missing=()
for list in "${lists[@]}"; do
  [ -f "$list" ] || continue
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$list"
done
optional=()
for pkg in ${OPTIONAL_PACKAGES:-}; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || optional+=("$pkg")
done

cannot_install() {
  # xgettext:c-format
  tell "These Debian packages are missing: %s" "${missing[*]}" >&2
  tell "Install them as root, then run this command again:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
}

# sudo_cmd: nothing as root, else sudo when it may be used; sudo may ask for
# a password only when someone is there to type it.
choose_sudo() {
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || cannot_install
    sudo -n true 2>/dev/null || [ -t 0 ] || cannot_install
    sudo_cmd=(sudo)
  fi
}

# can_install: root, or sudo that may be used (as choose_sudo decides).
can_install() {
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo >/dev/null 2>&1 || return 1
  sudo -n true 2>/dev/null || [ -t 0 ]
}
if [ ${#optional[@]} -gt 0 ] && can_install; then
  missing+=("${optional[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  # xgettext:c-format
  tell "Installing: %s" "${missing[*]}"
  choose_sudo
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || cannot_install
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" || cannot_install
fi

# xterm.js for tutor-web's page and the browser driver of its end-to-end
# test, from the npm registry at the versions and hashes of
# tutor-web/package-lock.json. Debian's nodejs lacks npm (NodeSource's has
# it). A build of named targets without tutor-web (the run command) needs
# none of it.
needs_npm=yes
if [ -n "${BUILD_TARGETS:-}" ]; then
  case " $BUILD_TARGETS " in *" tutor-web "*) ;; *) needs_npm=no ;; esac
fi
if [ "$needs_npm" = yes ]; then
  if ! command -v npm >/dev/null; then
    missing=(npm)
    choose_sudo
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm || cannot_install
  fi
  # Fetched again when the lock is newer, or when the tests need the
  # driver that a start of the server left out.
  modules=$top/tutor-web/node_modules
  omit=()
  [ "${NPM_OMIT_DEV:-}" = 1 ] && omit=(--omit=dev)
  if [ ! "$modules/.package-lock.json" -nt "$top/tutor-web/package-lock.json" ] ||
    { [ ${#omit[@]} -eq 0 ] && [ ! -e "$modules/playwright-core/package.json" ]; }; then
    npm ci --prefix "$top/tutor-web" --no-audit --no-fund "${omit[@]}"
  fi
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA:-}
if [ -n "${BUILD_TARGETS:-}" ]; then
  targets=$BUILD_TARGETS
  known=$(cmake --build "$build" --target help)
  for t in ${OPTIONAL_TARGETS:-}; do
    grep -q -E "(^|[ .])$t(:|\$| )" <<<"$known" && targets="$targets $t"
  done
  # shellcheck disable=SC2086 # the target names are meant to split
  cmake --build "$build" -j "$(nproc)" --target ${targets}
else
  cmake --build "$build" -j "$(nproc)"
fi
