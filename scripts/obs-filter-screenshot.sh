#!/usr/bin/env bash
# Takes the picture of OBS Studio's filter dialog in docs/obs-filters.png:
# OBS on a virtual display of its own, with a home folder of its own into
# which the user install put the plugin, a noisy clip as a media source with
# Vasquil on it at 950, and the source's Filters dialog opened through OBS's
# own websocket server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/obs-filters.png}
plugin=$root/build/native/obs-plugins/vasquil/bin/64bit/vasquil.so
[ -f "$plugin" ] || { echo "obs-filter-screenshot: build first (make)" >&2; exit 1; }
# shellcheck source=obs-home.sh
source "$root/scripts/obs-home.sh"
work=$(mktemp -d)
trap 'obs_end_all; rm -rf "$work"' EXIT

ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 90 \
  -vf noise=alls=20:allf=t,format=yuv420p -c:v ffv1 "$work/clip.mkv"
export OBS_WEBSOCKET_PORT=$((20000 + RANDOM % 20000))
obs_home "$work" "$work/clip.mkv" 640 360 950
obs_install_plugin "$work" "$plugin" "$root"
obs_start_display
obs_start "$work"
python3 "$root/scripts/obs_websocket_request.py" "$OBS_WEBSOCKET_PORT" OpenInputFiltersDialog \
  '{"inputName": "Clip"}' >/dev/null
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "Filters for 'Clip'" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "obs-filter-screenshot: the Filters dialog did not open" >&2; exit 1; }
sleep 3  # the dialog's first paint and a few cleaned frames in its preview
import -window "$window" "$out"
obs_stop || true
echo "wrote $out"
