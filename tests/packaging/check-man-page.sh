#!/usr/bin/env bash
# Fails when groff warns about the manual page, or when an option that
# `vasquil --help` lists (a line starting with two blanks and "--") is not a
# term of the manual page with the same argument, e.g. "--threshold N" or
# "--part K/N".
# usage: check-man-page.sh TOOL MANUAL_PAGE
set -euo pipefail
tool=$1
page=$2

warnings=$(groff -man -ww -z "$page" 2>&1) || true
if [ -n "$warnings" ]; then
  echo "$page: groff warns:" >&2
  echo "$warnings" >&2
  exit 1
fi

# Wide lines and no hyphenation, so every term stands whole on its line.
rendered=$(groff -man -Tascii -P-cbou -rLL=250n -rHY=0 "$page" 2>/dev/null)
# "  --threshold N        threshold in ..." gives "--threshold N".
mapfile -t options < <("$tool" --help | sed -n 's/^  \(--[^ ]\+\( [A-Z]\+\(\/[A-Z]\+\)\?\)\?\).*/\1/p')
if [ ${#options[@]} -eq 0 ]; then
  echo "$tool --help lists no options" >&2
  exit 1
fi

missing=0
for option in "${options[@]}"; do
  # A term line of the page: the option alone, or followed by its text.
  if ! awk -v want="$option" '{ sub(/^ +/, "") } $0 == want || index($0, want " ") == 1 { found = 1 }
                               END { exit !found }' <<<"$rendered"; then
    echo "$page: no entry for '$option' from --help" >&2
    missing=1
  fi
done
[ $missing -eq 0 ] && echo "manual page lists all ${#options[@]} options of --help"
exit $missing
