#!/usr/bin/env bash
# The user install into a home folder of its own: ffmpeg, melt and GStreamer
# find the plugin there with no FREI0R_PATH, Kdenlive's effect file and
# category file read as Kdenlive reads them, Shotcut's controls in the
# Shotcut folder given; a second install changes nothing. Then a table of
# the cases where it must write less: as root it writes nothing and says in
# one line what to do; a file that a package owns (in a package database of
# the test's own) is left as it is; a Shotcut folder the user cannot write
# gets the one command that does it, unless a package has the controls there.
#
# The install runs as a user: where the test runs as root, as nobody with
# the work folder theirs, and the root case as root; elsewhere as the test's
# user, and the root case as root of a user namespace of its own.
#
#   install_user_test.sh SOURCE_FOLDER PLUGIN_SO WORK_FOLDER
set -euo pipefail
source_folder=$1
plugin=$2
work=$3/install-user
script=$source_folder/module/frei0r/install-user.sh

[ ! -d "$work" ] || chmod -R u+w "$work"
rm -rf "$work"
mkdir -p "$work"
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  as_root=()
else
  as_user=()
  as_root=(unshare --user --map-root-user)
fi
unset FREI0R_PATH XDG_DATA_HOME

fail() {
  echo "install-user: $*" >&2
  exit 1
}

