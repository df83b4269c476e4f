#!/usr/bin/env bash
# Takes the picture of the configuration dialog in docs/dialog.png: the x86
# DLL's dialog, opened by our own host under Wine on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows-x86

# On the display: waits for the dialog to show, then photographs it.
if [ "${1:-}" = "--capture" ]; then
  out=$2
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  (cd "$build" && exec "$root/scripts/wine-run.sh" ./show_dialog.exe 4) >"$log" &
  program=$!
  place=""
  for _ in $(seq 200); do
    place=$(sed -n 's/^open //p' "$log")
    [ -n "$place" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$place" ]; then
    echo "dialog-screenshot: the dialog did not open" >&2
    wait "$program" || true
    exit 1
  fi
  read -r x y width height <<<"$place"
  sleep 1  # for the first paint
  import -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
  wait "$program"
  exit 0
fi

out=$(realpath -m "${1:-$root/docs/dialog.png}")
cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86 -j 8 --target show_dialog >/dev/null
mkdir -p "$(dirname "$out")"
"$root/scripts/run-on-display.sh" "$0" --capture "$out"
echo "wrote $out"
