#!/bin/sh
# A long film cleaned on a Slurm cluster: a job array cleans its PARTS parts
# at once (vasquil --part K/PARTS, one task each), and a join job that runs
# only when every part has succeeded puts them together into OUTPUT with
# vasquil --join: the parts' video copied as it is, the film's sound,
# subtitles and chapters from the film itself. If a part fails, the join is
# cancelled, and submitting again redoes only the parts that are missing.
#
# usage: slurm-film.sh FILM OUTPUT PARTS [vasquil options...]
#   e.g. slurm-film.sh film.mkv cleaned.mkv 8 --threshold 950
#
# The parts and the logs go to OUTPUT.parts/ (WORK_DIR names another
# folder), in OUTPUT's container. Every node needs vasquil (the vasquil
# .deb) and the film's and OUTPUT's file system at the same path; VASQUIL
# names the tool where it is not on the PATH. The job ids are printed.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: slurm-film.sh FILM OUTPUT PARTS [vasquil options...]" >&2
  exit 2
fi
film=$(realpath "$1")
output=$(realpath "$2")
parts=$3
shift 3
here=$(dirname "$(realpath "$0")")
work=${WORK_DIR:-$output.parts}
mkdir -p "$work"
work=$(realpath "$work")

array=$(sbatch --parsable --array=1-"$parts" --output="$work/part-%a.log" \
  "$here/slurm-film-part.sbatch" "$film" "$output" "$work" "$parts" "$@")
array=${array%%;*}
join=$(sbatch --parsable --dependency=afterok:"$array" --kill-on-invalid-dep=yes \
  --output="$work/join.log" "$here/slurm-film-join.sbatch" "$film" "$output" "$work" "$parts")
echo "parts: job $array; join: job ${join%%;*}"
