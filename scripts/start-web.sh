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

if [ "$(id -u)" -eq 0 ]; then
  cat >&2 <<TEXT
start-web.sh: refusing to run as root: tutor-web gives every browser tab a tutor
with the rights of the user who started it, and a student's tab must not have root's.
Start it as an ordinary user who owns the course folder, for example a user of its
own, made as root with:
    useradd -m -s /bin/bash tutorweb
    git clone '$top' /home/tutorweb/switching-course
    chown -R tutorweb: /home/tutorweb/switching-course
    su - tutorweb -c 'switching-course/scripts/start-web.sh'
(Debian packages it lacks are named then, with the apt-get line to run as root.)
TEXT
  exit 1
fi

work=${TUTOR_WORKDIR:-$HOME/tutor-course}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  work=$1
  shift
fi

BUILD_TARGETS="tutor-web" "$top/scripts/setup.sh"
if [ ! -d "$work" ]; then
  mkdir -p "$(dirname "$work")"
  "$build/tutor/tutor" --new-course "$work"
fi

# tutor-web's standard error, passed on line by line; after its "listening
# on" line, the address to open in a browser. Ctrl+C reaches this reader
# too: it reads on to the end, so the lines of the hang-ups still come.
show_address() {
  local line url port
  trap '' INT
  while IFS= read -r line; do
    printf '%s\n' "$line" >&2
    case $line in
      *" listening on http://"*)
        url=${line#* listening on }
        url=${url%% *}
        case $url in
          http://0.0.0.0:* | http://\[::\]:*)
            port=${url##*:}
            echo "Open http://THIS-SERVER'S-ADDRESS:$port in a browser (on this machine http://127.0.0.1:$port)." ;;
          *) echo "Open $url in a browser." ;;
        esac
        echo "Ctrl+C stops tutor-web and hangs up every session." ;;
    esac
  done
}
exec "$build/tutor-web/tutor-web" "$@" "$work" 2> >(show_address)