# An empty package database, or one in which the package vasquil owns FILE...
package_database() {
  local database=$1
  shift
  mkdir -p "$database/info" "$database/updates"
  : >"$database/available"
  : >"$database/status"
  if [ $# -gt 0 ]; then
    printf 'Package: vasquil\nStatus: install ok installed\nPriority: optional\nVersion: 0\nArchitecture: all\nMaintainer: Vasquil maintainers <maintainers@vasquil.org>\nDescription: test\n\n' \
      >"$database/status"
    printf '%s\n' "$@" >"$database/info/vasquil.list"
  fi
}

# The first install, as a user, into a fresh home and Shotcut folder.
first=$work/first
mkdir -p "$first/home" "$first/Shotcut/share/shotcut/qml/filters"
package_database "$first/dpkg"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$first"
run_first() {
  HOME=$first/home DPKG_ADMINDIR=$first/dpkg "${as_user[@]}" "$script" "$plugin" "$first/Shotcut" >/dev/null
}
run_first || fail "the install as a user failed"
export HOME=$first/home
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
  "$first/Shotcut/share/shotcut/qml/filters/vasquil" "$plugin" /usr/share/shotcut/qml ||
  fail "Shotcut's files"

# The presets as Kdenlive reads them: an array of presets by name, each its
# parameters' names and values.
preset_thresholds() {
  /usr/bin/python3 -c '
import json, sys
for preset in json.load(open(sys.argv[1])):
    for name, parameters in preset.items():
        values = {p["name"]: p["value"] for p in parameters}
        print(name + "=" + str(values.get("threshold")))' "$1"
}
shipped_presets="Fine texture (900)=0=0.9
Light noise (950)=0=0.95
Strong noise (990)=0=0.99"
presets=$kdenlive/effects/presets/frei0r.vasquil.json
[ "$(preset_thresholds "$presets")" = "$shipped_presets" ] ||
  fail "Kdenlive's presets: $(preset_thresholds "$presets")"

cp "$kdenlive/kdenliveeffectscategory.rc" "$work/categories-first"
cp "$presets" "$work/presets-first"
run_first || fail "the second install failed"
cmp "$work/categories-first" "$kdenlive/kdenliveeffectscategory.rc" ||
  fail "a second install changed the category file"
cmp "$work/presets-first" "$presets" || fail "a second install changed Kdenlive's presets"
echo "install-user: the plugin, Kdenlive's and Shotcut's files in place"

# The cases, one a row: its name, how it runs (user or root), the Shotcut
# folder's state (fresh, owned: its controls a package's, read-only,
# read-only-owned), the plugin's place (fresh, owned: ~/.frei0r-1 a link to
# a folder whose plugin a package owns), Kdenlive's presets file before
# (none, theirs: the user's own preset and an old one of ours, damaged: no
# JSON), the status expected, and a text the output must hold, or !TEXT a
# text it must not.
cases=(
  "as root|root|fresh|fresh|none|1|not as root"
  "Shotcut's controls a package's|user|owned|fresh|none|0|belong to the package vasquil"
  "the plugin a package's, through a link|user|fresh|owned|none|0|vasquil.so as it is: it belongs to the package vasquil"
  "a Shotcut folder the user cannot write|user|read-only|fresh|none|0|sudo install -D -m 644"
  "a read-only Shotcut folder with a package's controls|user|read-only-owned|fresh|none|0|!sudo"
  "the user's own Kdenlive presets|user|fresh|fresh|theirs|0|installed Kdenlive's presets"
  "a Kdenlive presets file that is no JSON|user|fresh|fresh|damaged|0|Kdenlive cannot read it"
)
theirs='[{"Mine": [{"name": "threshold", "value": "0=0.7"}]}, {"Light noise (950)": [{"name": "threshold", "value": "0=0.5"}]}]'
theirs_after="Mine=0=0.7
$shipped_presets"
controls=share/shotcut/qml/filters/vasquil
failures=0
number=0
for row in "${cases[@]}"; do
  IFS='|' read -r name runs shotcut place kdenlive_presets status text <<<"$row"
  folder=$work/case-$((++number))
  mkdir -p "$folder/home" "$folder/Shotcut/share/shotcut/qml/filters"
  owned=()
  if [ "$shotcut" = owned ] || [ "$shotcut" = read-only-owned ]; then
    mkdir -p "$folder/Shotcut/$controls"
    for file in meta.qml ui.qml; do
      echo "the package's $file" >"$folder/Shotcut/$controls/$file"
      owned+=("$folder/Shotcut/$controls/$file")
    done
  fi
  if [ "$place" = owned ]; then
    mkdir -p "$folder/system-frei0r/lib"
    echo "the package's plugin" >"$folder/system-frei0r/lib/vasquil.so"
    ln -s "$folder/system-frei0r" "$folder/home/.frei0r-1"
    owned+=("$folder/system-frei0r/lib/vasquil.so")
  fi
  presets=$folder/home/.local/share/kdenlive/effects/presets/frei0r.vasquil.json
  if [ "$kdenlive_presets" != none ]; then
    mkdir -p "$(dirname "$presets")"
    if [ "$kdenlive_presets" = theirs ]; then echo "$theirs" >"$presets"; else echo "{ not JSON" >"$presets"; fi
  fi
  cp "$presets" "$folder.presets" 2>/dev/null || true
  package_database "$folder/dpkg" "${owned[@]}"
  sums=""
  [ ${#owned[@]} -eq 0 ] || sums=$(md5sum "${owned[@]}")
  touch "$folder.before"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$folder"
  case $shotcut in read-only*) chmod -R a-w "$folder/Shotcut" ;; esac
  runner=("${as_user[@]}")
  [ "$runs" = user ] || runner=("${as_root[@]}")
  got=0
  HOME=$folder/home DPKG_ADMINDIR=$folder/dpkg "${runner[@]}" "$script" "$plugin" "$folder/Shotcut" \
    >"$folder.out" 2>&1 || got=$?
  output=$(cat "$folder.out")
  problem=""
  if [ "$got" != "$status" ]; then
    problem="exit status $got, not $status"
  elif [ "${text:0:1}" = '!' ] && grep -qF -- "${text:1}" <<<"$output"; then
    problem="says '${text:1}'"
  elif [ "${text:0:1}" != '!' ] && ! grep -qF -- "$text" <<<"$output"; then
    problem="does not say '$text'"
  elif [ "$runs" = root ] && [ "$(wc -l <"$folder.out")" != 1 ]; then
    problem="says more than one line"
  fi
  # Every file a package owns is as it was; as root, no file at all is new.
  if [ ${#owned[@]} -gt 0 ] && [ "$(md5sum "${owned[@]}")" != "$sums" ]; then
    problem="${problem:+$problem; }wrote over a package's file"
  fi
  written=$(find "$folder" -newer "$folder.before")
  if [ "$runs" = root ] && [ -n "$written" ]; then
    problem="${problem:+$problem; }wrote $written"
  fi
  if [ "$place" = fresh ] && [ "$runs" = user ] && ! cmp -s "$plugin" "$folder/home/.frei0r-1/lib/vasquil.so"; then
    problem="${problem:+$problem; }the plugin is not installed"
  fi
  if [ "$kdenlive_presets" = theirs ] && [ "$(preset_thresholds "$presets")" != "$theirs_after" ]; then
    problem="${problem:+$problem; }Kdenlive's presets: $(preset_thresholds "$presets")"
  fi
  if [ "$kdenlive_presets" = damaged ] && ! cmp -s "$presets" "$folder.presets"; then
    problem="${problem:+$problem; }wrote over a presets file Kdenlive cannot read"
  fi
  if [ -n "$problem" ]; then
    echo "install-user, $name: $problem; it said: $output" >&2
    failures=$((failures + 1))
  fi
done
echo "install-user: $((${#cases[@]} - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
