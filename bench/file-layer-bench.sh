#!/usr/bin/env bash
# The command-line tool beside ffmpeg itself on the same files: raw 1080p
# frames in and out with and without cleaning, the tool's job counts on all
# processors and on two, H.264 in and out, and a 6000 x 4000 PNG. Wall time,
# peak memory and page faults of whole runs. Writes its own section of
# docs/benchmarks.md.
#
# Needs build/native/vasquil, ffmpeg and GNU time (/usr/bin/time). REPEAT
# sets the rounds (7 by default: the machine is shared, and single runs of
# a few seconds vary by a fifth under its load): each round runs every
# command of a group once, in turn, so that the ratios of one round compare
# runs made under the same load; the medians of the rounds count. The load
# average is read at the start of every round and reported.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/build/native/vasquil
work=$root/build/bench
doc=${DOC:-$root/docs/benchmarks.md}
repeat=${REPEAT:-7}
photo=/usr/share/backgrounds/mate/nature/LadyBird.jpg
ffmpeg=(ffmpeg -hide_banner -nostdin -v error -y)

[ -x "$tool" ] || { echo "file-layer-bench: $tool is missing; build the native preset first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "file-layer-bench: needs GNU time (/usr/bin/time)" >&2; exit 1; }
mkdir -p "$work"

# Ten seconds panning across a photograph at 1920x1080 with fresh noise in
# every frame, as H.264, and decoded once into raw 32-bit frames in NUT.
clip=$work/clip-1080p-10s.mp4
raw=$work/clip-1080p-10s-raw.nut
bash "$root/bench/panning-clip.sh" 10 "$clip"
[ -s "$raw" ] || "${ffmpeg[@]}" -i "$clip" -c:v rawvideo -pix_fmt bgra "$raw"
# A 6000 x 4000 photograph with noise.
big=$work/photo-6000x4000.png
[ -s "$big" ] || "${ffmpeg[@]}" -i "$photo" -vf "scale=6000:4000,noise=alls=24:allf=u" \
  -frames:v 1 -pix_fmt rgb24 "$big"
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
  -of csv=p=0 "$raw")

# The timed rounds, their medians and the report's rows.
source "$root/bench/timed-rounds.sh"
outputs_in_memory vasquil-bench
# The tool says how many workers cleaned, for the memory its frames in
# flight may take; with VASQUIL_BENCHMARK_SKIP_FILTER it cleans nothing,
# for measuring the file layer alone (both switches are kept for this
# benchmark).
vasquil=(env VASQUIL_BENCHMARK_SHOW_WORKERS=1 "$tool" -y)
skip=(env VASQUIL_BENCHMARK_SKIP_FILTER=1 VASQUIL_BENCHMARK_SHOW_WORKERS=1 "$tool" -y)
two_cores=(taskset -c 0,1)

# in_flight_mib W SLOT_BYTES: the memory a video run keeps for its frames in
# flight with W workers: each slot (two a worker and two more) a decoded and
# an encoder's frame of SLOT_BYTES, and each worker its source, its cleaned
# frame and the module's working frame of 32-bit pixels.
frame_bytes=$((1920 * 1080 * 4))
in_flight_mib() {
  awk -v w="$1" -v s="$2" -v b="$frame_bytes" 'BEGIN { printf "%.0f", (2 * (2 * w + 2) * s + 3 * w * b) / 1048576 }'
}
yuv420_bytes=$((1920 * 1080 * 3 / 2))

# --- raw frames in and out, beside ffmpeg ----------------------------------
define ffmpeg_raw "${ffmpeg[@]}" -i "$raw" -c:v rawvideo "$out.a.nut"
define raw_off "${skip[@]}" "$raw" "$out.b.nut" --video-codec rawvideo
define raw_950 "${vasquil[@]}" "$raw" "$out.b.nut" --video-codec rawvideo --threshold 950
define raw_500 "${vasquil[@]}" "$raw" "$out.b.nut" --video-codec rawvideo
rounds ffmpeg_raw raw_off raw_950 raw_500
run_row "raw in and out: \`ffmpeg -i IN -c:v rawvideo OUT.nut\`" ffmpeg_raw frames
run_row "raw in and out: the tool, cleaning off, default \`--jobs\` ($(median_of workers raw_off) used)" raw_off frames
run_row "raw in and out: the tool, threshold 950, default \`--jobs\` ($(median_of workers raw_950) used)" raw_950 frames
run_row "raw in and out: the tool, threshold 500, default \`--jobs\` ($(median_of workers raw_500) used)" raw_500 frames
ffmpeg_peak=$(median_of peak ffmpeg_raw)
target "raw: the tool with cleaning off against ffmpeg, wall time" "$(ratio raw_off ffmpeg_raw)" 1.05 "at most"
target "raw: throughput at threshold 950 against the tool's own with cleaning off" \
  "$(ratio raw_off raw_950)" 0.9 "at least"
