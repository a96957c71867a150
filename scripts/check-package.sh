#!/usr/bin/env bash
# Builds the Debian package from a built tree (default build/) with
# `cpack -G DEB` and checks it: its file list, its control fields and
# Depends, and the programs run from a `dpkg -x` extraction.
#
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
problem() { echo "package: $*" >&2; fail=1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no project version in $build/CMakeCache.txt" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/switching-course_"$version"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { cat "$work/cpack.log"; echo "package: cpack made no switching-course_$version .deb" >&2; exit 1; }
echo "built $(basename "$deb")"

# The file list: every program (also the ones added later beside tutor),
# every man page of docs/man, the desktop entries and icons, the message
# catalogues, the sample course, the README and the guides with their pictures; nothing outside
# /usr.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expected=(/usr/bin/tutor /usr/bin/pathlab /usr/bin/scanlab
  /usr/share/doc/switching-course/README.md /usr/share/doc/switching-course/copyright
  /usr/share/doc/switching-course/changelog.gz
  /usr/share/applications/pathlab.desktop /usr/share/applications/scanlab.desktop)
# The guides and their pictures, in docs/ beside the README as in the tree.
for f in "$top"/docs/*.md "$top"/docs/*.png; do
  expected+=("/usr/share/doc/switching-course/docs/$(basename "$f")")
done
for prog in tutor-course tutor-web; do
  [ -f "$top/$prog/CMakeLists.txt" ] && expected+=("/usr/bin/$prog")
done
for page in "$top"/docs/man/*.1; do
  expected+=("/usr/share/man/man1/$(basename "$page").gz")
done
# The message catalogues, one per po/<lang>.po.
for po in "$top"/po/*.po; do
  expected+=("/usr/share/locale/$(basename "$po" .po)/LC_MESSAGES/switching-course.mo")
done
for f in "$top"/course/*; do
  case "$(basename "$f")" in OT*.stu|OT*.STU|GOS.ISP) continue ;; esac
  expected+=("/usr/share/switching-course/course/$(basename "$f")")
done
for lab in pathlab scanlab; do
  for size in 32 64 128; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$lab.png")
  done
done
# The labs' pages for a browser tab, when the build made them (emscripten).
if [ -d "$build/share/switching-course/web/labs" ]; then
  for lab in pathlab scanlab; do
    for f in index.html lab-page.js lab-page.css "$lab.js" "$lab.wasm" "$lab-single.html"; do
      expected+=("/usr/share/switching-course/web/labs/$lab/$f")
    done
  done
fi
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" || problem "$f is missing"
done
outside=$(grep -v '^/usr/' "$work/files" | grep -vx '/' || true)
[ -z "$outside" ] || problem "files outside /usr: $outside"

# The control fields; Depends comes from dpkg-shlibdeps, so it names the
# shared libraries the programs link, and names the libwebsockets plugin of
# tutor-web's libuv loop, which the library loads at run time.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = switching-course ] || problem "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || problem "Version is '$(field Version)', not $version"
[ "$(field Section)" = education ] || problem "Section is '$(field Section)'"
field Maintainer | grep -qE '^[^<]+ <[^>]+@[^>]+>$' || problem "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || problem "no Description"
depends=$(field Depends)
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' >"$work/depends"
for lib in libc6 libstdc++6 libncursesw6 libsdl2-2.0-0 libxlsxwriter4 libuv1 libwebsockets-evlib-uv; do
  grep -qxF "$lib" "$work/depends" || problem "Depends lacks $lib: $depends"
done
echo "Depends: $depends"

# The programs from an extraction into a temporary folder: they run from
# there, with no terminal or display.
dpkg -x "$deb" "$work/root"
for prog in tutor pathlab scanlab; do
  if out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$work/root/usr/bin/$prog" --version </dev/null 2>&1); then
    first=$(head -n 1 <<<"$out")
    [[ "$first" == "$prog "* && "$first" == *"$version"* ]] ||
      problem "$prog --version says '${first:0:200}', not $prog and version $version"
  else
    problem "$prog --version ended with status $?: ${out:0:200}"
  fi
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work"/root/usr/share/applications/*.desktop || problem "desktop entries are not valid"
fi

[ "$fail" = 0 ] || exit 1
echo "package: ok"
