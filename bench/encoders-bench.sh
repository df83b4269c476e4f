#!/usr/bin/env bash
# Each encoder the tool writes with, beside ffmpeg with the same encoder
# settings: the tool with cleaning off (so that the encoder's share shows)
# and ffmpeg, on a 1280 x 720 clip in each encoder's own codec, with the
# bytes of both video streams; for VP9 also ffmpeg at the encoder's own
# threading, without the row threads the tool turns on. Writes its own
# section of docs/benchmarks.md.
#
# Needs build/native/vasquil, ffmpeg and GNU time (/usr/bin/time). REPEAT
# sets the rounds (3 by default; each run takes seconds, and each round
# runs a group's commands once in turn under the same load).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/build/native/vasquil
work=$root/build/bench
doc=${DOC:-$root/docs/benchmarks.md}
repeat=${REPEAT:-3}
ffmpeg=(ffmpeg -hide_banner -nostdin -v error -y)

[ -x "$tool" ] || { echo "encoders-bench: $tool is missing; build the native preset first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "encoders-bench: needs GNU time (/usr/bin/time)" >&2; exit 1; }
mkdir -p "$work"

# Four seconds of the benchmarks' panning clip at 1280 x 720, kept once
# without loss; each encoder's input is made from it at high quality.
clip_seconds=4
clip=$work/clip-1080p-10s.mp4
master=$work/clip-720p-${clip_seconds}s.mkv
bash "$root/bench/panning-clip.sh" 10 "$clip"
[ -s "$master" ] || "${ffmpeg[@]}" -i "$clip" -t "$clip_seconds" -vf scale=1280:720 -c:v ffv1 "$master"
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
  -of csv=p=0 "$master")

outdir=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && outdir=/dev/shm
out=$outdir/vasquil-encoders-$$
trap 'rm -f "$out".*' EXIT
skip=(env VASQUIL_BENCHMARK_SKIP_FILTER=1 "$tool" -y)

source "$root/bench/timed-rounds.sh"

# video_bytes FILE: the bytes of its video packets.
video_bytes() {
  ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
    awk '{ total += $1 } END { print total }'
}
# bytes_ratio A B: A's video bytes over B's, of the outputs of one more run
# of each (the rounds start every run with no output in place).
bytes_ratio() {
  local a=$1 b=$2
  eval "${command[$a]}" >/dev/null 2>&1
  eval "${command[$b]}" >/dev/null 2>&1
  awk -v a="$(video_bytes "$3")" -v b="$(video_bytes "$4")" 'BEGIN { printf "%.3f", a / b }'
}

# encoder NAME LABEL INPUT_EXT OUTPUT_EXT "MAKE OPTIONS" "TOOL OPTIONS" "FFMPEG OPTIONS":
# one group: the input made in the codec with MAKE OPTIONS, the tool with
# cleaning off and TOOL OPTIONS, ffmpeg with FFMPEG OPTIONS, which are the
# settings the tool gives the encoder.
encoder() {
  local name=$1 label=$2 in_ext=$3 out_ext=$4 make=$5 tool_options=$6 ffmpeg_options=$7
  local input=$work/encoders-${clip_seconds}s-$name.$in_ext
  # shellcheck disable=SC2086
  [ -s "$input" ] || "${ffmpeg[@]}" -i "$master" $make "$input"
  # shellcheck disable=SC2086
  define "ffmpeg_$name" "${ffmpeg[@]}" -i "$input" $ffmpeg_options "$out.a.$out_ext"
  # shellcheck disable=SC2086
  define "tool_$name" "${skip[@]}" "$input" "$out.b.$out_ext" $tool_options
  # shellcheck disable=SC2086
  rounds "ffmpeg_$name" "tool_$name" ${also:-}
  run_row "$label: \`ffmpeg -i IN $ffmpeg_options OUT.$out_ext\`" "ffmpeg_$name" frames
  run_row "$label: the tool, cleaning off${tool_options:+, \`$tool_options\`}" "tool_$name" frames
  target "$label: the tool with cleaning off against ffmpeg, wall time" \
    "$(ratio "tool_$name" "ffmpeg_$name")" 1.1 "at most"
  target "$label: the tool's video bytes against ffmpeg's" \
    "$(bytes_ratio "tool_$name" "ffmpeg_$name" "$out.b.$out_ext" "$out.a.$out_ext")" 1.02 "at most"
}

