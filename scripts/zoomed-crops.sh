#!/usr/bin/env bash
# Puts the same rectangle of several pictures side by side, each zoomed with
# square pixels (so noise and blends stay visible) under a label of its own.
# usage: zoomed-crops.sh OUTPUT WIDTHxHEIGHT+X+Y ZOOM PICTURE LABEL [PICTURE LABEL...]
set -euo pipefail
[ $# -ge 5 ] && [ $(($# % 2)) -eq 1 ] || {
  echo "usage: zoomed-crops.sh OUTPUT WIDTHxHEIGHT+X+Y ZOOM PICTURE LABEL [PICTURE LABEL...]" >&2
  exit 2
}
output=$1 rectangle=$2 zoom=$3
shift 3
if ! [[ $rectangle =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
  echo "zoomed-crops: rectangle '$rectangle' is not WIDTHxHEIGHT+X+Y" >&2
  exit 2
fi
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf  # Debian's fonts-dejavu-core
[ -f "$font" ] || { echo "zoomed-crops: $font is missing (fonts-dejavu-core)" >&2; exit 1; }

labels=$(mktemp -d)
trap 'rm -rf "$labels"' EXIT
gap=8 band=34
tile_width=$((width * zoom)) tile_height=$((height * zoom))
inputs=() graph="" stack="" count=0
while [ $# -gt 0 ]; do
  # Labels go through files, so no text needs escaping for the filter graph.
  printf '%s' "$2" >"$labels/$count.txt"
  inputs+=(-i "$1")
  graph+="[$count]crop=$width:$height:$x:$y,scale=$tile_width:$tile_height:flags=neighbor,"
  graph+="pad=$((tile_width + gap)):$((tile_height + band)):0:$band:white,"
  graph+="drawtext=fontfile=$font:textfile=$labels/$count.txt:fontsize=18:x=($tile_width-tw)/2:y=9"
  graph+="[tile$count];"
  stack+="[tile$count]"
  count=$((count + 1))
  shift 2
done
if [ $count -eq 1 ]; then
  graph+="${stack}copy,"
else
  graph+="${stack}hstack=inputs=$count,"
fi
graph+="crop=iw-$gap:ih:0:0"  # no gap after the last tile
ffmpeg -hide_banner -nostdin -v error -y "${inputs[@]}" -filter_complex "$graph" -frames:v 1 "$output"
