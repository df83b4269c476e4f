#!/usr/bin/env bash
# Runs the GNU parallel recipe as a user would, over an ssh server of its
# own on 127.0.0.1: a folder of clips, one of them damaged, cleaned on the
# "remote" machine and brought back. Each good clip must come back as a run
# of the tool here gives it, the damaged one fail alone and leave nothing.
# usage: check-parallel-recipe.sh TOOL EXAMPLES_FOLDER WORK_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "$1")
examples=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
trap 'bash "$here/ssh-node.sh" stop "$work/ssh"' EXIT
bash "$here/ssh-node.sh" start "$work/ssh"

ffmpeg="ffmpeg -hide_banner -nostdin -v error -y"
mkdir -p "$work/clips" "$work/expected"
for i in 1 2 3 4; do
  $ffmpeg -f lavfi -i "testsrc2=size=96x64:rate=25,noise=alls=30:allf=t" -f lavfi \
    -i "sine=frequency=$((200 * i)):duration=1" -t 0.6 -c:v libx264 -c:a flac \
    "$work/clips/clip $i.mkv"
  "$tool" "$work/clips/clip $i.mkv" "$work/expected/clip $i.mkv" --threshold 950
done
head -c 4000 "$work/clips/clip 1.mkv" >"$work/clips/damaged.mkv"

echo "2/vasquil-test" >"$work/machines"
status=0
(cd "$work" && MACHINES=machines VASQUIL="$tool" REMOTE_DIR="$work/remote" \
  PARALLEL_HOME="$work/parallel-home" PARALLEL_SSH="ssh -F $work/ssh/ssh_config" \
  sh "$examples/parallel-clips.sh" clips cleaned --threshold 950 >"$work/parallel.log" 2>&1) ||
  status=$?

fail() {
  echo "parallel recipe: $*" >&2
  cat "$work/parallel.log" >&2
  exit 1
}
[ "$status" -eq 1 ] || fail "exit status $status, not 1 for the one damaged clip"
for i in 1 2 3 4; do
  [ -f "$work/cleaned/clip $i.mkv" ] || fail "clip $i.mkv did not come back"
  for stream in v a; do
    [ "$($ffmpeg -i "$work/cleaned/clip $i.mkv" -map 0:$stream -f framemd5 - | grep -v '^#')" = \
      "$($ffmpeg -i "$work/expected/clip $i.mkv" -map 0:$stream -f framemd5 - | grep -v '^#')" ] ||
      fail "clip $i.mkv: stream $stream differs from a run here"
  done
done
[ ! -e "$work/cleaned/damaged.mkv" ] || fail "the damaged clip left an output"
grep -q "damaged.mkv: damaged or cut short" "$work/parallel.log" ||
  fail "the damaged clip's line is missing"
[ "$(awk -F'\t' 'NR > 1 && $7 != 0' "$work/cleaned/joblog" | wc -l)" -eq 1 ] ||
  fail "the job log does not show one failed clip"
[ ! -e "$work/remote" ] || [ -z "$(ls -A "$work/remote")" ] ||
  fail "files were left on the machine: $(ls -A "$work/remote")"
echo "parallel recipe: 4 clips cleaned over ssh, the damaged one failed alone"
