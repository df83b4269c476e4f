#!/usr/bin/env bash
# What the tool's work on a frame costs beside ffmpeg's frei0r chain: a
# 1920 x 1080 H.264 clip decoded and written as raw frames of its own layout
# (4:2:0 at 8 and at 10 bits), at threshold 950. CPU seconds (user + sys) of
# whole runs, and what each adds over ffmpeg's plain decode of the same clip;
# with `--jobs 1` against the chain (whose frei0r filter runs on one thread
# too), and wall seconds at the tool's default jobs against the chain's.
# Writes its own section of docs/benchmarks.md.
#
# Needs build/native (vasquil, frei0r/vasquil.so), ffmpeg and GNU time.
# ROUNDS sets the rounds (5 by default): each round runs every command of a
# depth once, in turn, starting one further on; the medians count.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${TOOL:-$root/build/native/vasquil}
export FREI0R_PATH=$root/build/native/frei0r
work=$root/build/bench
doc=${DOC:-$root/docs/benchmarks.md}
rounds=${ROUNDS:-5}
ffmpeg=(ffmpeg -hide_banner -nostdin -v error -y)

[ -x "$tool" ] || { echo "conversion-cost-bench: $tool is missing; build the native preset first" >&2; exit 1; }
[ -e "$FREI0R_PATH/vasquil.so" ] || { echo "conversion-cost-bench: $FREI0R_PATH/vasquil.so is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "conversion-cost-bench: needs GNU time (/usr/bin/time)" >&2; exit 1; }
mkdir -p "$work"

# Four seconds (100 frames) panning across a photograph with fresh noise in
# every frame, at CRF 18, in 8-bit and in 10-bit 4:2:0.
source_clip=$work/clip-1080p.mp4
bash "$root/bench/panning-clip.sh" 4 "$source_clip"
declare -A clip=([8]=$work/conversion-1080p-8bit.mp4 [10]=$work/conversion-1080p-10bit.mp4)
declare -A layout=([8]=yuv420p [10]=yuv420p10le)
for depth in 8 10; do
  [ -s "${clip[$depth]}" ] || "${ffmpeg[@]}" -i "$source_clip" -pix_fmt "${layout[$depth]}" \
    -c:v libx264 -crf 18 "${clip[$depth]}"
done

outdir=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && outdir=/dev/shm
out=$outdir/vasquil-conversion-$$
trap 'rm -f "$out".*' EXIT

declare -A command cpu wall
loads=()  # the one-minute load average at the start of each round
define() {
  local name=$1
  shift
  command[$name]=$(printf '%q ' "$@")
}
run_rounds() {
  local round turn name names=("$@")
  for ((round = 0; round < rounds; ++round)); do
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    for ((turn = 0; turn < ${#names[@]}; ++turn)); do
      name=${names[(round + turn) % ${#names[@]}]}
      rm -f "$out".nut
      if ! eval "/usr/bin/time -f '%U %S %e' -o '$out.time' ${command[$name]}" >/dev/null 2>"$out.log"; then
        echo "conversion-cost-bench: failed: ${command[$name]}" >&2
        cat "$out.log" >&2
        exit 1
      fi
      read -r user sys elapsed <"$out.time"
      cpu[$name]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') "
      wall[$name]+="$elapsed "
    done
  done
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# added A BASE: the median over the rounds of A's CPU seconds less BASE's.
added() {
  paste -d' ' <(tr ' ' '\n' <<<"${cpu[$1]}" | sed '/^$/d') <(tr ' ' '\n' <<<"${cpu[$2]}" | sed '/^$/d') |
    awk '{ printf "%.2f ", $1 - $2 }' | median
}
verdict() { awk -v v="$1" -v b="$2" 'BEGIN { print v <= b ? "met" : "missed" }'; }

rows=() targets=()
for depth in 8 10; do
  in=${clip[$depth]}
  define "plain_$depth" "${ffmpeg[@]}" -i "$in" -c:v rawvideo "$out.nut"
  define "chain_$depth" "${ffmpeg[@]}" -i "$in" -vf "frei0r=vasquil:0.95|0.2,format=${layout[$depth]}" \
    -c:v rawvideo "$out.nut"
  define "tool1_$depth" "$tool" -y "$in" "$out.nut" --video-codec rawvideo --threshold 950 --jobs 1
  define "tool_$depth" "$tool" -y "$in" "$out.nut" --video-codec rawvideo --threshold 950
  run_rounds "plain_$depth" "chain_$depth" "tool1_$depth" "tool_$depth"
  for name in plain chain tool1 tool; do
    case $name in
      plain) label="ffmpeg, decode and write raw (\`-c:v rawvideo\`)" ;;
      chain) label="ffmpeg, \`-vf frei0r=vasquil:0.95|0.2,format=${layout[$depth]}\`" ;;
      tool1) label="the tool, \`--threshold 950 --jobs 1 --video-codec rawvideo\`" ;;
      tool) label="the tool, \`--threshold 950 --video-codec rawvideo\`, default jobs" ;;
    esac
    over=-
    [ $name != plain ] && over=$(added "${name}_$depth" "plain_$depth")
    rows+=("| $depth-bit 4:2:0 | $label | $(median <<<"${cpu[${name}_$depth]}") | $over | $(median <<<"${wall[${name}_$depth]}") |")
  done
  tool_added=$(added "tool1_$depth" "plain_$depth")
  chain_added=$(added "chain_$depth" "plain_$depth")
  targets+=("| $depth-bit: CPU seconds the tool (\`--jobs 1\`) adds over the plain decode, against the chain's | $tool_added | at most $chain_added | $(verdict "$tool_added" "$chain_added") |")
  tool_wall=$(median <<<"${wall[tool_$depth]}")
  chain_wall=$(median <<<"${wall[chain_$depth]}")
  targets+=("| $depth-bit: wall seconds of the tool at its default jobs, against the chain's | $tool_wall | at most $chain_wall | $(verdict "$tool_wall" "$chain_wall") |")
done

load_range=$(printf '%s\n' "${loads[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%s to %s, median %s", v[1], v[NR], v[int((NR + 1) / 2)] }')
cpu_name=$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
{
  echo "## The tool's work on a frame beside ffmpeg's frei0r chain"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) on $cpu_name, $(nproc) processors shared with other"
  echo "work (one-minute load average at the rounds' starts: $load_range),"
  echo "$(uname -sr), $(ffmpeg -version | head -1 | cut -d' ' -f1-3)."
  echo "Generated by \`bench/conversion-cost-bench.sh\` (\`make bench\`): $rounds rounds, each running"
  echo "every command of a depth once in turn; figures are medians over the rounds, and \"added\""
  echo "is the median of each round's CPU seconds less the plain decode's in that round."
  echo "The clip: four seconds (100 frames) of 1920 x 1080 panning across a photograph with"
  echo "fresh noise in every frame, H.264 at CRF 18, written as raw frames of its own layout to"
  echo "$([ "$outdir" = /dev/shm ] && echo "a tmpfs" || echo "the build folder"). The chain converts each frame to 32-bit RGBA and back with ffmpeg's"
  echo "default conversions; the tool converts into the module's rows and writes the kept"
  echo "pixels as the input's own samples."
  echo
  echo "| clip | run | CPU seconds | added over the plain decode | wall seconds |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "| target | figure | bound | |"
  echo "|---|---|---|---|"
  printf '%s\n' "${targets[@]}"
} | bash "$root/bench/doc-section.sh" "$doc" conversion-cost
echo "conversion-cost-bench: wrote the conversion-cost section of $doc" >&2
