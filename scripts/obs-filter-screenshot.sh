#!/usr/bin/env bash
# Takes the picture of OBS Studio's filter dialog in docs/obs-filters.png:
# OBS on a virtual display of its own, with a home folder of its own into
# which the user install put the plugin, a noisy clip as a media source with
# Vasquil on it, and the source's Filters dialog opened through OBS's own
# websocket server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/obs-filters.png}
plugin=$root/build/native/obs-plugins/vasquil/bin/64bit/vasquil.so
[ -f "$plugin" ] || { echo "obs-filter-screenshot: build first (make)" >&2; exit 1; }

work=$(mktemp -d)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
xvfb="" obs_pid=""
stop() {
  [ -z "$obs_pid" ] || kill -KILL "$obs_pid" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT

ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 90 \
  -vf noise=alls=20:allf=t,format=yuv420p -c:v ffv1 "$work/clip.mkv"
config=$work/home/.config/obs-studio
mkdir -p "$config/basic/profiles/Demo" "$config/basic/scenes"
port=$((20000 + RANDOM % 20000))
cat >"$config/global.ini" <<INI
[General]
FirstRun=true
ConfirmOnExit=false
EnableAutoUpdates=false

[Basic]
Profile=Demo
ProfileDir=Demo
SceneCollection=Demo
SceneCollectionFile=Demo

[OBSWebSocket]
FirstLoad=false
ServerEnabled=true
ServerPort=$port
AlertsEnabled=false
AuthRequired=false
INI
cat >"$config/basic/profiles/Demo/basic.ini" <<INI
[General]
Name=Demo

[Video]
BaseCX=640
BaseCY=360
OutputCX=640
OutputCY=360
INI
cat >"$config/basic/scenes/Demo.json" <<JSON
{
  "name": "Demo", "current_scene": "Scene", "current_program_scene": "Scene",
  "scene_order": [{"name": "Scene"}],
  "sources": [
    {"id": "scene", "versioned_id": "scene", "name": "Scene",
     "settings": {"id_counter": 1, "items": [
       {"name": "Webcam", "id": 1, "visible": true, "pos": {"x": 0.0, "y": 0.0},
        "scale": {"x": 1.0, "y": 1.0}, "rot": 0.0, "align": 5, "bounds_type": 0}]}},
    {"id": "ffmpeg_source", "versioned_id": "ffmpeg_source", "name": "Webcam",
     "settings": {"is_local_file": true, "local_file": "$work/clip.mkv", "looping": true,
                  "restart_on_activate": false},
     "filters": [{"id": "vasquil_filter", "versioned_id": "vasquil_filter", "name": "Vasquil",
                  "settings": {"threshold": 950, "spacing": 4, "preset": 950}}]}
  ],
  "transitions": [], "groups": []
}
JSON
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work"
HOME=$work/home "${as_user[@]}" "$root/module/obs/install-user.sh" "$plugin" \
  "$root/module/obs/data" >/dev/null

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 -u "$display_fd" number
export DISPLAY=:$number
HOME=$work/home LIBGL_ALWAYS_SOFTWARE=1 "${as_user[@]}" \
  obs --collection Demo --profile Demo --multi --disable-missing-files-check >/dev/null 2>&1 &
obs_pid=$!
python3 "$root/scripts/obs_websocket_request.py" "$port" OpenInputFiltersDialog \
  '{"inputName": "Webcam"}' >/dev/null
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "Filters for 'Webcam'" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "obs-filter-screenshot: the Filters dialog did not open" >&2; exit 1; }
sleep 3  # the dialog's first paint and a few cleaned frames in its preview
import -window "$window" "$out"
kill -INT "$obs_pid"
wait "$obs_pid" || true
obs_pid=""
echo "wrote $out"
