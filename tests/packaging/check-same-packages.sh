#!/usr/bin/env bash
# Checks that packing the same build twice gives the same bytes: the .deb
# and the zip in FIRST_FOLDER against those in SECOND_FOLDER.
# usage: check-same-packages.sh FIRST_FOLDER SECOND_FOLDER
set -euo pipefail
first=$1
second=$2
shopt -s nullglob
packages=("$first"/*.deb "$first"/*.zip)
[ ${#packages[@]} -eq 2 ] || { echo "$first: expected one .deb and one zip, found ${packages[*]}" >&2; exit 1; }
for package in "${packages[@]}"; do
  again=$second/$(basename "$package")
  [ -f "$again" ] || { echo "missing: $again" >&2; exit 1; }
  if ! cmp "$package" "$again"; then
    echo "$package and $again differ: the package is not reproducible" >&2
    exit 1
  fi
done
echo "packed twice, the same bytes: ${packages[*]}"
