#!/bin/sh
# The OBS plugin exports OBS's module entries and nothing else: no symbol of
# the static libraries, ffmpeg's or the C++ runtime's.
set -eu
plugin=$1
symbols=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sed 's/@.*//' | sort)
expected="obs_module_description
obs_module_free_locale
obs_module_get_string
obs_module_load
obs_module_name
obs_module_set_locale
obs_module_set_pointer
obs_module_ver"
if [ "$symbols" != "$expected" ]; then
  echo "$plugin exports:" >&2
  echo "$symbols" >&2
  exit 1
fi
