#!/usr/bin/env bash
# The module's AVX2 kernels spill 256-bit values to the stack, which Windows
# aligns to 16 bytes at most: every such move must be an unaligned one.
# Fails when the DLL has no 256-bit spill at all (then this check shows
# nothing) or any aligned 256-bit move.
#   check_vector_spills.sh OBJDUMP MODULE
set -euo pipefail
objdump=$1
module=$2
listing=$("$objdump" -d --no-show-raw-insn "$module")
spills=$(grep -cE 'vmov(dqu|ups|upd)[[:space:]]+(%ymm[0-9]+,[^,]*\(%(rsp|esp|rbp|ebp)\)|[^,]*\(%(rsp|esp|rbp|ebp)\),%ymm[0-9]+)' <<<"$listing" || true)
aligned=$(grep -E 'vmov(dqa|aps|apd)[[:space:]].*%ymm' <<<"$listing" || true)
echo "$module: $spills 256-bit moves to or from the stack"
if [ "$spills" -eq 0 ]; then
  echo "$module: no 256-bit value is spilled; the check has nothing to hold" >&2
  exit 1
fi
if [ -n "$aligned" ]; then
  echo "$module: aligned 256-bit moves, which fault on a stack aligned to 16 bytes:" >&2
  head -5 <<<"$aligned" >&2
  exit 1
fi
