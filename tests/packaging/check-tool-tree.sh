#!/usr/bin/env bash
# Runs the tool of an installed tree (ROOT/bin/vasquil, which finds its module
# in ROOT/lib/vasquil) on a noisy picture made here, and fails unless its
# output is byte for byte that of the build tree's tool.
# usage: check-tool-tree.sh ROOT REFERENCE_TOOL WORK_DIR VERSION
set -euo pipefail
root=$(realpath "$1")
reference=$(realpath "$2")
mkdir -p "$3"
work=$(realpath "$3")
version=$4
# The tool gains --version with the libav rewrite; set to true at that merge.
tool_has_version_option=false

picture=$work/noisy.png
ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i "testsrc2=size=160x90,noise=alls=40:allf=u" \
  -frames:v 1 "$picture"

settings=(-y --threshold 950 --spacing 4)
"$reference" "$picture" "$work/from-build-tree.png" "${settings[@]}"
# From another folder, so nothing but the tree's own layout finds the module.
(cd / && "$root/bin/vasquil" "$picture" "$work/from-tree.png" "${settings[@]}")
if ! cmp "$work/from-build-tree.png" "$work/from-tree.png"; then
  echo "$root/bin/vasquil: output differs from the build tree's" >&2
  exit 1
fi
if cmp -s "$picture" "$work/from-tree.png"; then
  echo "$root/bin/vasquil: output equals the input" >&2
  exit 1
fi
echo "$root/bin/vasquil: same picture as the build tree's tool"

if [ "$tool_has_version_option" = true ]; then
  printed=$("$root/bin/vasquil" --version)
  # The version as a whole number, not part of a longer one such as 10.6.0.1.
  pattern="(^|[^0-9.])${version//./\\.}(\$|[^0-9.])"
  if ! grep -qE -- "$pattern" <<<"$printed"; then
    echo "$root/bin/vasquil --version printed '$printed', not $version" >&2
    exit 1
  fi
  echo "$root/bin/vasquil --version: $printed"
else
  echo "--version not checked: the tool has none yet"
fi
