#!/usr/bin/env bash
# Checks what `make package` made: the .deb passes lintian with no errors, and
# its tool, unpacked with dpkg-deb, cleans a picture as the build tree's does;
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
# Errors fail the step; warnings are shown.
lintian --fail-on error "$deb" ||
  fail "$deb: lintian reports errors"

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
)
if [ -f build/native/frei0r/vasquil.so ]; then
  expected+=(usr/lib/frei0r-1/vasquil.so usr/share/kdenlive/effects/frei0r_vasquil.xml
    usr/share/shotcut/qml/filters/vasquil/meta.qml usr/share/shotcut/qml/filters/vasquil/ui.qml)
fi
for file in "${expected[@]}"; do
  [ -f "$tree/$file" ] || fail "$deb: has no $file"
done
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
