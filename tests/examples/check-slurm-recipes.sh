#!/usr/bin/env bash
# Runs the Slurm recipes as a user would, on a one-node Slurm of its own on
# 127.0.0.1: a job array over a folder of clips, one of them damaged, and a
# film cleaned in three parts by an array with a join job after it. The
# clips must come out as runs of the tool here give them, the damaged one
# fail its task alone; the joined film must be the whole run's, with the
# film's sound; a film whose parts cannot all be cleaned gets no join.
# usage: check-slurm-recipes.sh TOOL EXAMPLES_FOLDER WORK_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "$1")
examples=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
trap 'bash "$here/slurm-node.sh" stop "$work/slurm"' EXIT
bash "$here/slurm-node.sh" start "$work/slurm"
export SLURM_CONF=$work/slurm/slurm.conf
# The jobs take the submitting shell's environment: the tool of this build.
export PATH=$(dirname "$tool"):$PATH

ffmpeg="ffmpeg -hide_banner -nostdin -v error -y"
fail() {
  echo "slurm recipes: $*" >&2
  for log in "$work"/logs/* "$work"/*.parts/*.log; do
    [ -f "$log" ] && { echo "== $log" >&2; cat "$log" >&2; }
  done
  exit 1
}
frames() { $ffmpeg -i "$1" -map "0:$2" -f framemd5 - | grep -v '^#'; }
# Waits up to 60 s for the queue to empty.
wait_for_jobs() {
  local until=$((SECONDS + 60))
  while [ -n "$(squeue -h -o %i)" ]; do
    [ $SECONDS -lt $until ] || fail "jobs still queued after 60 s: $(squeue)"
    sleep 0.2
  done
}
job_state() { scontrol show job "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | head -1; }

cd "$work"
mkdir -p clips expected cleaned logs
for i in 1 2 3; do
  $ffmpeg -f lavfi -i "testsrc2=size=96x64:rate=25,noise=alls=30:allf=t" -f lavfi \
    -i "sine=frequency=$((200 * i)):duration=1" -t 0.6 -c:v libx264 -c:a flac "clips/clip $i.mkv"
  "$tool" "clips/clip $i.mkv" "expected/clip $i.mkv" --threshold 950
done
head -c 4000 "clips/clip 1.mkv" >clips/damaged.mkv
ls -d "$work"/clips/* >clips.txt

# One task a clip; sbatch --wait gives the highest status of the tasks.
status=0
sbatch --wait --array=1-4 "$examples/slurm-clips.sbatch" clips.txt cleaned --threshold 950 \
  >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "the clips' array ended with status $status, not 1"
for i in 1 2 3; do
  [ -f "cleaned/clip $i.mkv" ] || fail "clip $i.mkv was not cleaned"
  for stream in v a; do
    [ "$(frames "cleaned/clip $i.mkv" $stream)" = "$(frames "expected/clip $i.mkv" $stream)" ] ||
      fail "clip $i.mkv: stream $stream differs from a run here"
  done
done
[ ! -e cleaned/damaged.mkv ] || fail "the damaged clip left an output"
grep -l "damaged.mkv: damaged or cut short" logs/* >/dev/null || fail "no line for the damaged clip"

# A film in three parts, then the join once all three are done.
$ffmpeg -f lavfi -i "testsrc2=size=96x64:rate=25,noise=alls=30:allf=t" -f lavfi \
  -i "sine=frequency=300:duration=3" -t 2 -c:v libx264 -bf 2 -c:a flac film.mkv
"$tool" film.mkv whole.mkv --threshold 950 --lossless --video-codec ffv1
bash "$examples/slurm-film.sh" film.mkv joined.mkv 3 --threshold 950 --lossless \
  --video-codec ffv1 >film-jobs.txt
wait_for_jobs
[ -f joined.mkv ] || fail "the film was not joined: $(cat film-jobs.txt)"
[ "$(frames joined.mkv v)" = "$(frames whole.mkv v)" ] || fail "the joined film is not the whole run"
[ "$($ffmpeg -i joined.mkv -map 0:a -c copy -f md5 -)" = \
  "$($ffmpeg -i film.mkv -map 0:a -c copy -f md5 -)" ] || fail "the joined film's sound is not the film's"
[ -z "$(ls joined.mkv.parts | grep -v '\.log$')" ] || fail "parts left: $(ls joined.mkv.parts)"

# A film cut short: its parts fail, and the join is cancelled.
head -c "$(($(stat -c %s film.mkv) * 3 / 4))" film.mkv >cut.mkv
bash "$examples/slurm-film.sh" cut.mkv cut-joined.mkv 3 --threshold 950 >cut-jobs.txt
wait_for_jobs
[ ! -e cut-joined.mkv ] || fail "a film with a failed part was joined"
join_job=$(sed -n 's/.*join: job \([0-9]*\).*/\1/p' cut-jobs.txt)
[ "$(job_state "$join_job")" = CANCELLED ] || fail "the join job is $(job_state "$join_job")"
echo "slurm recipes: 3 clips cleaned and the damaged one failed alone; a film joined from 3 parts"
