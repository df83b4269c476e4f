#!/bin/sh
# The plugin file exports the frei0r entries and nothing else: no symbol of
# the engine's static library and none of the C++ runtime's.
set -eu
plugin=$1
symbols=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sed 's/@.*//' | sort)
expected="f0r_construct
f0r_deinit
f0r_destruct
f0r_get_param_info
f0r_get_param_value
f0r_get_plugin_info
f0r_init
f0r_set_param_value
f0r_update
f0r_update2"
if [ "$symbols" != "$expected" ]; then
  echo "$plugin exports:" >&2
  echo "$symbols" >&2
  exit 1
fi
