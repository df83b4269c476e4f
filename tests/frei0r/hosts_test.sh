#!/usr/bin/env bash
# Runs the plugin inside a real frei0r host from Debian (ffmpeg, melt or
# gst-launch-1.0) on a picture and on a short video, and compares every
# frame, as raw BGRA, with what the command-line tool gives for the same
# settings: 950 thousandths and an initial spacing of 4, that is the frei0r
# parameters 0.95 and 0.2.
#
#   hosts_test.sh HOST PLUGIN_FOLDER TOOL WORK_FOLDER
set -euo pipefail

host=$1
plugin_folder=$2
tool=$3
work=$4/$host

rm -rf "$work"
mkdir -p "$work"
cd "$work"
export FREI0R_PATH=$plugin_folder
ffmpeg_quiet=(ffmpeg -hide_banner -nostdin -v error -y)

fail() {
  echo "$host: $*" >&2
  exit 1
}

# A noisy picture with alpha varying across it, and eight frames of noisy
# video in a lossless codec that all three hosts read (PNG in QuickTime).
make_inputs() {
  local size=$1
  local alpha="geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='90+mod(X+N,160)'"
  "${ffmpeg_quiet[@]}" -f lavfi -i "testsrc2=s=$size,noise=alls=40:allf=u,format=rgba,$alpha" \
    -frames:v 1 "picture-$size.png"
  "${ffmpeg_quiet[@]}" -f lavfi -i "testsrc2=s=$size:r=25,noise=alls=40:allf=t+u,format=rgba,$alpha" \
    -frames:v 8 -c:v png "video-$size.mov"
}

as_bgra() {
  "${ffmpeg_quiet[@]}" -i "$1" -f rawvideo -pix_fmt bgra "$2"
}

# The tool's frames for an input: a PNG for a picture, PNG frames in a
# QuickTime file for a video, so nothing is lost on the way.
reference() {
  local input=$1 output
  case $input in
    *.png) output=reference-${input%.png}.png ;;
    *) output=reference-${input%.mov}.mov ;;
  esac
  "$tool" "$input" "$output" --threshold 950 --spacing 4 --video-codec png >/dev/null
  as_bgra "$output" "reference-$input.bgra"
  as_bgra "$input" "input-$input.bgra"
  cmp -s "reference-$input.bgra" "input-$input.bgra" && fail "the tool left $input unchanged"
  return 0
}

run_host() {
  local input=$1 output=$host-$1.bgra
  case $host in
    ffmpeg)
      "${ffmpeg_quiet[@]}" -i "$input" -vf "frei0r=vasquil:0.95|0.2" -f rawvideo -pix_fmt bgra \
        "$output"
      ;;
    melt)
      # No frame may be dropped or repeated (real_time=0); one frame for a
      # picture. melt writes PNG frames, then read back like the others.
      local length=()
      [[ $input == *.png ]] && length=(out=0)
      melt -quiet "avformat:$input" "${length[@]}" -filter frei0r.vasquil threshold=0.95 1=0.2 \
        -consumer "avformat:melt-$input.mov" vcodec=png pix_fmt=rgba an=1 real_time=0 \
        >melt.log 2>&1 || { cat melt.log >&2; fail "melt failed on $input"; }
      as_bgra "melt-$input.mov" "$output"
      ;;
    gstreamer)
      local source=(filesrc "location=$input" '!' pngdec)
      [[ $input == *.mov ]] && source=(filesrc "location=$input" '!' qtdemux '!' pngdec)
      gst-launch-1.0 -q "${source[@]}" '!' videoconvert '!' \
        frei0r-filter-vasquil threshold=0.95 initial-spacing=0.2 '!' videoconvert '!' \
        video/x-raw,format=BGRA '!' filesink "location=$output"
      ;;
    *) fail "no such host" ;;
  esac
  [ -s "$output" ] || fail "no frames from $input"
  cmp "reference-$input.bgra" "$output" ||
    fail "frames of $input differ from the tool's ($(stat -c %s "$output") bytes," \
      "expected $(stat -c %s "reference-$input.bgra"))"
  echo "$host: $input equal to the tool's output, $(($(stat -c %s "$output") / 4)) pixels"
}

# Frame pairs of two raw BGRA files of frames WIDTH wide that differ, by
# column: "columns C1 C2 ..." of the pixels that differ, or "equal".
differing_columns() {
  /usr/bin/python3 - "$@" <<'PYTHON'
import sys
first, second, width = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3])
if len(first) != len(second):
    sys.exit(f"{len(first)} bytes against {len(second)}")
