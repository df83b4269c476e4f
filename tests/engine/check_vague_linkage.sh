#!/usr/bin/env bash
# The objects built with -mavx2 may define symbols of vague linkage (inline
# functions, template instances, their static data: weak, COMDAT or unique,
# W, V or u in nm) only inside the AVX2 namespace vasquil::fast::avx2. Any
# other such symbol (an inline function of the baseline's headers, a
# standard library template) may also be defined by baseline objects, and
# the linker keeps one copy of it: if it keeps the AVX2 one, baseline code
# runs AVX2 instructions on processors without them.
#   check_vague_linkage.sh NM OBJECT...
#   check_vague_linkage.sh --must-find NAME NM OBJECT...
# The second form holds the check itself to a deliberately bad object: it
# passes only when the check fails and names NAME.
set -euo pipefail
must_find=
if [ "${1:-}" = --must-find ]; then
  must_find=$2
  shift 2
fi
nm_tool=$1
shift
[ $# -gt 0 ] || { echo "check_vague_linkage: no AVX2 object given; the check has nothing to hold" >&2; exit 1; }

# Mangled names inside the namespace: functions and data (N), const member
# functions (NK), and the guard variables and local statics of its
# functions (GV, Z).
allowed='^_Z(GV)?Z?NK?7vasquil4fast4avx2'
# The unwinder's reference to the C++ personality routine: a pointer that
# every object with exception tables defines alike, not code.
personality='^DW\.ref\.__gxx_personality_v0$'

report() {
  local status=0 object symbols
  for object in "$@"; do
    symbols=$("$nm_tool" --defined-only "$object" | awk '$2 ~ /^[WVu]$/ { print $3 }' |
      grep -vE "$allowed" | grep -vE "$personality" || true)
    if [ -n "$symbols" ]; then
      echo "$object: symbols of vague linkage outside vasquil::fast::avx2:"
      c++filt <<<"$symbols" | sed 's/^/  /'
      status=1
    fi
  done
  return $status
}

if [ -z "$must_find" ]; then
  report "$@" >&2 || exit 1
  echo "$# AVX2 objects: no symbol of vague linkage outside vasquil::fast::avx2"
  exit 0
fi
if output=$(report "$@"); then
  echo "check_vague_linkage: passed on the deliberately bad objects $*" >&2
  exit 1
fi
echo "$output"
if ! grep -qF "$must_find" <<<"$output"; then
  echo "check_vague_linkage: failed, but without naming $must_find" >&2
  exit 1
fi