runs_table=() targets_table=()
# VP9 at the encoder's own threading too, as the tool wrote it before it
# turned the row threads on, in the same rounds.
define vp9_own "${ffmpeg[@]}" -i "$work/encoders-${clip_seconds}s-vp9.webm" -c:v libvpx-vp9 -crf 18 -b:v 0 "$out.a.webm"
also=vp9_own encoder vp9 "VP9 (libvpx-vp9)" webm webm "-c:v libvpx-vp9 -crf 8 -b:v 0 -row-mt 1" "" \
  "-c:v libvpx-vp9 -crf 18 -b:v 0 -row-mt 1 -tile-columns 2"
run_row "VP9 (libvpx-vp9): \`ffmpeg -i IN -c:v libvpx-vp9 -crf 18 -b:v 0 OUT.webm\`, the encoder's own threading" \
  vp9_own frames
target "VP9: ffmpeg at the encoder's own threading against the tool with cleaning off, wall time" \
  "$(ratio vp9_own tool_vp9)" 1.3 "at least"
encoder h264 "H.264 (libx264)" mp4 mp4 "-c:v libx264 -crf 8" "" "-c:v libx264 -crf 18"
encoder hevc "HEVC (libx265)" mkv mkv "-c:v libx265 -crf 8 -x265-params log-level=error" "" \
  "-c:v libx265 -crf 18 -x265-params log-level=error"
encoder av1 "AV1 (libaom-av1, named)" mkv mkv "-c:v libx264 -crf 8" \
  "--video-codec libaom-av1 --encoder-option cpu-used=6" "-c:v libaom-av1 -cpu-used 6"
encoder mpeg4 "MPEG-4 Part 2 (mpeg4)" avi avi "-c:v mpeg4 -q:v 1" "" "-c:v mpeg4 -q:v 2"
encoder prores "ProRes (prores_ks)" mov mov "-c:v prores_ks" "" "-c:v prores_ks"
encoder ffv1 "FFV1 (ffv1)" mkv mkv "-c:v ffv1" "" "-c:v ffv1"

{
  echo "## Each encoder beside ffmpeg"
  echo
  measured_on
  echo "Generated by \`bench/encoders-bench.sh\` (\`make bench\`): $repeat rounds, each running"
  echo "every command of a group once in turn; medians over the rounds, and a ratio is the"
  echo "median of the rounds' own ratios; whole runs timed by GNU time."
  echo "The clip: $clip_seconds seconds ($frames frames) of the panning clip at 1280 x 720, given to"
  echo "each encoder in its own codec at high quality (AV1 from H.264: the tool keeps no AV1"
  echo "and writes it only when named). The tool runs with cleaning off"
  echo "(\`VASQUIL_BENCHMARK_SKIP_FILTER=1\`), so the rows compare its reading, converting and"
  echo "encoding with ffmpeg's at the settings the tool gives each encoder (for AV1, named with"
  echo "\`cpu-used=6\` for both, the encoder's own settings otherwise). VP9 encodes the rows of"
  echo "each tile side by side in as many tile columns as the width allows (\`row-mt=1\`,"
  echo "\`tile-columns\`); the others run with the threads they choose themselves, as in ffmpeg."
  echo
  echo "| run | seconds | frames per second | peak MiB | page faults |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${runs_table[@]}"
  echo
  echo "| target | figure | bound | |"
  echo "|---|---|---|---|"
  printf '%s\n' "${targets_table[@]}"
} | bash "$root/bench/doc-section.sh" "$doc" encoders
echo "encoders-bench: wrote its section of $doc"
