#!/bin/sh
# A Slurm job array, one task per clip: task N cleans the clip on line N of
# CLIP_LIST into OUTPUT_FOLDER under its own name. A clip that fails (a
# damaged file, say) fails its own task alone, with vasquil's one line in
# its log; submitted again, the array cleans only the clips that have no
# output yet.
#
#   ls -d "$PWD"/clips/* > clips.txt
#   mkdir -p cleaned logs
#   sbatch --array=1-$(wc -l < clips.txt) slurm-clips.sbatch clips.txt cleaned --threshold 950
#
# Every node needs vasquil (the vasquil .deb) and the clips' and the output
# folder's file system at the same path; VASQUIL names the tool where it is
# not on the PATH.
#SBATCH --job-name=vasquil-clips
#SBATCH --cpus-per-task=4
#SBATCH --output=logs/vasquil-clips-%A_%a.log
set -eu

if [ $# -lt 2 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N slurm-clips.sbatch CLIP_LIST OUTPUT_FOLDER [vasquil options...]" >&2
  exit 2
fi
list=$1
output=$2
shift 2
clip=$(sed -n "${SLURM_ARRAY_TASK_ID}p" "$list")
if [ -z "$clip" ]; then
  echo "$list has no line $SLURM_ARRAY_TASK_ID" >&2
  exit 2
fi
cleaned=$output/$(basename "$clip")
if [ -e "$cleaned" ]; then
  echo "$cleaned: cleaned already"
  exit 0
fi
exec "${VASQUIL:-vasquil}" "$clip" "$cleaned" --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@"
