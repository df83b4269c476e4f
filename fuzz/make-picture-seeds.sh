#!/usr/bin/env bash
# make-picture-seeds.sh FOLDER: the picture fuzzer's seeds, made with ffmpeg
# from its own test pattern: tiny files of each format the tool reads, each
# behind the byte that gives it its name (see kNames in picture_fuzzer.cpp).
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg=(ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=12x8:rate=5)

seed() {  # name byte, seed name, then ffmpeg's output arguments
  local byte=$1 name=$2
  shift 2
  "${ffmpeg[@]}" "$@"
  { printf "\\x$(printf %02x "$byte")"; cat "${@: -1}"; } >"$out/$name"
}
seed 0 png-rgb24 -frames:v 1 -pix_fmt rgb24 "$work/a.png"
seed 0 png-rgba64 -frames:v 1 -pix_fmt rgba64be "$work/b.png"
seed 1 jpeg-420 -frames:v 1 -pix_fmt yuvj420p "$work/a.jpg"
seed 2 bmp-bgr24 -frames:v 1 -pix_fmt bgr24 "$work/a.bmp"
seed 2 bmp-pal8 -frames:v 1 -pix_fmt pal8 "$work/b.bmp"
seed 3 tga-rle -frames:v 1 -pix_fmt bgra "$work/a.tga"
seed 4 tiff-rgb24 -frames:v 1 -pix_fmt rgb24 "$work/a.tif"
seed 5 webp-lossless -frames:v 1 -c:v libwebp -lossless 1 "$work/a.webp"
seed 6 gif-animated -frames:v 3 -pix_fmt pal8 "$work/a.gif"
seed 7 ppm-16-bit -frames:v 1 -pix_fmt rgb48be "$work/a.ppm"
seed 8 mkv-ffv1 -frames:v 3 -c:v ffv1 "$work/a.mkv"
seed 9 png-pattern-name -frames:v 1 -pix_fmt gray "$work/c.png"
seed 13 pgm-gray -frames:v 1 -pix_fmt gray "$work/a.pgm"
seed 14 mp4-h264 -frames:v 3 -c:v libx264 -preset ultrafast "$work/a.mp4"
