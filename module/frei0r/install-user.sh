#!/usr/bin/env bash
# Installs the frei0r plugin for the user alone, where the hosts look without
# any setting: the plugin in ~/.frei0r-1/lib (ffmpeg, MLT and GStreamer all
# search it), Kdenlive's effect file and presets in its data folder with the
# effect in Kdenlive's own category of denoisers, and Shotcut's filter
# controls (which make Shotcut's presets).
#
#   install-user.sh PLUGIN_SO [SHOTCUT_FOLDER]
#   install-user.sh --before-build     (only the check that it may run)
#
# Shotcut reads filter controls only from share/shotcut/qml/filters beside its
# own program, so they go into the folder of the Shotcut found on PATH (or
# SHOTCUT_FOLDER, the folder with bin/ and share/ of an unpacked Shotcut);
# where that folder is not the user's to write, the script says which command
# does it. A file that a package owns is never written over: it is the
# package manager's. Run as root, the script installs nothing: an install
# for root alone is seldom what was meant, and the system's folders are the
# packages'.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
  echo "make install-user installs for the user who runs it and not as root: run it as yourself, or for every user install the Debian package (make package, then sudo apt install ./build/package/vasquil_*_amd64.deb)" >&2
  exit 1
fi
if [ "${1:-}" = --before-build ]; then
  exit 0
fi

plugin=$1
shotcut_folder=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
kdenlive=$data_home/kdenlive

# The package that owns FILE (as named or as its links lead), or nothing;
# with no dpkg, no file is a package's.
package_of() {
  command -v dpkg-query >/dev/null || return 0
  local path
  for path in "$1" "$(realpath -m "$1")"; do
    # An absolute path is matched whole, once its wildcards are escaped.
    path=$(sed 's/[][*?\\]/\\&/g' <<<"$path")
    if dpkg-query -S "$path" 2>/dev/null | sed -n '1s/: .*//p' | grep .; then
      return 0
    fi
  done
}

# Installs SOURCE as DESTINATION, unless a package owns DESTINATION.
place() {
  local owner
  owner=$(package_of "$2")
  if [ -n "$owner" ]; then
    echo "left $2 as it is: it belongs to the package $owner"
    return 0
  fi
  install -D -m 644 "$1" "$2"
  echo "installed $2"
}

place "$plugin" "$HOME/.frei0r-1/lib/vasquil.so"
place "$here/frei0r_vasquil.xml" "$kdenlive/effects/frei0r_vasquil.xml"

# Kdenlive reads an effect's presets from the user's own folder alone, one
# file for the effect: the named presets join the user's own there, each
# taking the place of one of the same name; a file Kdenlive could not read
# is left as it is.
presets=$kdenlive/effects/presets/frei0r.vasquil.json
presets_owner=$(package_of "$presets")
if [ -n "$presets_owner" ]; then
  echo "left $presets as it is: it belongs to the package $presets_owner"
else
  mkdir -p "$(dirname "$presets")"
  python3 - "$presets" "$here/kdenlive_presets.json" <<'PYTHON'
import json
import os
import sys

path, shipped = sys.argv[1:]
ours = json.load(open(shipped, encoding="utf-8"))
names = {name for preset in ours for name in preset}
theirs = []
if os.path.exists(path):
    try:
        theirs = json.load(open(path, encoding="utf-8"))
    except ValueError:
        print(f"left {path} as it is: Kdenlive cannot read it (not JSON); its presets are not added")
        sys.exit(0)
    # Kdenlive reads an array of presets, or one object of them.
    theirs = [theirs] if isinstance(theirs, dict) else theirs
kept = [{name: value for name, value in preset.items() if name not in names}
        for preset in theirs if isinstance(preset, dict)]
merged = [preset for preset in kept if preset] + ours
with open(path + ".new", "w", encoding="utf-8") as out:
    json.dump(merged, out, indent=4)
    out.write("\n")
os.replace(path + ".new", path)
print(f"installed Kdenlive's presets in {path}")
PYTHON
fi

# Kdenlive takes its categories from the first kdenliveeffectscategory.rc it
# finds, the user's before the system's: the user's file starts as a copy of
# the system's, and gains the effect once, beside Kdenlive's own denoiser.
categories=$kdenlive/kdenliveeffectscategory.rc
if [ ! -f "$categories" ]; then
  shipped=""
  IFS=: read -ra data_dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  for folder in "${data_dirs[@]}"; do
    if [ -f "$folder/kdenlive/kdenliveeffectscategory.rc" ]; then
      shipped=$folder/kdenlive/kdenliveeffectscategory.rc
      break
    fi
  done
  if [ -n "$shipped" ]; then
    cp "$shipped" "$categories"
  fi
fi
categories_owner=$(package_of "$categories")
if [ -n "$categories_owner" ]; then
  echo "left $categories as it is: it belongs to the package $categories_owner"
elif [ -f "$categories" ]; then
  python3 - "$categories" <<'PYTHON'
import re
import sys

path = sys.argv[1]
text = open(path, encoding="utf-8").read()

def add(match):
    members = match.group(2).split(",")
    if "frei0r.hqdn3d" in members and "frei0r.vasquil" not in members:
        members.append("frei0r.vasquil")
    return match.group(1) + ",".join(members) + match.group(3)

changed = re.sub(r'(<group\s+list=")([^"]*)(")', add, text)
if changed != text:
    open(path + ".new", "w", encoding="utf-8").write(changed)
    import os
    os.replace(path + ".new", path)
PYTHON
  echo "added Vasquil to Kdenlive's denoisers in $categories"
else
  echo "no kdenliveeffectscategory.rc of Kdenlive's found: Kdenlive lists Vasquil under Misc"
fi

if [ -z "$shotcut_folder" ] && program=$(command -v shotcut); then
  shotcut_folder=$(dirname "$(dirname "$(realpath "$program")")")
fi
if [ -z "$shotcut_folder" ]; then
  echo "no Shotcut found; for one unpacked elsewhere: make install-user SHOTCUT=FOLDER"
  exit 0
fi
filters=$shotcut_folder/share/shotcut/qml/filters
shotcut_owner=""
for file in meta.qml ui.qml; do
  [ -n "$shotcut_owner" ] || shotcut_owner=$(package_of "$filters/vasquil/$file")
done
if [ -n "$shotcut_owner" ]; then
  echo "left $filters/vasquil as it is: Shotcut's controls there belong to the package $shotcut_owner"
elif [ -w "$filters" ]; then
  install -D -m 644 -t "$filters/vasquil" "$here/shotcut/vasquil/meta.qml" \
    "$here/shotcut/vasquil/ui.qml"
  echo "installed $filters/vasquil"
else
  echo "Shotcut reads its filters only from $filters, which is not yours to write; run:"
  echo "  sudo install -D -m 644 -t $filters/vasquil $here/shotcut/vasquil/meta.qml $here/shotcut/vasquil/ui.qml"
fi
