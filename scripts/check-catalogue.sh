#!/bin/sh
# check-catalogue.sh POT PO MO: the build's check of a message catalogue.
# POT holds every message id of the sources (made by xgettext); PO is its
# translation. Fails, printing the entries with the places of the sources
# that use them, when an id of the sources has no translation in PO, when an
# entry is fuzzy, or when PO holds an id that no source has any more; else
# compiles PO into MO with msgfmt's format checks (a translation takes the
# same arguments as its id).
set -eu
pot=$1 po=$2 mo=$3
merged=$mo.merged.po
mkdir -p "$(dirname "$mo")"
# PO brought up to the sources: their ids with PO's translations and
# references, PO's own other ids kept as obsolete ("#~") entries.
msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$merged" "$po" "$pot"

failed=0
# count FILTER...: entries msgattrib keeps, the header entry aside.
count() { msgattrib "$@" "$merged" | grep -c -E '^(#~ )?msgid ' || true; }
report() {  # report WHAT FILTER...
  what=$1
  shift
  if [ "$(count "$@")" -gt 1 ]; then
    msgattrib --no-wrap "$@" "$merged" | sed -n '/^#: /,$p' >&2
    echo "$po: the messages above are $what" >&2
    failed=1
  fi
}
report "not translated: add their Russian" --untranslated --no-obsolete
report "fuzzy: check the translation and remove the fuzzy mark" --only-fuzzy --no-obsolete
report "in no source any more: remove them" --only-obsolete
rm -f "$merged"
[ "$failed" -eq 0 ] || exit 1

# msgfmt writes its output even when a check fails: the catalogue takes its
# place only after a clean compile.
rm -f "$mo.new"
msgfmt --check --statistics -o "$mo.new" "$po" || { rm -f "$mo.new"; exit 1; }
mv "$mo.new" "$mo"
