#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks that every file lies where
# the install rules promise and that the installed README's links lead to
# files of the prefix, and runs the installed tool.
# usage: check-install.sh BUILD_DIR PREFIX HAS_FREI0R(0 or 1) VERSION [HAS_OBS(0 or 1)]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
prefix=$2
has_frei0r=$3
version=$4
has_obs=${5:-0}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/vasquil
  lib/vasquil/vasquil.so
  share/man/man1/vasquil.1
  share/doc/vasquil/README.md
  share/doc/vasquil/copyright
  share/doc/vasquil/changelog
  share/doc/vasquil/examples/parallel-clips.sh
  share/doc/vasquil/examples/slurm-clips.sbatch
  share/doc/vasquil/examples/slurm-film.sh
  share/doc/vasquil/examples/slurm-film-part.sbatch
  share/doc/vasquil/examples/slurm-film-join.sbatch
)
if [ "$has_frei0r" = 1 ]; then
  expected+=(lib/frei0r-1/vasquil.so share/kdenlive/effects/frei0r_vasquil.xml
    share/shotcut/qml/filters/vasquil/meta.qml share/shotcut/qml/filters/vasquil/ui.qml)
fi
if [ "$has_obs" = 1 ]; then
  expected+=(lib/x86_64-linux-gnu/obs-plugins/vasquil.so share/obs/obs-plugins/vasquil/locale/en-US.ini)
fi
status=0
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || { echo "not installed: $prefix/$file" >&2; status=1; }
done
[ -x "$prefix/bin/vasquil" ] || { echo "not executable: $prefix/bin/vasquil" >&2; status=1; }
grep -q "Vasquil $version" "$prefix/share/man/man1/vasquil.1" ||
  { echo "$prefix/share/man/man1/vasquil.1 does not name version $version" >&2; status=1; }
/usr/bin/python3 "$here/check_doc_links.py" "$prefix/share/doc/vasquil/README.md" "$prefix" || status=1
[ $status -eq 0 ] || exit 1
echo "installed: ${expected[*]}"

"$here/check-tool-tree.sh" "$prefix" "$build/vasquil" "$prefix.work" "$version"