target "raw: the same at threshold 500" "$(ratio raw_off raw_500)" 0.9 "at least"
target "raw: page faults, the tool with cleaning off against ffmpeg" "$(fault_ratio raw_off ffmpeg_raw)" 2 "at most"
target "raw: page faults, the tool at threshold 950 against ffmpeg" "$(fault_ratio raw_950 ffmpeg_raw)" 2 "at most"
for name in raw_off raw_950; do
  bound=$((ffmpeg_peak + $(in_flight_mib "$(median_of workers "$name")" "$frame_bytes")))
  target "raw: peak MiB of the tool ($([ $name = raw_off ] && echo "cleaning off" || echo "threshold 950")) against ffmpeg's $ffmpeg_peak plus the frames in flight" \
    "$(median_of peak "$name")" "$bound" "at most"
done

# --- the job count, on every processor and on two --------------------------
# "default" beside the best of 1, 2, 4 and 8 workers, threshold 950.
for cores in all two; do
  prefix=()
  [ $cores = two ] && prefix=("${two_cores[@]}")
  names=()
  for jobs in default 1 2 4 8; do
    option=()
    [ $jobs != default ] && option=(--jobs "$jobs")
    define "jobs_${cores}_$jobs" "${prefix[@]}" "${vasquil[@]}" "$raw" "$out.b.nut" \
      --video-codec rawvideo --threshold 950 "${option[@]}"
    names+=("jobs_${cores}_$jobs")
  done
  rounds "${names[@]}"
  where=$([ $cores = all ] && echo "all $(nproc) processors" || echo "two processors (\`taskset -c 0,1\`)")
  best=
  for jobs in 1 2 4 8; do
    run_row "raw, threshold 950, $where: \`--jobs $jobs\`" "jobs_${cores}_$jobs" frames
    seconds=$(median_of wall "jobs_${cores}_$jobs")
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$(median_of wall "$best")" 'BEGIN { exit !(a < b) }'; then
      best=jobs_${cores}_$jobs
    fi
  done
  run_row "raw, threshold 950, $where: default \`--jobs\` ($(median_of workers "jobs_${cores}_default") used)" \
    "jobs_${cores}_default" frames
  target "default \`--jobs\` on $where against the best of 1, 2, 4 and 8 (\`--jobs ${best##*_}\`), wall time" \
    "$(ratio "jobs_${cores}_default" "$best")" 1.1 "at most"
done

# --- H.264 in and out, beside ffmpeg's own transcode -----------------------
# Both at the quality the tool gives libx264 by default (CRF 18).
define ffmpeg_h264 "${ffmpeg[@]}" -i "$clip" -c:v libx264 -crf 18 "$out.a.mkv"
define h264_950 "${vasquil[@]}" "$clip" "$out.b.mkv" --video-codec libx264 --threshold 950
rounds ffmpeg_h264 h264_950
run_row "H.264 in and out: \`ffmpeg -i IN -c:v libx264 -crf 18 OUT.mkv\`" ffmpeg_h264 frames
run_row "H.264 in and out: the tool, threshold 950, default \`--jobs\` ($(median_of workers h264_950) used)" h264_950 frames
target "H.264: the tool at threshold 950 against ffmpeg, wall time" "$(ratio h264_950 ffmpeg_h264)" 1.05 "at most"
target "H.264: page faults, the tool at threshold 950 against ffmpeg" "$(fault_ratio h264_950 ffmpeg_h264)" 2 "at most"
target "H.264: peak MiB of the tool against ffmpeg's $(median_of peak ffmpeg_h264) plus the frames in flight" \
  "$(median_of peak h264_950)" \
  "$(($(median_of peak ffmpeg_h264) + $(in_flight_mib "$(median_of workers h264_950)" "$yuv420_bytes")))" "at most"

