#!/usr/bin/env bash
# Fails when the DLL imports from any library other than the three that every
# Windows system has, so the .vdf works when dropped alone into a folder.
set -euo pipefail
objdump=$1
dll=$2
imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
echo "imports of $dll:" $imports
[ -n "$imports" ] || { echo "no import table found" >&2; exit 1; }
for name in $imports; do
  case "$name" in
    KERNEL32.DLL | USER32.DLL | MSVCRT.DLL) ;;
    *) echo "unexpected import: $name" >&2; exit 1 ;;
  esac
done
