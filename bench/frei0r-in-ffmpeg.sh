#!/usr/bin/env bash
# Speed of the frei0r plugin inside Debian's ffmpeg at 1080p, the plugin alone
# timed between bench=start and bench=stop, beside FilterRun through our host
# from the engine benchmark. Rewrites the section "frei0r-in-ffmpeg" of
# docs/benchmarks.md.
#
# Needs build/native (frei0r/vasquil.so, vasquil_bench), ffmpeg and jq.
# FRAMES sets the number of frames per run (default 100).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
plugin_folder=$root/build/native/frei0r
bench=$root/build/native/vasquil_bench
work=$root/build/bench
doc=${DOC:-$root/docs/benchmarks.md}
frames=${FRAMES:-100}
ffmpeg=(ffmpeg -hide_banner -nostdin -y)

for needed in "$plugin_folder/vasquil.so" "$bench"; do
  [ -e "$needed" ] || { echo "frei0r-in-ffmpeg: $needed is missing; build the native preset first" >&2; exit 1; }
done
mkdir -p "$work"

# The clip of the denoiser comparison: four seconds panning across a
# photograph at 1920x1080, with fresh noise in every frame.
clip=$work/clip-1080p.mp4
bash "$root/bench/panning-clip.sh" 4 "$clip"

# Milliseconds per frame of the plugin alone, one thread, the median of
# five runs: the conversion to 32-bit pixels in front of it is not timed.
plugin_ms() {
  local parameters=$1 run
  for run in 1 2 3 4 5; do
    FREI0R_PATH=$plugin_folder "${ffmpeg[@]}" -v info -threads 1 -filter_threads 1 \
      -stream_loop -1 -i "$clip" -frames:v "$frames" \
      -vf "format=rgba,bench=start,frei0r=vasquil:$parameters,bench=stop" -f null - 2>&1 |
      awk '/\[bench @/ { for (i = 1; i <= NF; ++i) if ($i ~ /^avg:/) avg = substr($i, 5) }
           END { printf "%.2f\n", avg * 1000 }'
  done | sort -n | sed -n 3p
}

# FilterRun at 1920x1080, default settings, median of seven repetitions.
filter_run_ms=$("$bench" --benchmark_filter='^FilterRun/size:1/spacing:4$' \
  --benchmark_repetitions=7 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_format=json 2>/dev/null |
  jq -r '.benchmarks[] | select(.aggregate_name == "median") | .real_time' |
  awk '{ printf "%.2f", $1 }')

cpu=$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
rows=()
for setting in "500:0.5|0.2" "950:0.95|0.2" "999:0.999|0.2" "950:0.95|1.0"; do
  IFS=: read -r thousandths parameters <<<"$setting"
  ms=$(plugin_ms "$parameters")
  spacing=$((2 ** $(awk -v v="${parameters#*|}" 'BEGIN { printf "%d", v * 10 + 0.5 }')))
  rows+=("| frei0r plugin in ffmpeg, threshold $thousandths, spacing $spacing | $ms |")
done

{
  echo "## The frei0r plugin inside ffmpeg"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) on $cpu, $(nproc) cores, by \`bench/frei0r-in-ffmpeg.sh\`."
  echo "$frames frames of the 1920 x 1080 clip above, one thread. The plugin is timed alone"
  echo "between \`bench=start\` and \`bench=stop\` (ffmpeg converts the frames to 32-bit pixels"
  echo "in front of it); the median of five runs. Its time includes turning the rows over and"
  echo "exchanging red and blue on the way in and out, and ffmpeg's own output frame."
  echo "\`FilterRun\` is the engine benchmark's run through our host (default settings,"
  echo "median of seven repetitions)."
  echo
  echo "| run | ms per frame |"
  echo "|---|---|"
  echo "| FilterRun through our host, threshold 500, spacing 4 | $filter_run_ms |"
  printf '%s\n' "${rows[@]}"
} | bash "$root/bench/doc-section.sh" "$doc" frei0r-in-ffmpeg
echo "wrote the frei0r-in-ffmpeg section of $doc" >&2
