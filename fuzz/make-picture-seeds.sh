#!/usr/bin/env bash
# make-picture-seeds.sh FOLDER: the picture fuzzer's seeds, made with ffmpeg
# from its own test pattern: tiny files of each picture format ffmpeg both
# writes and reads, and short videos of each video codec it both encodes and
# decodes, each behind the byte that gives it its name (the index into
# kNames in picture_fuzzer.cpp; 128 more reads it with --keep-going).
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pattern=(-f lavfi -i testsrc2=size=12x8:rate=5)
alpha=(-f lavfi -i "testsrc2=size=12x8:rate=5,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*20'")

seed() {  # name byte, seed name, then ffmpeg's input and output arguments
  local byte=$1 name=$2
  shift 2
  ffmpeg -hide_banner -nostdin -v error -y "$@"
  { printf "\\x$(printf %02x "$byte")"; cat "${@: -1}"; } >"$out/$name"
}
picture() {  # name byte, seed name, then the output arguments
  local byte=$1 name=$2
  shift 2
  seed "$byte" "$name" "${pattern[@]}" -frames:v 1 "$@"
}
video() {  # name byte, seed name, then the output arguments: three frames at 16x16
  local byte=$1 name=$2
  shift 2
  seed "$byte" "$name" -f lavfi -i testsrc2=size=16x16:rate=5 -frames:v 3 "$@"
}

picture 0 png-rgb24 -pix_fmt rgb24 "$work/a.png"
picture 0 png-rgba64 -pix_fmt rgba64be "$work/b.png"
picture 0 png-pal8 -pix_fmt pal8 "$work/d.png"
seed 0 png-rgba "${alpha[@]}" -frames:v 1 "$work/e.png"
picture 1 jpeg-420 -pix_fmt yuvj420p "$work/a.jpg"
picture 1 jpeg-444 -pix_fmt yuvj444p "$work/b.jpg"
picture 2 bmp-bgr24 -pix_fmt bgr24 "$work/a.bmp"
picture 2 bmp-pal8 -pix_fmt pal8 "$work/b.bmp"
picture 3 tga-rle -pix_fmt bgra "$work/a.tga"
picture 3 tga-pal8 -pix_fmt pal8 "$work/b.tga"
picture 4 tiff-rgb24 -pix_fmt rgb24 "$work/a.tif"
picture 4 tiff-deflate -pix_fmt rgb24 -compression_algo deflate "$work/b.tif"
picture 4 tiff-yuv420 -pix_fmt yuv420p "$work/c.tif"
picture 5 webp-lossless -c:v libwebp -lossless 1 "$work/a.webp"
picture 5 webp-lossy -c:v libwebp -lossless 0 "$work/b.webp"
seed 5 webp-alpha "${alpha[@]}" -frames:v 1 -c:v libwebp "$work/c.webp"
seed 6 gif-animated "${pattern[@]}" -frames:v 3 -pix_fmt pal8 "$work/a.gif"
picture 7 ppm-16-bit -pix_fmt rgb48be "$work/a.ppm"
picture 7 ppm-rgb24 -pix_fmt rgb24 "$work/b.ppm"
picture 9 png-pattern-name -pix_fmt gray "$work/c.png"
picture 13 pgm-gray -pix_fmt gray "$work/a.pgm"
picture 16 qoi-rgb -pix_fmt rgb24 "$work/a.qoi"
seed 16 qoi-rgba "${alpha[@]}" -frames:v 1 "$work/b.qoi"
picture 21 pam-rgba -pix_fmt rgba "$work/a.pam"
picture 22 pcx-rgb24 -pix_fmt rgb24 "$work/a.pcx"
picture 23 sgi-rgb24 -pix_fmt rgb24 "$work/a.sgi"
picture 24 xwd-rgb24 -pix_fmt rgb24 "$work/a.xwd"
picture 25 dpx-rgb48 -pix_fmt rgb48le "$work/a.dpx"
picture 26 sunrast-rgb24 -pix_fmt bgr24 "$work/a.ras"
picture 27 exr-float -pix_fmt gbrpf32le "$work/a.exr"
picture 28 jpeg2000 -c:v jpeg2000 "$work/a.j2k"
picture 29 pfm-float -pix_fmt gbrpf32le "$work/a.pfm"
picture 30 xbm-mono -pix_fmt monow "$work/a.xbm"
picture 31 jpegxl -c:v libjxl "$work/a.jxl"

# Video codecs, in the containers that carry them.
video 8 mkv-ffv1 -c:v ffv1 "$work/a.mkv"
video 8 mkv-png -c:v png "$work/b.mkv"
video 8 mkv-vp8 -c:v libvpx "$work/c.mkv"
video 8 mkv-hevc -c:v libx265 -x265-params log-level=none "$work/d.mkv"
video 8 mkv-huffyuv -c:v huffyuv "$work/e.mkv"
video 8 mkv-utvideo -c:v utvideo "$work/f.mkv"
video 8 mkv-magicyuv -c:v magicyuv "$work/g.mkv"
video 8 mkv-prores -c:v prores_ks "$work/h.mkv"
video 8 mkv-mpeg2 -c:v mpeg2video "$work/i.mkv"
# Theora refuses frames as small as the others.
# Theora refuses frames as small as the others.
seed 8 mkv-theora -f lavfi -i testsrc2=size=32x32:rate=5 -frames:v 3 -c:v libtheora "$work/j.mkv"
video 8 mkv-snow -c:v snow "$work/k.mkv"
video 8 mkv-jpegls -c:v jpegls "$work/m.mkv"
video 8 mkv-av1 -c:v libaom-av1 -cpu-used 8 "$work/n.mkv"
video 14 mp4-h264 -c:v libx264 -preset ultrafast "$work/a.mp4"
video 14 mp4-mpeg4 -c:v mpeg4 "$work/b.mp4"
video 17 avi-mjpeg -c:v mjpeg -pix_fmt yuvj420p "$work/a.avi"
video 17 avi-zmbv -c:v zmbv "$work/b.avi"
video 17 avi-msvideo1 -c:v msvideo1 "$work/c.avi"
video 17 avi-cinepak -c:v cinepak "$work/d.avi"
video 18 mov-qtrle -c:v qtrle "$work/a.mov"
video 18 mov-smc -c:v smc "$work/c.mov"
video 18 mov-svq1 -c:v svq1 "$work/d.mov"
video 19 y4m-420 -pix_fmt yuv420p "$work/a.y4m"
video 20 ivf-vp9 -c:v libvpx-vp9 "$work/a.ivf"
