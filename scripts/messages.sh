# Sourced by the scripts after they set $top and $build. tell FORMAT [ARG]...
# prints the line FORMAT (a printf format, English) in the language the
# locale asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): through gettext
# and the package's catalogue in the build folder once it is built, and
# straight from po/ru.po before the first build (or without the gettext
# command), so even the first lines of setup.sh on a fresh machine are
# Russian under a Russian locale.
export TEXTDOMAIN=switching-course
export TEXTDOMAINDIR=$build/share/locale

# The locale asks for Russian: the first of LC_ALL, LC_MESSAGES and LANG
# that is set, or a LANGUAGE list starting with ru under a locale other
# than C.
messages_russian() {
  local locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
  case $locale in ru*) return 0 ;; '' | C | C.* | POSIX) return 1 ;; esac
  case ${LANGUAGE:-} in ru*) return 0 ;; esac
  return 1
}

tell() {
  local format=$1 text=
  shift
  if [ -f "$TEXTDOMAINDIR/ru/LC_MESSAGES/$TEXTDOMAIN.mo" ] && command -v gettext >/dev/null 2>&1; then
    text=$(gettext "$format")
  elif messages_russian && [ -f "$top/po/ru.po" ]; then
    # The entry's msgstr, when the msgid is that one line.
    text=$(awk -v id="$format" '
      function unquote(s) { s = substr(s, 2, length(s) - 2); gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
      /^msgid "/ { found = unquote(substr($0, 7)) == id; next }
      found && /^msgstr "/ { print unquote(substr($0, 8)); exit }' "$top/po/ru.po")
  fi
  # shellcheck disable=SC2059 # the format is the message
  printf "${text:-$format}\n" "$@"
}
