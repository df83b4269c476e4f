#!/usr/bin/env bash
# The filter's named presets as Shotcut itself makes and lists them: Debian's
# Shotcut, started on a virtual display of its own with a home of its own
# and the filter controls of this source tree beside a copy of its program
# (Shotcut reads filters only from there), adds the filter to a clip as a
# user does (the Filters panel, +, the search for "vasquil"); its presets
# folder then holds each named preset with its threshold, and the preset
# list is photographed into WORK_FOLDER/shotcut-presets.png.
#
#   shotcut_presets_test.sh SOURCE_FOLDER PLUGIN_FOLDER WORK_FOLDER
#
# The clicks are at the places of Shotcut's default layout on a 1600 x 1000
# screen, which a fresh home gives.
set -euo pipefail
source_folder=$1
plugin_folder=$(realpath "$2")
work=$3/shotcut-presets

# The presets: the name Shotcut shows, the file it keeps it in, the threshold.
presets=(
  "(defaults)|(defaults)|0.5"
  "Fine texture (900)|Fine%20texture%20%28900%29|0.9"
  "Light noise (950)|Light%20noise%20%28950%29|0.95"
  "Strong noise (990)|Strong%20noise%20%28990%29|0.99"
)

fail() {
  echo "shotcut presets: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/home" "$work/run" "$work/Shotcut/bin" "$work/Shotcut/share/shotcut/qml/filters"
chmod 700 "$work/run"
# A Shotcut of its own: the program copied (Shotcut finds its files beside
# the program it runs as) and Debian's files linked, with this tree's filter.
program=$(realpath "$(command -v shotcut)") || fail "no Shotcut installed"
shipped=$(dirname "$(dirname "$program")")/share/shotcut
cp "$program" "$work/Shotcut/bin/shotcut"
for entry in "$shipped"/*; do
  [ "$(basename "$entry")" = qml ] || ln -s "$entry" "$work/Shotcut/share/shotcut/"
done
for entry in "$shipped"/qml/*; do
  [ "$(basename "$entry")" = filters ] || ln -s "$entry" "$work/Shotcut/share/shotcut/qml/"
done
ln -s "$shipped"/qml/filters/* "$work/Shotcut/share/shotcut/qml/filters/"
cp -r "$source_folder/module/frei0r/shotcut/vasquil" "$work/Shotcut/share/shotcut/qml/filters/"
ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=s=320x180:r=25 -t 1 -c:v libx264 \
  "$work/clip.mp4"

source "$(dirname "$0")/private_display.sh"
trap stop_started EXIT
start_display "$work" || fail "no display"
HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share LIBGL_ALWAYS_SOFTWARE=1 FREI0R_PATH=$plugin_folder \
  "$work/Shotcut/bin/shotcut" "$work/clip.mp4" >"$work/shotcut.log" 2>&1 &
started $!
timeout 60 xdotool search --sync --onlyvisible --name 'Shotcut' >/dev/null ||
  fail "Shotcut's window did not open: $(tail -5 "$work/shotcut.log")"
sleep 3  # for the first paint of the panels
settle

folder=$work/home/.local/share/Meltytech/Shotcut/presets/vasquil
xdotool mousemove 102 396 click 1  # the Filters panel
settle
xdotool mousemove 21 367 click 1  # +: the list of filters
settle
xdotool type --delay 30 vasquil
settle
xdotool mousemove 129 206 click 1  # the one filter found
for _ in $(seq 100); do
  [ "$(find "$folder" -type f 2>/dev/null | wc -l)" -ge ${#presets[@]} ] && break
  sleep 0.2
done
settle
xdotool mousemove 457 150 click 1  # the Preset list
settle
import -window root -crop 620x300+0+80 +repage "$work/shotcut-presets.png"

failures=0
for row in "${presets[@]}"; do
  IFS='|' read -r name file threshold <<<"$row"
  if [ ! -f "$folder/$file" ]; then
    echo "shotcut presets: Shotcut made no preset '$name' (in $folder: $(ls "$folder" 2>/dev/null))" >&2
    failures=$((failures + 1))
  elif [ "$(sed -n 's/^- //p' "$folder/$file")" != "$threshold" ]; then
    echo "shotcut presets: '$name' holds $(tr '\n' ' ' <"$folder/$file"), not the threshold $threshold" >&2
    failures=$((failures + 1))
  fi
done
count=$(find "$folder" -type f 2>/dev/null | wc -l)
echo "shotcut presets: $((${#presets[@]} - failures)) passed, $failures failed; the list: $work/shotcut-presets.png"
[ "$count" -eq ${#presets[@]} ] || fail "$count presets in $folder, not ${#presets[@]}"
[ "$failures" -eq 0 ]
