#!/usr/bin/env bash
# The benchmarks' clip: SECONDS of 1920x1080 panning across the demo
# photograph, with fresh noise in every frame, as H.264 (CRF 16). Made once;
# an existing clip is kept.
# usage: panning-clip.sh SECONDS OUTPUT.mp4
set -euo pipefail
seconds=$1
clip=$2
photo=/usr/share/backgrounds/mate/nature/LadyBird.jpg
[ -s "$clip" ] && exit 0
mkdir -p "$(dirname "$clip")"
ffmpeg -hide_banner -nostdin -v error -y -loop 1 -framerate 25 -i "$photo" -t "$seconds" \
  -vf "scale=2560:-2,crop=1920:1080:x='(iw-ow)*t/$seconds':y='(ih-oh)/2',noise=alls=24:allf=t+u,format=yuv420p" \
  -c:v libx264 -crf 16 "$clip"
