#!/usr/bin/env bash
# Builds the Debian packages from a built tree (default build/) with
# `cpack -G DEB` and checks them as Debian would and as an admin meets them:
#   1. each package's file list, control fields and Depends (no SDL and no
#      libwebsockets where a server does not need them);
#   2. lintian: no error, no warning that is not overridden with a reason;
#   3. the programs run from a `dpkg -x` extraction;
#   4. in a fresh Debian 12 root (debootstrap, minbase), as root only: the
#      README's `apt install ./switching-course*_VERSION_*.deb`, the service's
#      user, a course folder set up as docs/tutor-web.md says, tutor-web
#      started as its user with the unit's ExecStart and UMask, its page, a
#      lab and the course's splash picture fetched, then apt remove and
#      apt purge; once with adduser making the user (no systemd), once with
#      systemd-sysusers, where the unit's `systemd-analyze security` is read.
#
#   scripts/check-package.sh [BUILD_DIR]
# CHECK_PACKAGE_FRESH_ROOT=no leaves step 4 out (it needs root, debootstrap
# and the Debian mirror); CI runs it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
. "$top/scripts/labs.sh"
work=$(mktemp -d /tmp/check-package.XXXXXX)
root=$work/root
unmount_root() {
  local m
  for m in dev/pts dev proc; do
    if mountpoint -q "$root/$m" 2>/dev/null; then umount "$root/$m" || umount -l "$root/$m"; fi
  done
}
stop_box() {  # the container's systemd powers off on SIGTERM to nspawn
  local _
  [ -n "${box_pid:-}" ] || return 0
  kill "$box_pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$box_pid" 2>/dev/null || break; sleep 0.2; done
  kill -9 "$box_pid" 2>/dev/null || true
  wait "$box_pid" 2>/dev/null || true
  box_pid=
}
cleanup() {
  if [ -n "${server_pid:-}" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  stop_box
  unmount_root
  # --one-file-system: never into a mount that is still there.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

fail=0
problem() { echo "package: $*" >&2; fail=1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no project version in $build/CMakeCache.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
declare -A deb
for p in switching-course-tutor switching-course-labs switching-course-web switching-course; do
  a=$arch
  [ "$p" = switching-course ] && a=all
  deb[$p]=$work/out/${p}_${version}_$a.deb
  [ -f "${deb[$p]}" ] || { cat "$work/cpack.log"; echo "package: cpack made no ${p}_${version}_$a.deb" >&2; exit 1; }
done
echo "built: $(cd "$work/out" && echo *.deb)"

# --- 1. File lists, fields, Depends -----------------------------------------

files_of() { dpkg-deb -c "${deb[$1]}" | awk '{print $6}' | sed 's|^\./|/|'; }
expect_files() {  # package file...
  local p=$1 f
  shift
  files_of "$p" >"$work/files"
  for f in "$@"; do
    grep -qxF "$f" "$work/files" || problem "$p: $f is missing"
  done
  outside=$(grep -v '^/usr/' "$work/files" | grep -vx '/' || true)
  [ -z "$outside" ] || problem "$p: files outside /usr: $outside"
}
doc=/usr/share/doc

# tutor: the two programs, every man page of docs/man but the labs' and
# tutor-web's (section 5 included), the sample course, the README and the
# guides with their pictures.
expected=(/usr/bin/tutor /usr/bin/tutor-course "$doc/switching-course-tutor/README.md")
for f in "$top"/docs/*.md "$top"/docs/*.png; do
  expected+=("$doc/switching-course-tutor/docs/$(basename "$f")")
done
for page in "$top"/docs/man/*.[15]; do
  name=$(basename "$page")
  case " ${labs[*]/%/.1} tutor-web.1 " in *" $name "*) continue ;; esac
  expected+=("/usr/share/man/man${name##*.}/$name.gz")
done
for f in "$top"/course/*; do
  case "$(basename "$f")" in OT*.stu|OT*.STU|GOS.ISP) continue ;; esac
  expected+=("/usr/share/switching-course/course/$(basename "$f")")
done
# The message catalogues this build compiled (cmake/messages.cmake).
if [ -d "$build/share/locale" ]; then
  while IFS= read -r f; do
    expected+=("/usr/share/locale/$f")
  done < <(cd "$build/share/locale" && find -L . -name '*.mo' | sed 's|^\./||')
fi
expect_files switching-course-tutor "${expected[@]}"

expected=()
for lab in "${labs[@]}"; do
  expected+=("/usr/bin/$lab" "/usr/share/applications/$lab.desktop" "/usr/share/man/man1/$lab.1.gz")
  for size in 32 64 128; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$lab.png")
  done
done
expect_files switching-course-labs "${expected[@]}"

# tutor-web: the program, its unit and user, the page and every file of the
# labs' browser pages that this build made (cmake/web_labs.cmake, when
# emscripten is installed).
expected=(/usr/bin/tutor-web /usr/share/man/man1/tutor-web.1.gz
  /usr/lib/systemd/system/tutor-web@.service /usr/lib/sysusers.d/tutor-web.conf
  /usr/share/lintian/overrides/switching-course-web)
for f in index.html tutor-web.js tutor-web.css favicon.svg close-codes.js xterm.js xterm.css xterm-LICENSE.txt; do
  expected+=("/usr/share/switching-course/web/$f")
done
# Every file the build put into its share/switching-course/web, where the
# built server finds them: the page, and the labs' pages with their gzip
# copies when emscripten made them.
web_built=$build/share/switching-course/web
while IFS= read -r f; do
  expected+=("/usr/share/switching-course/web/$f")
done < <(cd "$web_built" && find -L . -type f | sed 's|^\./||')
expect_files switching-course-web "${expected[@]}"
expect_files switching-course

field() { dpkg-deb -f "${deb[$1]}" "$2"; }
depends_of() { field "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//'; }
for p in "${!deb[@]}"; do
  [ "$(field "$p" Package)" = "$p" ] || problem "$p: Package is '$(field "$p" Package)'"
  [ "$(field "$p" Version)" = "$version" ] || problem "$p: Version is '$(field "$p" Version)', not $version"
  [ "$(field "$p" Section)" = education ] || problem "$p: Section is '$(field "$p" Section)'"
  field "$p" Maintainer | grep -qE '^[^<]+ <[^>]+@[^>]+>$' || problem "$p: Maintainer is '$(field "$p" Maintainer)'"
  for f in copyright changelog.gz; do
    files_of "$p" | grep -qxF "$doc/$p/$f" || problem "$p: $doc/$p/$f is missing"
  done
done
# needs PACKAGE LIB...: Depends names each; lacks PACKAGE LIB...: names none.
needs() {
  local p=$1 lib
  shift
  for lib in "$@"; do depends_of "$p" | grep -qxF "$lib" || problem "$p: Depends lacks $lib: $(field "$p" Depends)"; done
}
lacks() {
  local p=$1 lib
  shift
  for lib in "$@"; do depends_of "$p" | grep -qxF "$lib" && problem "$p: Depends names $lib: $(field "$p" Depends)"; done
  return 0
}
needs switching-course-tutor libc6 libncursesw6 libxlsxwriter4
lacks switching-course-tutor libsdl2-2.0-0 libwebsockets17 libwebsockets-evlib-uv libuv1
needs switching-course-labs libsdl2-2.0-0 switching-course-tutor
lacks switching-course-labs libwebsockets17
# The libwebsockets plugin of tutor-web's libuv loop is loaded at run time,
# so dpkg-shlibdeps cannot see it: Depends names it.
needs switching-course-web libwebsockets17 libuv1 libwebsockets-evlib-uv switching-course-tutor
lacks switching-course-web libsdl2-2.0-0
needs switching-course switching-course-tutor switching-course-labs switching-course-web
field switching-course-web Depends | grep -qF 'adduser | systemd-sysusers' ||
  problem "switching-course-web: Depends lacks 'adduser | systemd-sysusers'"
for p in switching-course-labs switching-course-web switching-course; do
  field "$p" Depends | grep -qF "switching-course-tutor (= $version)" ||
    problem "$p: Depends does not name switching-course-tutor (= $version)"
done
# Each description names the programs of its package, the metapackage's all.
describes() {
  local p=$1 prog
  shift
  for prog in "$@"; do field "$p" Description | grep -qw -- "$prog" || problem "$p: the description never names $prog"; done
}
describes switching-course-tutor tutor tutor-course
describes switching-course-labs "${labs[@]}"
describes switching-course-web tutor-web
describes switching-course tutor tutor-course "${labs[@]}" tutor-web
for p in "${!deb[@]}"; do echo "$p Depends: $(field "$p" Depends)"; done

# --- 2. lintian ---------------------------------------------------------------

if command -v lintian >/dev/null; then
  # Overridden tags (with their reasons in the package) do not count.
  if lintian --fail-on error,warning "${deb[@]}" >"$work/lintian.log" 2>&1 &&
    ! grep -E '^[EW]:' "$work/lintian.log"; then
    echo "lintian: no error, no warning"
  else
    cat "$work/lintian.log"
    problem "lintian found errors or warnings"
  fi
else
  problem "lintian is missing (apt-get install lintian; it is in deps/debian-test-packages.txt)"
fi

# --- 3. The programs from an extraction -------------------------------------

for p in switching-course-tutor switching-course-labs switching-course-web; do dpkg -x "${deb[$p]}" "$work/x"; done
for prog in tutor tutor-course "${labs[@]}" tutor-web; do
  if out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$work/x/usr/bin/$prog" --version </dev/null 2>&1); then
    first=$(head -n 1 <<<"$out")
    [[ "$first" == "$prog "* && "$first" == *"$version"* ]] ||
      problem "$prog --version says '${first:0:200}', not $prog and version $version"
  else
    problem "$prog --version ended with status $?: ${out:0:200}"
  fi
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work"/x/usr/share/applications/*.desktop || problem "desktop entries are not valid"
fi

[ "$fail" = 0 ] || exit 1
if [ "${CHECK_PACKAGE_FRESH_ROOT:-yes}" = no ]; then
  echo "package: ok (the fresh root was left out: CHECK_PACKAGE_FRESH_ROOT=no)"
  exit 0
fi
[ "$(id -u)" = 0 ] || { echo "package: the fresh-root check needs root (CHECK_PACKAGE_FRESH_ROOT=no leaves it out)" >&2; exit 1; }

# --- 4. A fresh Debian 12 root ------------------------------------------------

# minbase (Essential and apt) from the mirror this machine's apt uses; what
# the packages need comes with them.
if ! command -v debootstrap >/dev/null; then
  echo "package: debootstrap is missing (apt-get install debootstrap; it is in deps/debian-test-packages.txt)" >&2
  exit 1
fi
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
echo "== fresh root: debootstrap --variant=minbase bookworm from ${mirror:-the default mirror}"
debootstrap --variant=minbase bookworm "$root" ${mirror:+"$mirror"} >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; echo "package: debootstrap failed" >&2; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
mkdir -p "$root/root/debs"
cp "${deb[@]}" "$root/root/debs/"
in_root apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; echo "package: apt-get update failed in the fresh root" >&2; exit 1; }

# The admin's steps of docs/tutor-web.md: a group of the course's own with
# the service user and the teacher, the folder made by tutor --new-course,
# the group given the teacher's rights and others none.
course=/srv/tutor-course
set_up_course() {
  in_root sh -e -c "
    getent group tutor-kurs >/dev/null || groupadd tutor-kurs
    id teacher >/dev/null 2>&1 || useradd -m -G tutor-kurs teacher
    usermod -aG tutor-kurs tutor-web
    rm -rf $course
    install -d -o teacher -g tutor-kurs -m 2770 $course
    runuser -u teacher -- tutor --new-course $course >/dev/null
    chmod -R g=u,o= $course"
}

# http_get PORT PATH: the response's status line on stdout, the body into
# $work/body (bash's /dev/tcp: no HTTP client needed on the host).
http_get() {
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$2" "$1" >&3
  timeout 10 cat <&3 >"$work/reply" || true
  exec 3<&-
  sed '1,/^\r\?$/d' "$work/reply" >"$work/body"
  head -n 1 "$work/reply" | tr -d '\r'
}

# The unit's ExecStart with its options and instance folder filled in, run
# as the unit's User= and Group= with its UMask= (the sandbox itself needs
# systemd as PID 1, which a chroot has not).
start_as_service() {
  local unit=$root/usr/lib/systemd/system/tutor-web@.service exec_start user umask_value port
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  user=$(sed -n 's/^User=//p' "$unit")
  umask_value=$(sed -n 's/^UMask=//p' "$unit")
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000)))
  exec_start=${exec_start//\$TUTOR_WEB_OPTIONS/--listen 127.0.0.1:$port}
  exec_start=${exec_start//%f/$course}
  echo "as $user, umask $umask_value: $exec_start"
  # exec all the way down: $! is tutor-web itself.
  (exec chroot "$root" setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/nonexistent USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
    sh -c "umask $umask_value; exec $exec_start") >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.2
  done
  server_port=$port
}

# ws_session PORT [TEXT KEY...]: a browser tab's WebSocket as the page opens
# it (subprotocol "tutor", the server's own origin), the KEYs typed one by
# one; the screen must show TEXT. Without them a student's sign-in: a key at
# the title, Enter on "Обучение", a surname and Enter.
ws_session() {
  local port=$1
  shift
  [ $# -gt 0 ] || set -- "Обучение" " " $'\r' $'Иванов\r'
  python3 - "$port" "$@" <<'PY'
import base64, os, socket, sys, time
port = int(sys.argv[1])
expect = sys.argv[2].encode()
s = socket.create_connection(("127.0.0.1", port), timeout=10)
key = base64.b64encode(os.urandom(16)).decode()
s.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: tutor\r\n"
           "Origin: http://127.0.0.1:%d\r\n\r\n" % (port, key, port)).encode())
reply = b""
while b"\r\n\r\n" not in reply:
    chunk = s.recv(4096)
    if not chunk:
        sys.exit("no handshake: %r" % reply)
    reply += chunk
if b" 101 " not in reply.split(b"\r\n")[0]:
    sys.exit("refused: %r" % reply[:200])
screen = reply.split(b"\r\n\r\n", 1)[1]
def payload(raw):
    # The server's frames (unmasked) put together: what the terminal shows.
    out, i = b"", 0
    while i + 2 <= len(raw):
        n, at = raw[i + 1] & 0x7F, i + 2
        if n == 126:
            n, at = int.from_bytes(raw[i + 2:i + 4], "big"), i + 4
        elif n == 127:
            n, at = int.from_bytes(raw[i + 2:i + 10], "big"), i + 10
        if at + n > len(raw):
            break
        out += raw[at:at + n]
        i = at + n
    return out
def read_for(seconds, until=None):
    global screen
    s.settimeout(0.2)
    end = time.time() + seconds
    while time.time() < end and not (until and until in payload(screen)):
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            return
        screen += chunk
def send(text):
    data = text.encode()
    mask = os.urandom(4)
    s.sendall(bytes([0x81, 0x80 | len(data)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))
    read_for(1.5)
# The title first (a slow start under load), then each key; at the end up
# to 15 s for the text.
read_for(15, "ВТОМАТИЗИРОВАННАЯ".encode())
for text in sys.argv[3:]:
    send(text)
read_for(15, expect)
if expect not in payload(screen):
    sys.exit("the screen never showed %r: %r" % (expect.decode(), payload(screen)[-400:]))
print("session: %d bytes of screen, %s shown" % (len(screen), expect.decode()))
PY
}

check_user() {  # how: adduser or systemd-sysusers
  local entry gecos
  entry=$(in_root getent passwd tutor-web) || { problem "$1: no user tutor-web after the install"; return; }
  gecos=$(sed -n 's/^u tutor-web [^"]*"\([^"]*\)".*/\1/p' "$top/tutor-web/tutor-web.sysusers")
  IFS=: read -r name _ uid gid comment home shell <<<"$entry"
  [ "$uid" -lt 1000 ] || problem "$1: tutor-web has uid $uid, not a system user's"
  # adduser writes the name with the three other finger fields empty.
  [ "$comment" = "$gecos" ] || { [ "$1" = adduser ] && [ "$comment" = "$gecos,,," ]; } ||
    problem "$1: tutor-web's GECOS is '$comment', not '$gecos'"
  [ "$home" = /nonexistent ] || problem "$1: tutor-web's home is $home"
  [ "$shell" = /usr/sbin/nologin ] || problem "$1: tutor-web's shell is $shell"
  [ "$(in_root getent group tutor-web | cut -d: -f3)" = "$gid" ] || problem "$1: tutor-web's group is not tutor-web"
  echo "$1: $entry"
  : "$name"
}

one_round() {  # how: adduser or systemd-sysusers
  local how=$1 status
  echo "== fresh root ($how): apt install ./switching-course*_${version}_*.deb"
  in_root sh -c "cd /root/debs && apt-get install -y -q ./switching-course*_${version}_*.deb" >"$work/install.log" 2>&1 ||
    { tail -n 30 "$work/install.log"; problem "$how: apt install of the packages failed"; return; }
  # (invoke-rc.d's warning is of a dependency's service in a root without init.)
  grep -iE '^(E|W):|warning|error' "$work/install.log" |
    grep -vE 'apt does not have a stable|invoke-rc.d: WARNING: No init system' && problem "$how: apt install said the lines above"
  in_root dpkg -s libsdl2-2.0-0 >/dev/null 2>&1 || problem "$how: the metapackage did not bring SDL with the labs"
  check_user "$how"
  if [ "$how" = systemd-sysusers ]; then
    in_root systemd-sysusers >"$work/sysusers.log" 2>&1 || { cat "$work/sysusers.log"; problem "$how: systemd-sysusers failed"; }
    grep -i 'not a valid\|fail' "$work/sysusers.log" && problem "$how: systemd-sysusers complained"
    exposure=$(in_root systemd-analyze security --offline=yes /usr/lib/systemd/system/tutor-web@.service 2>/dev/null |
      sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    echo "systemd-analyze security: $exposure"
    awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 3.0) }' || problem "$how: the unit's exposure is ${exposure:-unknown}, above 3.0"
  fi
  set_up_course || { problem "$how: the course folder could not be set up as docs/tutor-web.md says"; return; }
  start_as_service
  local lab lab_pages=()
  for lab in "${labs[@]}"; do lab_pages+=("/labs/$lab/"); done
  for path in / "${lab_pages[@]}" /labs/pathlab/zaklep.bmp /xterm.js; do
    status=$(http_get "$server_port" "$path" | head -n 1) || status="no answer"
    case "$status" in
    "HTTP/1."?" 200"*) echo "GET $path: $status ($(wc -c <"$work/body") bytes)" ;;
    *) problem "$how: GET $path: $status"; cat "$work/server.log" >&2 ;;
    esac
  done
  # A student's session: tutor started by the service on a pseudo-terminal
  # in the course folder; the sign-in leaves a results file there.
  ws_session "$server_port" >"$work/session.log" 2>&1 || { cat "$work/session.log"; problem "$how: the session failed"; }
  results=$(cd "$root$course" && find . -maxdepth 1 -iname 'OT*.stu' -printf '%f\n' | head -n 1)
  if [ -z "$results" ]; then
    problem "$how: the session left no results file in $course"; cat "$work/session.log" "$work/server.log" >&2
  else
    mode=$(in_root stat -c '%a %U %G' "$course/$results")
    echo "session: $results, $mode"
    [ "$mode" = "660 tutor-web tutor-kurs" ] || problem "$how: $results is '$mode', not 660 tutor-web tutor-kurs"
    in_root runuser -u teacher -- cat "$course/$results" >/dev/null || problem "$how: the teacher cannot read $results"
    in_root useradd -m other-account
    in_root runuser -u other-account -- cat "$course/$results" >/dev/null 2>&1 &&
      problem "$how: another local account reads $results"
    in_root userdel -r other-account 2>/dev/null
  fi
  kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true
  server_pid=
  # Others get nothing of the course folder.
  perm=$(stat -c %A "$root$course")
  [ "${perm:7:3}" = "---" ] || problem "$how: $course is $perm, open to other accounts"

  # An instance enabled as `systemctl enable` leaves it; purge removes it.
  link='/etc/systemd/system/multi-user.target.wants/tutor-web@-srv-tutor\x2dcourse.service'
  mkdir -p "$(dirname "$root$link")"
  ln -sf /usr/lib/systemd/system/tutor-web@.service "$root$link"
  in_root apt-get remove -y -q switching-course switching-course-tutor switching-course-labs switching-course-web \
    >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; problem "$how: apt remove failed"; }
  for prog in tutor tutor-course "${labs[@]}" tutor-web; do
    [ -e "$root/usr/bin/$prog" ] && problem "$how: /usr/bin/$prog is still there after apt remove"
  done
  in_root apt-get purge -y -q switching-course switching-course-tutor switching-course-labs switching-course-web \
    >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; problem "$how: apt purge after apt remove failed"; }
  [ -L "$root$link" ] && problem "$how: apt purge left $link"
  in_root dpkg -l 'switching-course*' 2>/dev/null | grep -E '^[a-z][a-z] ' | grep -v '^un ' &&
    problem "$how: packages left in dpkg's list after purge"
  [ -d "$root$course" ] || problem "$how: the course folder went with the package"
  echo "$how: installed, served, removed and purged"
}

