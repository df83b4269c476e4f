#!/usr/bin/env bash
# doc-section.sh DOC NAME: replaces the section NAME of the markdown file DOC
# with standard input, so each benchmark script rewrites only its own rows.
# A section runs from "<!-- begin NAME -->" to "<!-- end NAME -->"; a section
# that is not there yet is added at the end.
set -euo pipefail
doc=$1 name=$2
begin="<!-- begin $name -->" end="<!-- end $name -->"
body=$(mktemp)
trap 'rm -f "$body" "$body.new"' EXIT
cat >"$body"
touch "$doc"
if grep -qxF "$begin" "$doc"; then
  awk -v begin="$begin" -v end="$end" -v body="$body" '
    $0 == begin { print; while ((getline line < body) > 0) print line; skip = 1; next }
    $0 == end { skip = 0 }
    !skip' "$doc" >"$body.new"
else
  { cat "$doc"; printf '\n%s\n' "$begin"; cat "$body"; printf '%s\n' "$end"; } >"$body.new"
fi
mv "$body.new" "$doc"
