#!/usr/bin/env bash
# Speed of the frei0r plugin at 1920 x 1080, one thread: inside Debian's
# ffmpeg timed alone between bench=start and bench=stop, beside ffmpeg's
# removegrain=4 timed the same way; and in each of its three hosts (ffmpeg,
# melt, GStreamer) as the time it adds to the host's run over raw frames,
# beside what a frei0r filter that only copies adds there.
# Rewrites the section "frei0r-in-ffmpeg" of docs/benchmarks.md.
#
# Needs build/native (frei0r/vasquil.so, bench-frei0r/passthrough.so), ffmpeg,
# melt and gst-launch-1.0.
# FRAMES sets the frames of the ffmpeg runs (default 100), RAW_FRAMES
# those of the hosts' runs (default 100), ROUNDS the rounds (default 9: the
# hosts' rows take the least of them, which five leave to chance on a
# shared machine).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
plugin_folder=$root/build/native/frei0r
pass_through_folder=$root/build/native/bench-frei0r
work=$root/build/bench
doc=${DOC:-$root/docs/benchmarks.md}
frames=${FRAMES:-100}
raw_frames=${RAW_FRAMES:-100}
rounds=${ROUNDS:-9}
ffmpeg=(ffmpeg -hide_banner -nostdin -y)
# Both folders in every run: GStreamer looks through its plugins again
# whenever the path changes, which would count in the runs' time.
export FREI0R_PATH=$plugin_folder:$pass_through_folder

for plugin in "$plugin_folder/vasquil.so" "$pass_through_folder/passthrough.so"; do
  [ -e "$plugin" ] ||
    { echo "frei0r-in-ffmpeg: $plugin is missing; build the native preset first" >&2; exit 1; }
done
mkdir -p "$work"

# The clip of the denoiser comparison: four seconds panning across a
# photograph at 1920x1080, with fresh noise in every frame; and its first
# frames as raw 32-bit pixels, which every host reads without decoding.
clip=$work/clip-1080p.mp4
bash "$root/bench/panning-clip.sh" 4 "$clip"
raw=$work/clip-1080p-$raw_frames.rgba
nut=$work/clip-1080p-$raw_frames-rgba.nut
if [ ! -s "$nut" ]; then
  "${ffmpeg[@]}" -v error -i "$clip" -frames:v "$raw_frames" -pix_fmt rgba -f rawvideo "$raw"
  "${ffmpeg[@]}" -v error -f rawvideo -pix_fmt rgba -s 1920x1080 -r 25 -i "$raw" -c:v rawvideo "$nut"
fi

thresholds=(0.5 0.95 0.99)

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }

# Milliseconds per frame of one filter alone inside ffmpeg, one thread: the
# median of the frames' times that ffmpeg's bench filter prints, so that a
# frame the shared machine held up does not count.
alone_ms() {
  local filter=$1 format=$2
  "${ffmpeg[@]}" -v info -threads 1 -filter_threads 1 -stream_loop -1 -i "$clip" \
    -frames:v "$frames" -vf "format=$format,bench=start,$filter,bench=stop" -f null - 2>&1 |
    tr '\r' '\n' | awk '/\[bench @/ { for (i = 1; i <= NF; ++i) if ($i ~ /^t:/) print substr($i, 3) * 1000 }' |
    median
  echo
}

# Seconds of processor time (user and system, all threads) of one host's run
# over the raw frames, with the plugin at a threshold, for "copy" with a
# frei0r filter that only copies the frame (bench/pass_through_frei0r.cpp),
# or, for "off", with neither; the frames are in 32-bit pixels before the
# filter either way. Processor time, not wall time: the machine is shared.
host_seconds() {
  local TIMEFORMAT='%U %S' times
  times=$({ time host_run "$1" "$2" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.4f\n", $1 + $2 }' <<<"$times"
}

host_run() {
  local host=$1 threshold=$2
  case $host in
    ffmpeg)
      local filter=null
      [ "$threshold" = off ] || filter="frei0r=vasquil:$threshold|0.2"
      [ "$threshold" = copy ] && filter="frei0r=passthrough"
      "${ffmpeg[@]}" -v error -threads 1 -filter_threads 1 -f rawvideo -pix_fmt rgba \
        -s 1920x1080 -r 25 -i "$raw" -vf "$filter" -f null -
      ;;
    melt)
      local filter=()
      [ "$threshold" = off ] || filter=(-filter frei0r.vasquil "threshold=$threshold" 1=0.2)
      [ "$threshold" = copy ] && filter=(-filter frei0r.passthrough)
      melt -quiet "$nut" "${filter[@]}" -consumer null mlt_image_format=rgba real_time=-1 \
        terminate_on_pause=1 >/dev/null 2>&1
      ;;
    gstreamer)
      local filter=identity
      [ "$threshold" = off ] || filter="frei0r-filter-vasquil threshold=$threshold initial-spacing=0.2"
      [ "$threshold" = copy ] && filter=frei0r-filter-passthrough
      # shellcheck disable=SC2086
      gst-launch-1.0 -q filesrc "location=$raw" ! rawvideoparse width=1920 height=1080 \
        format=rgba framerate=25/1 ! $filter ! fakesink sync=false
      ;;
  esac
}

