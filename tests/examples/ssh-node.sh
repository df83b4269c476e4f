#!/usr/bin/env bash
# An ssh server of its own for the tests: sshd on 127.0.0.1 on a free port,
# with private host keys, a private key for the client and an
# authorized_keys file in one folder; it lets in only the user who started
# it, with that key. DIR/ssh_config names the server "vasquil-test" for
# `ssh -F DIR/ssh_config`. Only the sshd started here is ever stopped, by
# the process id this script kept.
#   ssh-node.sh start DIR
#   ssh-node.sh stop DIR
set -euo pipefail

dir=$2

running() { [ -d /proc/"$1" ] && ! grep -q '^State:[[:space:]]*Z' /proc/"$1"/status 2>/dev/null; }

stop() {
  local pidfile=$dir/sshd.started
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  rm -f "$pidfile"
  [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = sshd ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  local until=$((SECONDS + 5))
  while running "$pid" && [ $SECONDS -lt $until ]; do sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}

start() {
  rm -rf "$dir"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 700 "$dir"
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  ssh-keygen -q -t ed25519 -N '' -C vasquil-test-host -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -C vasquil-test-client -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  cat >"$dir/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
AllowUsers $(id -un)
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 100
MaxSessions 100
Subsystem sftp internal-sftp
CONF
  {
    echo "Host vasquil-test"
    echo "  HostName 127.0.0.1"
    echo "  Port $port"
    echo "  User $(id -un)"
    echo "  IdentityFile $dir/client_key"
    echo "  IdentitiesOnly yes"
    echo "  UserKnownHostsFile $dir/known_hosts"
    echo "  StrictHostKeyChecking yes"
    echo "  BatchMode yes"
  } >"$dir/ssh_config"
  echo "[127.0.0.1]:$port $(cat "$dir/host_key.pub")" >"$dir/known_hosts"
  # sshd run by root takes its unprivileged children into this empty folder,
  # which the system's ssh service would make at boot.
  if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then mkdir -m 755 /run/sshd; fi
  # In the foreground (-D), so that the id kept is its own; -e logs to stderr.
  "$(command -v sshd)" -D -e -f "$dir/sshd_config" >>"$dir/sshd.log" 2>&1 &
  echo $! >"$dir/sshd.started"
  local until=$((SECONDS + 20))
  until timeout 5 ssh -F "$dir/ssh_config" vasquil-test true 2>>"$dir/ssh.log"; do
    if [ $SECONDS -ge $until ] || ! running "$(cat "$dir/sshd.started")"; then
      echo "ssh-node: sshd did not come up; see $dir/sshd.log" >&2
      return 1
    fi
    sleep 0.1
  done
}

case $1 in
  start) start || { stop; exit 1; } ;;
  stop) stop ;;
  *) echo "usage: ssh-node.sh start|stop DIR" >&2; exit 2 ;;
esac
