# Sourced by the scripts that run OBS Studio itself (tests/obs/,
# bench/obs-filter-bench.sh, scripts/obs-filter-screenshot.sh): a home
# folder of its own with one profile and one scene collection, a media
# source with the Vasquil filter on it, the plugin put in by the user
# install, and an X display of its own.
#
#   obs_home WORK CLIP WIDTH HEIGHT THOUSANDTHS [FILTER(1 or 0)]
#     writes WORK/home: a canvas of WIDTH x HEIGHT at 30 frames a second,
#     recording losslessly (4:4:4) into WORK/recordings, the scene "Scene"
#     with the media source "Clip" playing CLIP in a loop, Vasquil on it at
#     THOUSANDTHS unless FILTER is 0; OBS's websocket server on
#     $OBS_WEBSOCKET_PORT where that is set; the preview off where
#     OBS_PREVIEW is 0.
#   obs_install_plugin WORK PLUGIN_SO SOURCE_FOLDER
#   obs_start_display       sets DISPLAY to a display of its own, $obs_xvfb its pid
#   obs_start WORK ARGS...  runs obs as $obs_user from WORK/home, $obs_pid its pid
#   obs_stop                SIGINT, as Ctrl-C; false where obs does not end in 30 s
#   obs_end_all             what is still running of the above, by pid
#
# Where the caller is root, the install and OBS run as nobody, with WORK theirs.

obs_user=()
if [ "$(id -u)" -eq 0 ]; then
  obs_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
obs_pid=""
obs_xvfb=""

obs_home() {
  local work=$1 clip=$2 width=$3 height=$4 thousandths=$5 filter=${6:-1}
  local config=$work/home/.config/obs-studio
  mkdir -p "$config/basic/profiles/Test" "$config/basic/scenes" "$work/recordings"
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
  if [ "${OBS_PREVIEW:-1}" = 0 ]; then
    sed -i 's/^\[BasicWindow\]$/[BasicWindow]\nPreviewEnabled=false/' "$config/global.ini"
  fi
  if [ -n "${OBS_WEBSOCKET_PORT:-}" ]; then
    printf '\n[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\nServerPort=%s\nAlertsEnabled=false\nAuthRequired=false\n' \
      "$OBS_WEBSOCKET_PORT" >>"$config/global.ini"
  fi
  cat >"$config/basic/profiles/Test/basic.ini" <<INI
[General]
Name=Test

[Video]
BaseCX=$width
BaseCY=$height
OutputCX=$width
OutputCY=$height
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
  local filters='[]'
  if [ "$filter" = 1 ]; then
    filters='[{"id": "vasquil_filter", "versioned_id": "vasquil_filter", "name": "Vasquil",
               "settings": {"threshold": '$thousandths', "spacing": 4, "preset": '$thousandths'}}]'
  fi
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
     "filters": $filters}
  ],
  "transitions": [],
  "groups": []
}
JSON
}

obs_install_plugin() {
  local work=$1 plugin=$2 source_folder=$3
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work"
  HOME=$work/home "${obs_user[@]}" "$source_folder/module/obs/install-user.sh" "$plugin" \
    "$source_folder/module/obs/data" >/dev/null
}

obs_start_display() {
  # Xvfb writes the number it took once it takes clients.
  local fd number
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -nolisten tcp -screen 0 1280x900x24 >/dev/null 2>&1 &
  obs_xvfb=$!
  read -r -t 20 -u "$fd" number || return 1
  exec {fd}>&-
  export DISPLAY=:$number
}

obs_start() {
  local work=$1
  shift
  HOME=$work/home LIBGL_ALWAYS_SOFTWARE=1 "${obs_user[@]}" \
    obs --multi --disable-missing-files-check --collection Test --profile Test "$@" \
    >"$work/obs.out" 2>&1 &
  obs_pid=$!
}

obs_stop() {
  kill -INT "$obs_pid"
  local _
  for _ in $(seq 300); do
    kill -0 "$obs_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$obs_pid" 2>/dev/null && return 1
  local status=0
  wait "$obs_pid" || status=$?
  obs_pid=""
  return $status
}

# Whether obs, which ended with STATUS, crashed in its own window's shutdown:
# after the scene (and any filter on it) was freed and before the recording
# was stopped. Debian's OBS 29 does that about once in 20 to 60 runs with no
# plugin or filter of ours at all (a segmentation fault in Qt's widgets).
obs_crashed_in_shutdown() {
  local work=$1 status=$2 shutdown
  [ "$status" -eq 139 ] || return 1
  shutdown=$(sed -n '/==== Shutting down/,$p' "$work/obs.out")
  grep -q "All scene data cleared" <<<"$shutdown" &&
    ! grep -q "simple_ffmpeg_output': stopping" <<<"$shutdown"
}

obs_end_all() {
  [ -z "$obs_pid" ] || kill -KILL "$obs_pid" 2>/dev/null || true
  [ -z "$obs_xvfb" ] || kill "$obs_xvfb" 2>/dev/null || true
  [ -z "$obs_xvfb" ] || wait "$obs_xvfb" 2>/dev/null || true
  obs_pid="" obs_xvfb=""
}
