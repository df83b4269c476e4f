#!/usr/bin/env bash
# The user install into a home folder of its own: ffmpeg, melt and GStreamer
# find the plugin there with no FREI0R_PATH, Kdenlive's effect file and
# category file read as Kdenlive reads them, Shotcut's controls in the
# Shotcut folder given; a second install changes nothing.
#
#   install_user_test.sh SOURCE_FOLDER PLUGIN_SO WORK_FOLDER
set -euo pipefail
source_folder=$1
plugin=$2
work=$3/install-user

rm -rf "$work"
mkdir -p "$work/home" "$work/Shotcut/share/shotcut/qml/filters"
export HOME=$work/home
unset FREI0R_PATH XDG_DATA_HOME
install_user=("$source_folder/module/frei0r/install-user.sh" "$plugin" "$work/Shotcut")

fail() {
  echo "install-user: $*" >&2
  exit 1
}

"${install_user[@]}" >/dev/null
cmp "$plugin" "$HOME/.frei0r-1/lib/vasquil.so" || fail "the plugin is not in ~/.frei0r-1/lib"

ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=s=64x48 -frames:v 1 \
  -vf "frei0r=vasquil:0.95|0.2" -f null - || fail "ffmpeg does not find the plugin"
melt -query filter=frei0r.vasquil 2>/dev/null | grep -q '^identifier: frei0r.vasquil$' ||
  fail "melt does not find the plugin"
gst-inspect-1.0 frei0r-filter-vasquil >/dev/null 2>&1 || fail "GStreamer does not find the plugin"

kdenlive=$HOME/.local/share/kdenlive
/usr/bin/python3 "$source_folder/tests/frei0r/check_kdenlive_effect.py" \
  "$kdenlive/effects/frei0r_vasquil.xml" "$plugin" /usr/share/kdenlive \
  "$kdenlive/kdenliveeffectscategory.rc" || fail "Kdenlive's files"
/usr/bin/python3 "$source_folder/tests/frei0r/check_shotcut_filter.py" \
  "$work/Shotcut/share/shotcut/qml/filters/vasquil" "$plugin" /usr/share/shotcut/qml ||
  fail "Shotcut's files"

cp "$kdenlive/kdenliveeffectscategory.rc" "$work/categories-first"
"${install_user[@]}" >/dev/null
cmp "$work/categories-first" "$kdenlive/kdenliveeffectscategory.rc" ||
  fail "a second install changed the category file"
echo "install-user: the plugin, Kdenlive's and Shotcut's files in place"
