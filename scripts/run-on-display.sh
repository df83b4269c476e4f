#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, which goes away with it,
# for Windows programs that the command runs under Wine through wine-run.sh:
#   scripts/run-on-display.sh scripts/wine-run.sh program.exe args...
# The display commands share one Wine prefix of their own, one at a time, so
# no desktop of another run, with or without a display, is ever in their way. Every step has a time limit: nothing here can hang.
#
# Inside the prefix every program runs on a Wine desktop of its own drawing,
# frames and captions included; no X window manager is needed, and none is
# waited for when a window closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
limit=${VASQUIL_DISPLAY_TIME_LIMIT:-240}
export WINEPREFIX="$root/build/wine-prefix-display"
wine_run="$root/scripts/wine-run.sh"

if [ "${1:-}" = "--on-display" ]; then
  shift
  if [ ! -f "$WINEPREFIX/.desktop-set" ]; then
    "$wine_run" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
    "$wine_run" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480 /f >/dev/null
    # A desktop that started before the setting keeps the old kind.
    timeout 30 wineserver -w || wineserver -k
    touch "$WINEPREFIX/.desktop-set"
  fi
  status=0
  "$@" || status=$?
  # The Wine server and its desktop end with the display.
  timeout 30 wineserver -w || wineserver -k
  exit "$status"
fi

mkdir -p "$WINEPREFIX"
exec flock -w "$limit" "$WINEPREFIX/.display-lock" \
  timeout -k 10 "$limit" xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
  "$0" --on-display "$@"
