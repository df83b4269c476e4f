#!/bin/sh
# Cleans every clip of a folder on several machines with GNU parallel: each
# clip is copied to a machine, cleaned there with vasquil, and the cleaned
# clip copied back into the output folder under its own name. A clip that
# fails (a damaged file, say) fails alone: the others go on, no output is
# left for it, and the exit status is the number of clips that failed.
#
# usage: parallel-clips.sh CLIPS_FOLDER OUTPUT_FOLDER [vasquil options...]
#   e.g. parallel-clips.sh clips cleaned --threshold 950 --spacing 4
#
# MACHINES (default ./machines): GNU parallel's --sshloginfile, one machine
#   a line, e.g. "8/alice@node1" for 8 clips at a time on node1, ":" for
#   this machine. Each clip runs vasquil with its default --jobs there, so
#   one or two clips at a time per machine are enough.
# VASQUIL (default vasquil): the tool on the machines.
# REMOTE_DIR (default: a fresh folder under ~/.parallel/tmp): where the clips
#   are put on the machines while they are cleaned, each clip in a folder of
#   its own numbered as in the list; removed afterwards.
# JOBLOG (default OUTPUT_FOLDER/joblog): what each clip did; run again with
#   RESUME=1 to clean only the clips that failed or did not run.
#
# This machine needs GNU parallel, rsync and an ssh client, with a key that
# logs in to every machine without a password (ssh-copy-id); the others
# need an ssh server, rsync and vasquil (the vasquil .deb).
set -eu

if [ $# -lt 2 ]; then
  echo "usage: parallel-clips.sh CLIPS_FOLDER OUTPUT_FOLDER [vasquil options...]" >&2
  exit 2
fi
clips=$1
output=$2
shift 2
machines=$(realpath "${MACHINES:-machines}")
mkdir -p "$output"
output=$(realpath "$output")
joblog=${JOBLOG:-$output/joblog}
resume=
[ -n "${RESUME:-}" ] && resume=--resume-failed

# The options, quoted for the machines' shell.
options=
for option in "$@"; do
  options="$options '$(printf %s "$option" | sed "s/'/'\\\\''/g")'"
done

# The clips by name, in a list kept beside the outputs so that a run again
# numbers them the same. Each clip is copied from CLIPS/./NAME into the
# machine's work folder, cleaned there into .vasquil-parallel/NUMBER.EXT
# (a name that rsync takes whatever the clip's), brought back into the same
# place under OUTPUT and, once all are done, renamed after its clip.
clips=$(realpath "$clips")
staging=.vasquil-parallel
cd "$output"
mkdir -p "$staging"
if [ -z "$resume" ] || [ ! -f "$staging/clips" ]; then
  find "$clips" -maxdepth 1 -type f ! -name '.*' -printf '%P\n' | sort >"$staging/clips"
fi
status=0
# Each clip in a work folder of its own: clips that share one on a machine
# race to make and remove it as they start and end.
workdir=...
[ -z "${REMOTE_DIR:-}" ] || workdir=$REMOTE_DIR/{#}
parallel --will-cite --sshloginfile "$machines" --workdir "$workdir" \
  --joblog "$joblog" $resume --tag -a "$staging/clips" \
  --transferfile "$clips/./{}" \
  --return "$staging/{#}.{= s:.*\.:: =}" --cleanup \
  "mkdir -p $staging && ${VASQUIL:-vasquil} -n {} $staging/{#}.{= s:.*\.:: =} $options" ||
  status=$?
number=0
while IFS= read -r clip; do
  number=$((number + 1))
  cleaned=$staging/$number.${clip##*.}
  if [ -f "$cleaned" ]; then mv -f "$cleaned" "$clip"; fi
done <"$staging/clips"
[ "$status" -ne 0 ] || rm -f "$staging/clips"
rmdir "$staging" 2>/dev/null || true
exit $status