declare -A samples
for _ in $(seq "$rounds"); do
  # Every row once per round, in turn, so the machine's load falls on all.
  for threshold in "${thresholds[@]}"; do
    samples[alone,$threshold]+="$(alone_ms "frei0r=vasquil:$threshold|0.2" rgba) "
  done
  samples[alone,spacing]+="$(alone_ms "frei0r=vasquil:0.95|1.0" rgba) "
  samples[removegrain]+="$(alone_ms removegrain=4 yuv420p) "
  for host in ffmpeg melt gstreamer; do
    for threshold in off copy "${thresholds[@]}"; do
      samples[$host,$threshold]+="$(host_seconds "$host" "$threshold") "
    done
  done
done

of() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | median; }
least() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | sort -n | head -1; }
# The plugin's milliseconds per frame in a host: the least processor time of
# a run with it less the least of a run without, over the frames. The least,
# not the median: other work on the machine only ever adds to a run's time,
# and does so unevenly between the runs a difference is taken of.
added_ms() {
  awk -v with="$(least "$1,$2")" -v without="$(least "$1,off")" -v n="$raw_frames" \
    'BEGIN { printf "%.2f", (with - without) * 1000 / n }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v bound="$2" -v kind="$3" \
  'BEGIN { ok = kind == "below" ? v < bound : v <= bound; print ok ? "met" : "missed" }'; }

removegrain=$(of removegrain)
cpu=$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
{
  echo "## The frei0r plugin inside ffmpeg, melt and GStreamer"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) on $cpu, $(nproc) cores shared with other work, by"
  echo "\`bench/frei0r-in-ffmpeg.sh\`; medians of $rounds rounds in which every row runs in turn."
  echo
  echo "Alone inside ffmpeg, one thread: $frames frames of the 1920 x 1080 clip above, each"
  echo "filter timed between \`bench=start\` and \`bench=stop\` (the median frame) in the pixel format it works in"
  echo "(the plugin on 32-bit pixels, removegrain on the clip's own yuv420p). The plugin's"
  echo "time includes putting the frame's alpha back after the engine and ffmpeg's own output frame."
  echo
  echo "| run | ms per frame |"
  echo "|---|---|"
  for threshold in "${thresholds[@]}"; do
    echo "| frei0r plugin in ffmpeg, threshold $(awk -v t="$threshold" 'BEGIN { print t * 1000 }'), spacing 4 | $(of "alone,$threshold") |"
  done
  echo "| frei0r plugin in ffmpeg, threshold 950, spacing 1024 | $(of alone,spacing) |"
  echo "| ffmpeg \`removegrain=4\` (luma and chroma) | $removegrain |"
  echo
  echo "In each host, one thread: the time the plugin adds to the host's run over"
  echo "$raw_frames raw frames of 32-bit pixels, the least run with it less the least run without"
  echo "(ffmpeg \`-threads 1 -filter_threads 1\` with \`null\` in its place; melt to its null"
  echo "consumer in 32-bit pixels, \`real_time=-1\`; GStreamer \`rawvideoparse\` to \`fakesink\`"
  echo "with \`identity\` in its place). The row \"copy\" is a frei0r filter that only copies"
  echo "its frame (\`bench/pass_through_frei0r.cpp\`) in the plugin's place: what the host"
  echo "itself spends on a frei0r filter in its chain, whatever the filter does."
  echo
  echo "| threshold | ffmpeg | melt | GStreamer | melt / ffmpeg | GStreamer / ffmpeg |"
  echo "|---|---|---|---|---|---|"
  targets=()
  # The copy filter's row first; only the plugin's rows have targets.
  for threshold in copy "${thresholds[@]}"; do
    in_ffmpeg=$(added_ms ffmpeg "$threshold")
    in_melt=$(added_ms melt "$threshold")
    in_gst=$(added_ms gstreamer "$threshold")
    melt_ratio=$(ratio "$in_melt" "$in_ffmpeg")
    gst_ratio=$(ratio "$in_gst" "$in_ffmpeg")
    thousandths=$threshold
    [ "$threshold" = copy ] || thousandths=$(awk -v t="$threshold" 'BEGIN { print t * 1000 }')
    echo "| $thousandths | $in_ffmpeg ms | $in_melt ms | $in_gst ms | $melt_ratio | $gst_ratio |"
    [ "$threshold" = copy ] && continue
    alone=$(ratio "$(of "alone,$threshold")" "$removegrain")
    if [ "$threshold" = 0.5 ]; then
      targets+=("| the plugin alone in ffmpeg at $thousandths against removegrain=4 | $alone times | below 1 | $(verdict "$alone" 1 below) |")
    else
      targets+=("| the plugin alone in ffmpeg at $thousandths against removegrain=4 | $alone times | at most 2 | $(verdict "$alone" 2 atmost) |")
    fi
    targets+=("| melt against ffmpeg at $thousandths | $melt_ratio times | at most 1.2 | $(verdict "$melt_ratio" 1.2 atmost) |")
    targets+=("| GStreamer against ffmpeg at $thousandths | $gst_ratio times | at most 1.2 | $(verdict "$gst_ratio" 1.2 atmost) |")
  done
  echo
  echo "| target | figure | bound | |"
  echo "|---|---|---|---|"
  printf '%s\n' "${targets[@]}"
} | bash "$root/bench/doc-section.sh" "$doc" frei0r-in-ffmpeg
echo "wrote the frei0r-in-ffmpeg section of $doc" >&2
