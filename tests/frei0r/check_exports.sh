#!/bin/sh
# A plugin file exports its host's entries and nothing else: no symbol of
# the engine's static library and none of the C++ runtime's.
#   check_exports.sh PLUGIN [SYMBOL...]   (the frei0r entries without SYMBOLs)
set -eu
plugin=$1
shift
if [ $# -eq 0 ]; then
  set -- f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value \
    f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update f0r_update2
fi
symbols=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sed 's/@.*//' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$symbols" != "$expected" ]; then
  echo "$plugin exports:" >&2
  echo "$symbols" >&2
  exit 1
fi
