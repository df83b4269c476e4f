#!/bin/sh
# One part of a film, for slurm-film.sh: task K of the array cleans part K
# of PARTS into WORK_DIR/part-K-of-PARTS in OUTPUT's container.
#SBATCH --job-name=vasquil-part
#SBATCH --cpus-per-task=4
set -eu

film=$1
output=$2
work=$3
parts=$4
shift 4
part=$(printf '%s/part-%04d-of-%04d.%s' "$work" "$SLURM_ARRAY_TASK_ID" "$parts" "${output##*.}")
if [ -e "$part" ]; then
  echo "$part: cleaned already"
  exit 0
fi
exec "${VASQUIL:-vasquil}" "$film" "$part" --part "$SLURM_ARRAY_TASK_ID/$parts" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@"
