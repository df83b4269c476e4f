#!/bin/sh
# The join, for slurm-film.sh, once every part has succeeded: the parts'
# video and the film's other streams into OUTPUT; then the parts go.
#SBATCH --job-name=vasquil-join
#SBATCH --cpus-per-task=1
set -eu

film=$1
output=$2
work=$3
parts=$4
set --
k=1
while [ "$k" -le "$parts" ]; do
  set -- "$@" "$(printf '%s/part-%04d-of-%04d.%s' "$work" "$k" "$parts" "${output##*.}")"
  k=$((k + 1))
done
"${VASQUIL:-vasquil}" --join "$@" --from "$film" -y "$output"
rm -f "$@"