one_round adduser
# The same with systemd in the root: postinst takes systemd-sysusers.
in_root userdel tutor-web || problem "userdel tutor-web failed"
in_root getent group tutor-web >/dev/null && { in_root groupdel tutor-web || problem "groupdel tutor-web failed"; }
in_root apt-get install -y -q systemd >"$work/systemd.log" 2>&1 || { tail -n 20 "$work/systemd.log"; problem "systemd did not install in the fresh root"; }
one_round systemd-sysusers

# --- 5. The unit under systemd ------------------------------------------------
# The same root booted with systemd as its PID 1 (systemd-nspawn, sharing
# the host's network): the instance enabled as the guide says and started
# by systemd with the unit's whole sandbox, a student's session through it,
# then an upgrade (the instance stopped and started again by the
# maintainer scripts), a remove (stopped) and a purge (its link gone).
in_box() {
  local leader
  # nspawn's child is the container's PID 1 (no pgrep needed).
  leader=$(awk '{print $1}' "/proc/$box_pid/task/$box_pid/children" 2>/dev/null)
  [ -n "$leader" ] || return 1
  nsenter -t "$leader" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_port() {  # port seconds: 0 once it is open
  local _
  for _ in $(seq $(($2 * 5))); do port_open "$1" && return 0; sleep 0.2; done
  return 1
}
if ! command -v systemd-nspawn >/dev/null; then
  problem "systemd-nspawn is missing (apt-get install systemd-container; it is in deps/debian-test-packages.txt)"
else
  echo "== fresh root under systemd (systemd-nspawn): the unit's sandbox"
  in_root sh -c "cd /root/debs && apt-get install -y -q ./switching-course-tutor_${version}_$arch.deb ./switching-course-web_${version}_$arch.deb" \
    >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; problem "sandbox: apt install failed"; }
  set_up_course
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000)))
  echo "TUTOR_WEB_OPTIONS=\"--listen 127.0.0.1:$port\"" >"$root/etc/default/tutor-web"
  instance="tutor-web@$(systemd-escape --path "$course").service"
  in_root systemctl enable "$instance" >/dev/null 2>&1 || problem "sandbox: systemctl enable $instance failed"
  unmount_root
  systemd-nspawn -D "$root" -b --register=no --keep-unit --console=passive -q >"$work/nspawn.log" 2>&1 &
  box_pid=$!
  if ! wait_port "$port" 60; then
    problem "sandbox: the enabled instance never listened on port $port"
    cat "$work/nspawn.log" >&2
    in_box journalctl -b --no-pager -u "$instance" >&2 || true
  else
    in_box systemctl --no-pager --lines=0 status "$instance" | head -n 3
    ws_session "$port" >"$work/session.log" 2>&1 || { cat "$work/session.log"; problem "sandbox: the session failed"; }
    cat "$work/session.log"
    results=$(cd "$root$course" && find . -maxdepth 1 -iname 'OT*.stu' -printf '%f\n' | head -n 1)
    if [ -z "$results" ]; then
      problem "sandbox: the session left no results file"
      in_box journalctl -b --no-pager -u "$instance" >&2 || true
    else
      mode=$(chroot "$root" stat -c '%a %U %G' "$course/$results")
      echo "sandbox session: $results, $mode"
      [ "$mode" = "660 tutor-web tutor-kurs" ] || problem "sandbox: $results is '$mode', not 660 tutor-web tutor-kurs"
    fi
    # The teacher in a tab: "Просмотр оценок" (two Downs, Enter), the sample
    # course's password, "н" to keep it: the grade list reads the student's
    # results file under the same sandbox.
    ws_session "$port" "Иванов" " " $'\e[B' $'\e[B' $'\r' $'prepod\r' "н" >"$work/session.log" 2>&1 ||
      { cat "$work/session.log"; problem "sandbox: the teacher's grade list did not show the student"; }
    cat "$work/session.log"
    # An upgrade (the same version again): prerm stops the instance,
    # postinst starts it again.
    before=$(in_box systemctl show -p MainPID --value "$instance")
    in_box sh -c "cd /root/debs && apt-get install -y -q --reinstall ./switching-course-web_${version}_$arch.deb" \
      >"$work/upgrade.log" 2>&1 || { tail -n 20 "$work/upgrade.log"; problem "sandbox: the reinstall failed"; }
    wait_port "$port" 20 || problem "sandbox: the instance did not come back after the upgrade"
    after=$(in_box systemctl show -p MainPID --value "$instance")
    echo "upgrade: tutor-web's pid $before, then $after"
    [ "$before" != "$after" ] && [ "${after:-0}" != 0 ] || problem "sandbox: the upgrade did not restart the instance"
    in_box apt-get remove -y -q switching-course-web >"$work/remove.log" 2>&1 ||
      { tail -n 20 "$work/remove.log"; problem "sandbox: apt remove failed"; }
    sleep 0.5
    port_open "$port" && problem "sandbox: the instance still listens after apt remove"
    link_target=$(readlink "$root/etc/systemd/system/multi-user.target.wants/$instance" || true)
    [ -n "$link_target" ] || problem "sandbox: apt remove took the instance's link (it is the admin's until purge)"
    in_box apt-get purge -y -q switching-course-web >"$work/purge.log" 2>&1 ||
      { tail -n 20 "$work/purge.log"; problem "sandbox: apt purge after apt remove failed"; }
    [ -L "$root/etc/systemd/system/multi-user.target.wants/$instance" ] && problem "sandbox: apt purge left the instance's link"
    echo "sandbox: served under systemd, upgraded, removed and purged"
  fi
  stop_box
fi

[ "$fail" = 0 ] || exit 1
echo "package: ok"
