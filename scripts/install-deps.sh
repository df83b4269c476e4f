#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  wine wine64 wine32:i386
  xvfb x11-apps imagemagick
  ffmpeg
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg-doc zlib1g-dev libzimg-dev
  frei0r-plugins-dev melt python3 kdenlive-data shotcut-data shotcut kdenlive dbus xdotool
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  lintian groff-base man-db dpkg-dev file zip unzip
  mate-backgrounds jq fonts-dejavu-core
  libexiv2-dev libwebp-dev exiv2 libimage-exiftool-perl icc-profiles-free
  obs-studio libobs-dev libgl1-mesa-dri xdotool
  parallel rsync openssh-server openssh-client slurm-wlm munge
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}" >&2
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
