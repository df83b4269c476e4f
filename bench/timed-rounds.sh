# Sourced by the benchmarks that time whole runs of commands: the rounds,
# their medians and the rows of the report's tables. The script sets
# `work` (its folder), `repeat` (the rounds), `out` (the stem of the
# outputs' and logs' names, as outputs_in_memory sets it) and, for frames
# per second, `frames`.
# outputs_in_memory NAME: `out`, the stem of the outputs' names, in memory
# where there is a tmpfs (`outdir`), so that the disk's write-back, which
# varies from run to run, does not decide the figures; the outputs go when
# the script ends.
outputs_in_memory() {
  outdir=$work
  [ -d /dev/shm ] && [ -w /dev/shm ] && outdir=/dev/shm
  out=$outdir/$1-$$
  trap 'rm -f "$out".*' EXIT
}

# --- measuring -------------------------------------------------------------
# define NAME COMMAND...: a command to time under NAME.
# rounds NAME...: REPEAT rounds of the named commands, each once a round,
# each round starting one command further on, so that no command always
# runs first or right after the same one. Each run's wall seconds, peak
# memory (MiB), minor page faults and the workers the tool used are kept.
declare -A command wall peak faults workers
loads=()  # the one-minute load average at the start of each round
define() {
  local name=$1
  shift
  command[$name]=$(printf '%q ' "$@")
}
rounds() {
  local round turn name log=$out.log timing=$out.time names=("$@")
  for ((round = 0; round < repeat; ++round)); do
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    for ((turn = 0; turn < ${#names[@]}; ++turn)); do
      name=${names[(round + turn) % ${#names[@]}]}
      # Every run starts with no output in place, as ffmpeg's own, which
      # truncates the file it writes, does: the tool writes beside the old
      # output and replaces it only once the new one is whole, so with the
      # last run's output still there it would need a second file's worth
      # of fresh memory on the tmpfs, which some virtual machines give far
      # more slowly than the memory just freed.
      rm -f -- "$out".a.* "$out".b.* "$out".k.*
      if ! eval "/usr/bin/time -f '%e %M %R' -o '$timing' ${command[$name]}" >/dev/null 2>"$log"; then
        echo "$(basename "$0" .sh): failed: ${command[$name]}" >&2
        cat "$log" >&2
        exit 1
      fi
      read -r seconds kib minor <"$timing"
      wall[$name]+="$seconds "
      peak[$name]+="$(awk -v k="$kib" 'BEGIN { printf "%.0f", k / 1024 }') "
      faults[$name]+="$minor "
      workers[$name]+="$(sed -n 's/^vasquil: \([0-9]*\) workers cleaned$/\1/p' "$log" | tail -1) "
    done
  done
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# median_of FIELD NAME: the median over the rounds.
median_of() { local -n field=$1; median <<<"${field[$2]}"; }
# ratio A B: the median of A's wall time over B's, round by round.
ratio() {
  paste -d' ' <(tr ' ' '\n' <<<"${wall[$1]}" | sed '/^$/d') <(tr ' ' '\n' <<<"${wall[$2]}" | sed '/^$/d') |
    awk '{ printf "%.4f ", $1 / $2 }' | median | awk '{ printf "%.2f", $1 }'
}
# fault_ratio A B: A's median page faults over B's.
fault_ratio() { awk -v a="$(median_of faults "$1")" -v b="$(median_of faults "$2")" 'BEGIN { printf "%.2f", a / b }'; }
fps() { awk -v f="$frames" -v s="$1" 'BEGIN { printf "%.1f", f / s }'; }

# --- the report's rows -----------------------------------------------------
# run_row LABEL NAME [frames]: one row of the runs' table ("frames" adds
# frames per second). target LABEL FIGURE BOUND "at most"|"at least".
runs_table=() targets_table=()
run_row() {
  local label=$1 name=$2 seconds
  seconds=$(median_of wall "$name")
  runs_table+=("| $label | $seconds | $([ "${3:-}" = frames ] && fps "$seconds") | $(median_of peak "$name") | $(median_of faults "$name") |")
}
verdict() {  # value, bound, "at most" or "at least"
  awk -v v="$1" -v b="$2" -v k="$3" 'BEGIN { ok = k == "at most" ? v <= b : v >= b; print ok ? "met" : "missed" }'
}
target() {
  targets_table+=("| $1 | $2 | $4 $3 | $(verdict "$2" "$3" "$4") |")
}


# measured_on: the lines that say when and on what the rounds ran: the
# date, the processor, the memory, the load the rounds met, the system and
# ffmpeg's version.
measured_on() {
  local load_range cpu memory
  load_range=$(printf '%s\n' "${loads[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%s to %s, median %s", v[1], v[NR], v[int((NR + 1) / 2)] }')
  cpu=$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
  memory=$(awk '/^MemTotal:/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)
  echo "Measured on $(date -u +%Y-%m-%d) on $cpu, $(nproc) processors and $memory GiB shared"
  echo "with other work (one-minute load average at the rounds' starts: $load_range),"
  echo "$(uname -sr), $(ffmpeg -version | head -1 | cut -d' ' -f1-3)."
}
