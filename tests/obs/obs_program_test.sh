#!/usr/bin/env bash
# OBS Studio itself, on an X display of the test's own: the plugin installed
# by the user install into a home folder of its own, a scene collection that
# names the filter on a media source, a recording started from the command
# line and ended by SIGINT as a user's Ctrl-C ends it. The recorded frames
# are the tool's cleaned frames of the same clip, as far as OBS's own
# rendering (YUV to RGB and back) lets them be: far nearer to them than to
# the clip's own frames.
#
#   obs_program_test.sh SOURCE_FOLDER PLUGIN_SO TOOL WORK_FOLDER
set -euo pipefail
source_folder=$1
plugin=$2
tool=$3
work=$4/obs-program
# shellcheck source=../../scripts/obs-home.sh
source "$source_folder/scripts/obs-home.sh"
trap obs_end_all EXIT

fail() {
  echo "obs program: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
clip=$work/clip.mkv
ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=64x36:rate=30 -frames:v 30 \
  -vf noise=alls=30:allf=t,format=yuv420p -colorspace bt709 -color_range tv -c:v ffv1 "$clip"
"$tool" "$clip" "$work/tool.nut" -y --threshold 990

obs_home "$work" "$clip" 64 36 990
obs_install_plugin "$work" "$plugin" "$source_folder"
config=$work/home/.config/obs-studio
[ -f "$config/plugins/vasquil/bin/64bit/vasquil.so" ] || fail "the install put no plugin in place"
[ -f "$config/plugins/vasquil/data/locale/en-US.ini" ] || fail "the install put no texts in place"

# One recording: 0 when obs ended cleanly on SIGINT, 2 when it crashed in
# its own shutdown (obs_crashed_in_shutdown), the one failure that is
# recorded again.
record() {
  rm -rf "$config/logs" "$work/recordings"
  mkdir -p "$work/recordings"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$work/recordings"
  obs_start "$work" --startrecording --minimize-to-tray
  for _ in $(seq 200); do
    grep -qs "Recording Start" "$config"/logs/*.txt && break
    kill -0 "$obs_pid" 2>/dev/null || fail "obs ended before recording: $(tail -3 "$work/obs.out")"
    sleep 0.1
  done
  grep -qs "Recording Start" "$config"/logs/*.txt || fail "obs did not start recording"
  # Four seconds of recording: 120 frames at 30 a second.
  sleep 4
  local status=0
  obs_stop || status=$?
  [ "$status" -eq 0 ] && return 0
  obs_crashed_in_shutdown "$work" "$status" && return 2
  fail "obs did not end cleanly on SIGINT (status $status): $(tail -3 "$work/obs.out")"
}

obs_start_display || fail "Xvfb did not start"
status=0
record || status=$?
if [ "$status" -eq 2 ]; then
  echo "obs program: obs crashed in its own shutdown; recording once more" >&2
  record || fail "obs crashed in its own shutdown twice running"
fi

log=$(ls "$config"/logs/*.txt)
grep -q "\[Vasquil\] version" "$log" || fail "obs did not load the plugin: $log"
grep -q "filter: 'Vasquil' (vasquil_filter)" "$log" || fail "the scene collection's filter is not on the source"
grep -q "\[Vasquil\] Clip: cleaning frames in I420, 64x36" "$log" || fail "the filter cleaned no frame"
recording=$(ls "$work"/recordings/*)

python3 "$source_folder/tests/obs/check_recording.py" "$recording" "$work/tool.nut" "$clip"
