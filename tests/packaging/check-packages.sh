#!/usr/bin/env bash
# Checks what `make package` made: the .deb passes lintian with no errors and
# none of its hardening, stripping or maintainer-script tags (informational
# ones included), has no maintainer scripts and leaves nothing once removed,
# and its tool, unpacked with dpkg-deb, cleans a picture as the build tree's
# does, and its README's links lead to files of the package;
# the zip holds exactly its four files, and each .vdf in it loads under Wine
# through our host with the build's version in its version block.
# usage: check-packages.sh PACKAGE_DIR   (run from the source folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$1
version=$(sed -n 's/^#define VASQUIL_VERSION "\(.*\)"$/\1/p' build/native/generated/vasquil_version.h)
[ -n "$version" ] || { echo "no version in build/native/generated/vasquil_version.h" >&2; exit 1; }
fail() {
  echo "$*" >&2
  exit 1
}

deb=$packages/vasquil_${version}_amd64.deb
[ -f "$deb" ] || fail "missing: $deb"
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "$deb: no dependencies from dpkg-shlibdeps: '$depends'"
# Errors fail the step; warnings and informational tags are shown. Built with
# Debian's hardening and stripped as Debian strips; nothing for ldconfig to
# do on installing or removing.
report=$(lintian --fail-on error --display-info "$deb" 2>&1) ||
  fail "$deb: lintian reports errors:
$report"
[ -z "$report" ] || echo "$report"
tags=$(grep -E '^[EWI]: [^ ]+: (hardening-|maintscript-|binary-has-unneeded-section)' <<<"$report" || true)
[ -z "$tags" ] || fail "$deb: lintian reports
$tags"
control=$packages/deb-control
rm -rf "$control"
dpkg-deb -e "$deb" "$control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$control/$script" ] || fail "$deb: has a maintainer script: $script"
done
# Installed and removed with dpkg in a folder and a package database of
# their own, it leaves nothing behind, not even a package in state rc.
dpkg_root=$packages/dpkg-root
rm -rf "$dpkg_root"
mkdir -p "$dpkg_root/admin/updates" "$dpkg_root/admin/info" "$dpkg_root/tree"
touch "$dpkg_root/admin/status" "$dpkg_root/admin/available"
in_dpkg_root() {  # dpkg looks for ldconfig and friends on PATH before it starts
  PATH=/usr/sbin:/sbin:$PATH dpkg --admindir="$dpkg_root/admin" --instdir="$dpkg_root/tree" --force-depends --force-not-root "$@" \
    >"$dpkg_root/log" 2>&1 || fail "$deb: dpkg $*: $(cat "$dpkg_root/log")"
}
in_dpkg_root -i "$deb"
in_dpkg_root -r vasquil
state=$(dpkg-query --admindir="$dpkg_root/admin" -W -f='${db:Status-Abbrev}' vasquil 2>/dev/null || true)
[ -z "$state" ] || fail "$deb: after removing, the package is left in state '$state'"
left=$(cd "$dpkg_root/tree" && find . -type f)
[ -z "$left" ] || fail "$deb: after removing, these files are left: $left"

tree=$packages/deb-tree
rm -rf "$tree"
dpkg-deb -x "$deb" "$tree"
expected=(
  usr/bin/vasquil
  usr/lib/vasquil/vasquil.so
  usr/share/man/man1/vasquil.1.gz
  usr/share/doc/vasquil/copyright
  usr/share/doc/vasquil/changelog.gz
  usr/share/doc/vasquil/README.md
  usr/share/doc/vasquil/examples/parallel-clips.sh
  usr/share/doc/vasquil/examples/slurm-clips.sbatch
  usr/share/doc/vasquil/examples/slurm-film.sh
  usr/share/doc/vasquil/examples/slurm-film-part.sbatch
  usr/share/doc/vasquil/examples/slurm-film-join.sbatch
)
if [ -f build/native/frei0r/vasquil.so ]; then
  expected+=(usr/lib/frei0r-1/vasquil.so usr/share/kdenlive/effects/frei0r_vasquil.xml
    usr/share/shotcut/qml/filters/vasquil/meta.qml usr/share/shotcut/qml/filters/vasquil/ui.qml)
fi
if [ -f build/native/obs-plugins/vasquil/bin/64bit/vasquil.so ]; then
  expected+=(usr/lib/x86_64-linux-gnu/obs-plugins/vasquil.so
    usr/share/obs/obs-plugins/vasquil/locale/en-US.ini)
fi
for file in "${expected[@]}"; do
  [ -f "$tree/$file" ] || fail "$deb: has no $file"
done
/usr/bin/python3 "$here/check_doc_links.py" "$tree/usr/share/doc/vasquil/README.md" "$tree" ||
  fail "$deb: the README links to files the package does not hold"
warnings=$(man --warnings -l "$tree/usr/share/man/man1/vasquil.1.gz" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "$deb: manual page warns: $warnings"
"$here/check-tool-tree.sh" "$tree/usr" build/native/vasquil "$packages/deb-work" "$version"

zip=$packages/vasquil-${version}-windows.zip
[ -f "$zip" ] || fail "missing: $zip"
echo "== $zip"
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
[ "$listed" = "COPYING.txt README.txt x64/vasquil.vdf x86/vasquil.vdf " ] ||
  fail "$zip: holds '$listed'"
unpacked=$packages/zip-tree
rm -rf "$unpacked"
unzip -q "$zip" -d "$unpacked"
for text in README.txt COPYING.txt; do
  lines=$(tr -cd '\n' <"$unpacked/$text" | wc -c)
  crlf=$(grep -c $'\r$' "$unpacked/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] ||
    fail "$zip: $text has $crlf CRLF line ends in $lines lines"
done
sed 's/\r$//' "$unpacked/COPYING.txt" | cmp -s - COPYING || fail "$zip: COPYING.txt is not COPYING"
for needed in 'x86\vasquil.vdf' 'x64\vasquil.vdf' plugins; do
  grep -qF "$needed" "$unpacked/README.txt" || fail "$zip: README.txt does not mention $needed"
done
for arch in x86 x64; do
  # From the unpacked folder, so the check loads the zip's file, not the build's.
  (cd "$unpacked" && "$OLDPWD/scripts/wine-run.sh" "$OLDPWD/build/windows-$arch/module_version_test.exe" \
    "$arch/vasquil.vdf") || fail "$zip: $arch/vasquil.vdf does not load or has the wrong version"
done
echo "packages checked: $deb, $zip"
