#!/usr/bin/env bash
# OBS Studio itself, on an X display of the test's own: the plugin installed
# by the user install into a home folder of its own, a scene collection that
# names the filter on a media source, a recording started from the command
# line and ended by SIGINT as a user's Ctrl-C ends it. The recorded frames
# are the tool's cleaned frames of the same clip, as far as OBS's own
# rendering (YUV to RGB and back) lets them be: far nearer to them than to
# the clip's own frames.
#
# The install and OBS run as a user: where the test runs as root, as nobody
# with the work folder theirs.
#
#   obs_program_test.sh SOURCE_FOLDER PLUGIN_SO TOOL WORK_FOLDER
set -euo pipefail
source_folder=$1
plugin=$2
tool=$3
work=$4/obs-program

rm -rf "$work"
mkdir -p "$work/home" "$work/recordings"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
fail() {
  echo "obs program: $*" >&2
  exit 1
}

clip=$work/clip.mkv
ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=64x36:rate=30 -frames:v 30 \
  -vf noise=alls=30:allf=t,format=yuv420p -colorspace bt709 -color_range tv -c:v ffv1 "$clip"
"$tool" "$clip" "$work/tool.nut" -y --threshold 990

config=$work/home/.config/obs-studio
mkdir -p "$config/basic/profiles/Test" "$config/basic/scenes"
# No first-run wizard, no question on exit while recording.
cat >"$config/global.ini" <<INI
[General]
FirstRun=true
ConfirmOnExit=false
EnableAutoUpdates=false

[BasicWindow]
WarnBeforeStoppingRecord=false
SysTrayMinimizeToTray=false

[Basic]
Profile=Test
ProfileDir=Test
SceneCollection=Test
SceneCollectionFile=Test
INI
# The canvas is the clip's size; the recording lossless, in 4:4:4.
cat >"$config/basic/profiles/Test/basic.ini" <<INI
[General]
Name=Test

[Video]
BaseCX=64
BaseCY=36
OutputCX=64
OutputCY=36
FPSType=0
FPSCommon=30
ColorFormat=I444
ColorSpace=709
ColorRange=Partial

[Output]
Mode=Simple

[SimpleOutput]
FilePath=$work/recordings
RecQuality=Lossless
INI
cat >"$config/basic/scenes/Test.json" <<JSON
{
  "name": "Test",
  "current_scene": "Scene",
  "current_program_scene": "Scene",
  "scene_order": [{"name": "Scene"}],
  "sources": [
    {"id": "scene", "versioned_id": "scene", "name": "Scene",
     "settings": {"id_counter": 1, "items": [
       {"name": "Clip", "id": 1, "visible": true, "pos": {"x": 0.0, "y": 0.0},
        "scale": {"x": 1.0, "y": 1.0}, "rot": 0.0, "align": 5, "bounds_type": 0}]}},
    {"id": "ffmpeg_source", "versioned_id": "ffmpeg_source", "name": "Clip",
     "settings": {"is_local_file": true, "local_file": "$clip", "looping": true,
                  "restart_on_activate": false, "hw_decode": false},
     "filters": [{"id": "vasquil_filter", "versioned_id": "vasquil_filter", "name": "Vasquil",
                  "settings": {"threshold": 990, "spacing": 4}}]}
  ],
  "transitions": [],
  "groups": []
}
JSON
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work"

# The user install, as a user would run it.
HOME=$work/home "${as_user[@]}" "$source_folder/module/obs/install-user.sh" "$plugin" \
  "$source_folder/module/obs/data" >/dev/null
[ -f "$config/plugins/vasquil/bin/64bit/vasquil.so" ] || fail "the install put no plugin in place"
[ -f "$config/plugins/vasquil/data/locale/en-US.ini" ] || fail "the install put no texts in place"

# The display: Xvfb writes the number it took once it takes clients.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 1280x720x24 >/dev/null 2>&1 &
xvfb=$!
obs_pid=""
stop() {
  [ -z "$obs_pid" ] || kill -KILL "$obs_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
trap stop EXIT
read -r -t 20 -u "$display_fd" number || fail "Xvfb did not start"

HOME=$work/home DISPLAY=:$number LIBGL_ALWAYS_SOFTWARE=1 "${as_user[@]}" \
  obs --startrecording --minimize-to-tray --collection Test --profile Test --multi \
  --disable-missing-files-check >"$work/obs.out" 2>&1 &
obs_pid=$!
# Four seconds of recording: 120 frames at 30 a second.
for _ in $(seq 200); do
  grep -qs "Recording Start" "$config"/logs/*.txt && break
  kill -0 "$obs_pid" 2>/dev/null || fail "obs ended before recording: $(tail -3 "$work/obs.out")"
  sleep 0.1
done
grep -qs "Recording Start" "$config"/logs/*.txt || fail "obs did not start recording"
sleep 4
kill -INT "$obs_pid"
for _ in $(seq 300); do
  kill -0 "$obs_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$obs_pid" 2>/dev/null; then
  fail "obs did not end within 30 seconds of SIGINT"
fi
wait "$obs_pid" || fail "obs ended with a failure: $(tail -3 "$work/obs.out")"
obs_pid=""

log=$(ls "$config"/logs/*.txt)
grep -q "\[Vasquil\] version" "$log" || fail "obs did not load the plugin: $log"
grep -q "filter: 'Vasquil' (vasquil_filter)" "$log" || fail "the scene collection's filter is not on the source"
grep -q "\[Vasquil\] Clip: cleaning frames in I420, 64x36" "$log" || fail "the filter cleaned no frame"
recording=$(ls "$work"/recordings/*)

python3 "$source_folder/tests/obs/check_recording.py" "$recording" "$work/tool.nut" "$clip"