# --- a 6000 x 4000 PNG, beside ffmpeg's round trip through 32-bit pixels ---
# ffmpeg turns the picture into blue, green, red, alpha and back, as the
# tool does around the filter.
define ffmpeg_png "${ffmpeg[@]}" -i "$big" -vf format=bgra,format=rgb24 "$out.a.png"
define png_950 "${vasquil[@]}" "$big" "$out.b.png" --threshold 950
define png_off "${skip[@]}" "$big" "$out.b.png"
rounds ffmpeg_png png_950 png_off
run_row "PNG 6000 x 4000: \`ffmpeg -i IN.png -vf format=bgra,format=rgb24 OUT.png\`" ffmpeg_png
run_row "PNG 6000 x 4000: the tool, threshold 950" png_950
run_row "PNG 6000 x 4000: the tool, cleaning off" png_off
target "PNG 6000 x 4000: the tool at threshold 950 against ffmpeg's round trip, wall time" \
  "$(ratio png_950 ffmpeg_png)" 1.1 "at most"

# --- the section -------------------------------------------------------------
{
  echo "## The command-line tool beside ffmpeg"
  echo
  measured_on
  echo "Generated by \`bench/file-layer-bench.sh\` (\`make bench\`): $repeat rounds, each running"
  echo "every command of a group once in turn; the figures are medians over the rounds, and"
  echo "a ratio is the median of the rounds' own ratios. Whole runs, timed by GNU time: wall"
  echo "seconds, peak resident memory and minor page faults. Outputs go to"
  echo "$([ "$outdir" = /dev/shm ] && echo "a tmpfs" || echo "the build folder"), and every run starts with no output in place (the tool writes beside"
  echo "an old output and replaces it once the new one is whole). The tool reads and writes with ffmpeg's libraries in its own process."
  echo "\"Cleaning off\" is the tool with \`VASQUIL_BENCHMARK_SKIP_FILTER=1\`, a switch kept for"
  echo "this benchmark: every frame is read, converted into the host's frame, converted back"
  echo "and encoded, but not cleaned. \"Used\" is how many workers the tool let clean: without"
  echo "\`--jobs\` it runs as many as keep up with reading and writing, up to one a processor."
  echo
  echo "The clip: ten seconds ($frames frames) of 1920 x 1080 panning across a photograph with"
  echo "fresh noise in every frame, as H.264 (CRF 16) and as raw 32-bit frames in NUT. The"
  echo "picture: the same photograph at 6000 x 4000 with noise, as a PNG."
  echo
  echo "| run | seconds | frames per second | peak MiB | page faults |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${runs_table[@]}"
  echo
  echo "\"The frames in flight\" of a video run with W workers: 2 W + 2 slots, each with a"
  echo "decoded frame and one for the encoder (32-bit pixels for raw frames, 4:2:0 for H.264),"
  echo "and each worker's source, cleaned and working frame of 32-bit pixels; at 1080p a frame"
  echo "of 32-bit pixels is $((frame_bytes / 1024)) KiB."
  echo
  echo "| target | figure | bound | |"
  echo "|---|---|---|---|"
  printf '%s\n' "${targets_table[@]}"
} | bash "$root/bench/doc-section.sh" "$doc" file-layer
echo "file-layer-bench: wrote the file-layer section of $doc" >&2