row = width * 4
columns = set()
for start in range(0, len(first), row):
    a, b = first[start:start + row], second[start:start + row]
    if a != b:
        columns.update(k for k in range(width) if a[4 * k:4 * k + 4] != b[4 * k:4 * k + 4])
print("columns " + " ".join(map(str, sorted(columns))) if columns else "equal")
PYTHON
}

# ffmpeg 5.1 pads the rows of frames whose width is not a multiple of 16
# before a frei0r filter, which no frei0r plugin can see: a phone's portrait
# clip, 1080 wide, comes out garbled. Padded to 1088 and cropped back, as the
# README shows, it is the tool's picture but for the last two columns, whose
# right neighbours are the padding rather than the next row's first pixels.
if [ "$host" = ffmpeg ]; then
  "${ffmpeg_quiet[@]}" -f lavfi -i "testsrc2=s=1080x96:r=25,noise=alls=40:allf=t+u,format=rgba" \
    -frames:v 4 -c:v png portrait.mov
  reference portrait.mov
  "${ffmpeg_quiet[@]}" -i portrait.mov -vf "frei0r=vasquil:0.95|0.2" -f rawvideo -pix_fmt bgra \
    unpadded.bgra
  "${ffmpeg_quiet[@]}" -i portrait.mov \
    -vf "pad=ceil(iw/16)*16:ih,frei0r=vasquil:0.95|0.2,crop=1080:ih:0:0" \
    -f rawvideo -pix_fmt bgra padded.bgra
  unpadded=$(differing_columns reference-portrait.mov.bgra unpadded.bgra 1080)
  [ "$unpadded" != equal ] || fail "1080 wide unpadded came out right: the padding is not needed"
  padded=$(differing_columns reference-portrait.mov.bgra padded.bgra 1080)
  case $padded in
    equal | "columns 1078 1079" | "columns 1079") ;;
    *) fail "1080 wide, padded to 1088 and cropped back: $padded differ from the tool's" ;;
  esac
  echo "ffmpeg: 1080 wide padded and cropped back is the tool's picture but for: $padded"
fi

# A keyframed threshold, as Kdenlive and Shotcut write it: MLT hands the
# plugin each frame's value between the keyframes, 0.5 at frame 0 to 0.95 at
# frame 7, so frame 4 gets 0.757; each of those frames is the tool's at that
# threshold.
if [ "$host" = melt ]; then
  "${ffmpeg_quiet[@]}" -f lavfi -i "testsrc2=s=320x240:r=25,noise=alls=40:allf=t+u,format=rgba" \
    -frames:v 8 -c:v png keyframed.mov
  melt -quiet avformat:keyframed.mov -filter frei0r.vasquil "threshold=0=0.5;7=0.95" 1=0.2 \
    -consumer avformat:melt-keyframed.mov vcodec=png pix_fmt=rgba an=1 real_time=0 \
    >melt.log 2>&1 || { cat melt.log >&2; fail "melt failed on keyframed.mov"; }
  as_bgra melt-keyframed.mov melt-keyframed.bgra
  frame_bytes=$((320 * 240 * 4))
  for entry in 0:500 4:757 7:950; do
    IFS=: read -r frame thousandths <<<"$entry"
    "$tool" keyframed.mov "keyframed-$thousandths.mov" --threshold "$thousandths" --spacing 4 \
      --video-codec png >/dev/null
    as_bgra "keyframed-$thousandths.mov" "keyframed-$thousandths.bgra"
    cmp -s <(tail -c +$((frame * frame_bytes + 1)) melt-keyframed.bgra | head -c "$frame_bytes") \
      <(tail -c +$((frame * frame_bytes + 1)) "keyframed-$thousandths.bgra" | head -c "$frame_bytes") ||
      fail "keyframed threshold: frame $frame is not the tool's at $thousandths"
  done
  echo "melt: a keyframed threshold gives the tool's frames at 500, 757 and 950"
fi

# The other hosts take any size.
sizes=(320x240 333x217)
[ "$host" = ffmpeg ] && sizes=(320x240 1280x48)
for size in "${sizes[@]}"; do
  make_inputs "$size"
  for input in "picture-$size.png" "video-$size.mov"; do
    reference "$input"
    run_host "$input"
  done
done
