#!/usr/bin/env bash
# A one-node Slurm cluster of its own for the tests: munged, slurmctld and
# slurmd on 127.0.0.1, with a private key, configuration, spool, state and
# ports in one folder. Only the processes started here are ever stopped, by
# the process ids this script kept.
#   slurm-node.sh start DIR   starts it; then SLURM_CONF=DIR/slurm.conf
#   slurm-node.sh stop DIR    stops what start started
set -euo pipefail

dir=$2
# A free TCP port on 127.0.0.1, as the kernel gives one out.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Whether the process is still there (a zombie has ended).
running() { [ -d /proc/"$1" ] && ! grep -q '^State:[[:space:]]*Z' /proc/"$1"/status 2>/dev/null; }

# Stops each process started here, by its kept id: all asked at once, then
# any still there after 5 s ended. An id that no longer names that program
# is left alone.
stop() {
  local pids=()
  for name in slurmd slurmctld munged; do
    local pidfile=$dir/$name.started
    [ -f "$pidfile" ] || continue
    local pid
    pid=$(cat "$pidfile")
    rm -f "$pidfile"
    [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = "$name" ] || continue
    kill -TERM "$pid" 2>/dev/null && pids+=("$pid")
  done
  local until=$((SECONDS + 5))
  for pid in "${pids[@]}"; do
    while running "$pid" && [ $SECONDS -lt $until ]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
}

# Waits up to 20 s for a condition, each try cut off after 2 s.
wait_for() {
  local what=$1
  shift
  local until=$((SECONDS + 20))
  while [ $SECONDS -lt $until ]; do
    if timeout 2 "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "slurm-node: $what did not come up; see the logs in $dir" >&2
  return 1
}

start() {
  rm -rf "$dir"
  mkdir -p "$dir"/state "$dir"/spool
  dir=$(cd "$dir" && pwd)
  local user ctld_port node_port
  user=$(id -un)
  ctld_port=$(free_port)
  node_port=$(free_port)
  while [ "$node_port" = "$ctld_port" ]; do node_port=$(free_port); done

  (umask 077 && head -c 1024 /dev/urandom >"$dir/munge.key")
  # munged: in the foreground, so that the id kept is its own.
  munged --foreground --force --socket="$dir/munge.socket" --key-file="$dir/munge.key" \
    --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" \
    >>"$dir/munged.log" 2>&1 &
  echo $! >"$dir/munged.started"
  wait_for munged test -S "$dir/munge.socket"

  : >"$dir/plugstack.conf"
  cat >"$dir/slurm.conf" <<CONF
ClusterName=vasquil-test
SlurmctldHost=$(hostname -s)(127.0.0.1)
MailProg=/bin/true
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0,bf_interval=1
SlurmdParameters=config_overrides
ReturnToService=2
KillWait=2
InactiveLimit=0
MinJobAge=600
NodeName=vasquil-test NodeAddr=127.0.0.1 NodeHostname=$(hostname -s) CPUs=8 State=UNKNOWN
PartitionName=test Nodes=vasquil-test Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$dir/slurm.conf
  slurmctld -D -i -f "$SLURM_CONF" >>"$dir/slurmctld.out" 2>&1 &
  echo $! >"$dir/slurmctld.started"
  slurmd -D -N vasquil-test -f "$SLURM_CONF" >>"$dir/slurmd.out" 2>&1 &
  echo $! >"$dir/slurmd.started"
  wait_for "the node" bash -c '[ "$(sinfo -h -N -o %t)" = idle ]'
}

case $1 in
  start) start || { stop; exit 1; } ;;
  stop) stop ;;
  *) echo "usage: slurm-node.sh start|stop DIR" >&2; exit 2 ;;
esac
