#!/usr/bin/env bash
# start-web.sh [DIR] [OPTION]...
# Sets up what tutor-web needs (its Debian packages, xterm.js for its page
# through npm ci), builds it and starts it on the course folder DIR (default
# the working folder of start-tutor.sh, ~/tutor-course, made by tutor
# --new-course when missing), on 127.0.0.1:8080 unless an OPTION says
# otherwise; every OPTION goes to tutor-web (tutor-web --help). Prints the
# address to open. Refuses root before building anything: tutor-web gives
# every tab a tutor with the rights of the user who started it.
# BUILD_DIR names the build folder, as for setup.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
. "$top/scripts/messages.sh"

if [ "$(id -u)" -eq 0 ]; then
  {
    tell "start-web.sh: refusing to run as root: tutor-web gives every browser tab a tutor with the rights of the user who started it, and a student's tab must not have root's."
    tell "Start it as an ordinary user who owns the course folder, for example a user of its own, made as root with:"
    cat <<TEXT
    useradd -m -s /bin/bash tutorweb
    git clone '$top' /home/tutorweb/switching-course
    chown -R tutorweb: /home/tutorweb/switching-course
    su - tutorweb -c 'switching-course/scripts/start-web.sh'
TEXT
    tell "(Debian packages it lacks are named then, with the apt-get line to run as root.)"
  } >&2
  exit 1
fi

work=${TUTOR_WORKDIR:-$HOME/tutor-course}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  work=$1
  shift
fi

# The labs' browser pages need emscripten: installed with the rest when
# that can be done, else the labs are left out with a line saying why.
BUILD_TARGETS="tutor-web" OPTIONAL_TARGETS="web_labs" OPTIONAL_PACKAGES="emscripten" NPM_OMIT_DEV=1 \
  "$top/scripts/setup.sh"
command -v em++ >/dev/null 2>&1 ||
  tell "The labs' browser pages are left out: emscripten is not installed (as root: apt-get install emscripten)."
if [ ! -d "$work" ]; then
  mkdir -p "$(dirname "$work")"
  "$build/tutor/tutor" --new-course "$work"
fi

# tutor-web's standard error, passed on line by line; after its "listening
# on" line (in any language: the first http:// address of its first line
# naming one), the address to open in a browser. Ctrl+C reaches this reader
# too: it reads on to the end, so the lines of the hang-ups still come.
show_address() {
  local line url port
  trap '' INT
  while IFS= read -r line; do
    printf '%s\n' "$line" >&2
    case $line in
      "tutor-web: "*" http://"*)
        [ -z "${url:-}" ] || continue
        url=http://${line#* http://}
        url=${url%% *}
        case $url in
          http://0.0.0.0:* | http://\[::\]:*)
            port=${url##*:}
            # xgettext:c-format
            tell "Open http://THIS-SERVER'S-ADDRESS:%s in a browser (on this machine http://127.0.0.1:%s)." "$port" "$port" ;;
          # xgettext:c-format
          *) tell "Open %s in a browser." "$url" ;;
        esac
        tell "Ctrl+C stops tutor-web and hangs up every session." ;;
    esac
  done
}
exec "$build/tutor-web/tutor-web" "$@" "$work" 2> >(show_address)