# --- only the blended pixels change ----------------------------------------
# What writing the kept pixels as the input's own samples costs, and the
# quality of a video the module keeps almost whole, beside ffmpeg's own
# encoding of the input at the same settings. A section of its own.
kept_pixel_rows() {
  local convert_all=(env VASQUIL_BENCHMARK_CONVERT_ALL=1 "$tool" -y)
  # H.264's 4:2:0 frames out as raw 4:2:0, so no encoder hides the cost.
  define kept_h264 "$tool" -y "$clip" "$out.k.nut" --video-codec rawvideo --threshold 950
  define all_h264 "${convert_all[@]}" "$clip" "$out.k.nut" --video-codec rawvideo --threshold 950
  define kept_raw "$tool" -y "$raw" "$out.k.nut" --video-codec rawvideo --threshold 950
  define all_raw "${convert_all[@]}" "$raw" "$out.k.nut" --video-codec rawvideo --threshold 950
  rounds kept_h264 all_h264 kept_raw all_raw
  local kept_950 all_950 kept_raw_950 all_raw_950 share share_raw
  kept_950=$(median_of wall kept_h264)
  all_950=$(median_of wall all_h264)
  kept_raw_950=$(median_of wall kept_raw)
  all_raw_950=$(median_of wall all_raw)
  share=$(ratio all_h264 kept_h264)
  share_raw=$(ratio all_raw kept_raw)

  # PSNR of the whole clip against the input, as ffmpeg's psnr filter gives it.
  psnr_of() {
    ffmpeg -hide_banner -nostdin -i "$1" -i "$clip" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
      sed -n 's/.*PSNR .*average:\([0-9.]*\).*/\1/p' | tail -1
  }
  "${ffmpeg[@]}" -i "$clip" -vf null -c:v libx264 -crf 18 "$out.ffmpeg.mp4"
  "$tool" -y "$clip" "$out.t1.mp4" --threshold 1 >/dev/null 2>&1
  "$tool" -y "$clip" "$out.t500.mp4" >/dev/null 2>&1
  local psnr_ffmpeg psnr_1 psnr_500 gap_1 gap_500
  psnr_ffmpeg=$(psnr_of "$out.ffmpeg.mp4")
  psnr_1=$(psnr_of "$out.t1.mp4")
  psnr_500=$(psnr_of "$out.t500.mp4")
  gap_1=$(awk -v a="$psnr_1" -v b="$psnr_ffmpeg" 'BEGIN { d = a - b; printf "%.2f", d < 0 ? -d : d }')
  gap_500=$(awk -v a="$psnr_500" -v b="$psnr_ffmpeg" 'BEGIN { d = a - b; printf "%.2f", d < 0 ? -d : d }')
  {
    echo "## Only the blended pixels change"
    echo
    echo "The same clip and machine. Every pixel the module keeps is written as the input's own"
    echo "sample; \`VASQUIL_BENCHMARK_CONVERT_ALL=1\`, a switch kept for this benchmark alone,"
    echo "converts every pixel from the module's frame instead, as the tool did before."
    echo "PSNR is ffmpeg's \`psnr\` filter over all frames against the H.264 input; the tool's"
    echo "default for it is H.264 at CRF 18, and ffmpeg's row is \`ffmpeg -i IN -vf null -c:v"
    echo "libx264 -crf 18 OUT.mp4\`."
    echo
    echo "| run | seconds or dB |"
    echo "|---|---|"
    echo "| H.264 in, raw 4:2:0 out, threshold 950: kept pixels written from the input | $kept_950 s |"
    echo "| the same, every pixel converted from the module's frame | $all_950 s |"
    echo "| raw 32-bit in and out, threshold 950: kept pixels written from the input | $kept_raw_950 s |"
    echo "| the same, every pixel converted from the module's frame | $all_raw_950 s |"
    echo "| PSNR: ffmpeg, \`-vf null\`, CRF 18 | $psnr_ffmpeg dB |"
    echo "| PSNR: the tool, \`--threshold 1\`, its defaults otherwise | $psnr_1 dB |"
    echo "| PSNR: the tool at its defaults (threshold 500) | $psnr_500 dB |"
    echo
    echo "| target | figure | bound | |"
    echo "|---|---|---|---|"
    echo "| throughput at threshold 950 with the kept pixels written, against every pixel converted (4:2:0) | $share | at least 0.9 | $(verdict "$share" 0.9 "at least") |"
    echo "| the same for 32-bit frames | $share_raw | at least 0.9 | $(verdict "$share_raw" 0.9 "at least") |"
    echo "| PSNR at threshold 1 against ffmpeg's \`-vf null\` at the same settings | $gap_1 dB apart | at most 0.05 | $(verdict "$gap_1" 0.05 "at most") |"
    echo "| PSNR at the defaults against the same | $gap_500 dB apart | at most 0.3 | $(verdict "$gap_500" 0.3 "at most") |"
  } | bash "$root/bench/doc-section.sh" "$doc" file-layer-kept
  echo "wrote the file-layer-kept section of $doc" >&2
}
kept_pixel_rows
