#!/usr/bin/env bash
# Installs the OBS plugin for the user alone, where OBS Studio looks without
# any setting: ~/.config/obs-studio/plugins/vasquil/, the plugin in
# bin/64bit/ and its texts in data/.
#
#   install-user.sh PLUGIN_SO DATA_FOLDER
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
  echo "make install-user installs for the user who runs it and not as root: run it as yourself, or for every user install the Debian package" >&2
  exit 1
fi

plugin=$1
data=$2
folder=${XDG_CONFIG_HOME:-$HOME/.config}/obs-studio/plugins/vasquil

install -D -m 644 "$plugin" "$folder/bin/64bit/vasquil.so"
# A data folder of an earlier version goes whole, so no text of it stays.
rm -rf "$folder/data"
mkdir -p "$folder/data"
cp -R "$data/." "$folder/data/"
echo "installed $folder: in OBS Studio, a source's Filters, + under Audio/Video Filters, Vasquil"
