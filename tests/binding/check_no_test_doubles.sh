#!/usr/bin/env bash
# The Linux module ships no test double: nothing of the fake window system
# that the dialog's rules run over in the tests (tests/support/dialog_fake.cpp).
#   check_no_test_doubles.sh MODULE_FILE
set -euo pipefail
symbols=$(nm -C "$1")
[ -n "$symbols" ] || { echo "$1: no symbols to look through" >&2; exit 1; }
found=$(grep -E 'fake_dialog::|DialogBoxParamA|DialogWindow' <<<"$symbols" || true)
if [ -n "$found" ]; then
  echo "$1 holds the fake window system:" >&2
  echo "$found" >&2
  exit 1
fi
