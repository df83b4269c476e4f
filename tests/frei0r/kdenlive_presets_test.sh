#!/usr/bin/env bash
# The effect's named presets as Kdenlive itself lists and applies them:
# Debian's Kdenlive, on a virtual display of its own with a session bus and
# a home of its own holding the effect file and the presets file as
# `make install-user` puts them there, gets a clip on its timeline, the
# effect on the clip and the effect's preset menu opened, as a user does;
# the menu is photographed into WORK_FOLDER/kdenlive-presets.png, "Light
# noise (950)" is chosen from it, and the project Kdenlive then saves holds
# the effect at that threshold.
#
#   kdenlive_presets_test.sh SOURCE_FOLDER PLUGIN_FOLDER WORK_FOLDER
#
# The clicks are at the places of Kdenlive's default layout on a 1600 x 1000
# screen, which a fresh home gives.
set -euo pipefail
source_folder=$1
plugin_folder=$(realpath "$2")
work=$3/kdenlive-presets

fail() {
  echo "kdenlive presets: $*" >&2
  exit 1
}

rm -rf "$work"
data=$work/home/.local/share/kdenlive
mkdir -p "$data/effects/presets" "$work/run"
chmod 700 "$work/run"
cp "$source_folder/module/frei0r/frei0r_vasquil.xml" "$data/effects/"
cp "$source_folder/module/frei0r/kdenlive_presets.json" "$data/effects/presets/frei0r.vasquil.json"
ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=s=320x180:r=25 -t 2 -c:v libx264 \
  "$work/clip.mp4"
command -v kdenlive >/dev/null || fail "no Kdenlive installed"

# The display, then Kdenlive in a session bus of its own.
source "$(dirname "$0")/private_display.sh"
trap stop_started EXIT
start_display "$work" || fail "no display"
HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share LIBGL_ALWAYS_SOFTWARE=1 FREI0R_PATH=$plugin_folder \
  dbus-run-session -- kdenlive -i "$work/clip.mp4" >"$work/kdenlive.log" 2>&1 &
started $!
timeout 90 xdotool search --sync --onlyvisible --class kdenlive >/dev/null ||
  fail "Kdenlive's window did not open: $(tail -5 "$work/kdenlive.log")"
# Each step's screen, for a look when a step goes wrong.
step=0
shot() {
  step=$((step + 1))
  import -window root "$work/step-$step-$1.png"
}
sleep 8  # for the clip to load and the question of its profile to show
settle
shot started

xdotool mousemove 737 403 click 1  # Continue: the project takes the clip's profile
settle
shot profile
# The clip from the project bin onto the track V1, then selected.
xdotool mousemove 137 115 mousedown 1
for place in "150 130" "200 300" "250 500" "280 650" "288 680"; do
  # shellcheck disable=SC2086
  xdotool mousemove $place
  sleep 0.3
done
xdotool mouseup 1
settle
xdotool mousemove 300 703 click 1
settle
shot on-track
xdotool mousemove 195 465 click 1  # the Effects panel
settle
xdotool mousemove 173 76 click 1  # its search field
xdotool type --delay 30 vasquil
settle
xdotool mousemove 81 116 click --repeat 2 --delay 80 1  # the effect found, onto the clip
settle
shot effect
xdotool mousemove 1225 529 click 1  # the effect's preset menu
settle
import -window root -crop 460x230+940+510 +repage "$work/kdenlive-presets.png"
xdotool mousemove 1294 680 click 1  # Light noise (950)
settle
xdotool key ctrl+s
settle
xdotool type --delay 20 "$work/project.kdenlive"
xdotool key Return
for _ in $(seq 50); do [ -s "$work/project.kdenlive" ] && break; sleep 0.2; done
[ -s "$work/project.kdenlive" ] || fail "Kdenlive saved no project; the menu: $work/kdenlive-presets.png"

# The effect in the saved project, at the preset's threshold.
threshold=$(/usr/bin/python3 - "$work/project.kdenlive" <<'PYTHON'
import sys
import xml.etree.ElementTree as ElementTree

for node in ElementTree.parse(sys.argv[1]).iter("filter"):
    properties = {p.get("name"): p.text for p in node.iter("property")}
    if properties.get("mlt_service") == "frei0r.vasquil":
        print(properties.get("threshold", ""))
PYTHON
)
[ "${threshold##*=}" = 0.95 ] ||
  fail "the effect in the saved project has threshold '$threshold', not Light noise's 0.95; the menu: $work/kdenlive-presets.png"
echo "kdenlive presets: Kdenlive listed and applied Light noise (950); the menu: $work/kdenlive-presets.png"
