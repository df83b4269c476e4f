# Sourced by the editors' tests: a virtual X display of the test's own
# (Xvfb, 1600 x 1000, no network), the wait for a step to show on it, and
# the processes the test started, stopped by their PIDs when it ends.
#
#   start_display WORK_FOLDER    starts the display and exports DISPLAY
#   started PID                  a process to stop at the end (with the
#                                processes it started itself)
#   settle                       waits until the screen stops changing
#   stop_started                 stops them, the last started first

started_pids=()
started() {
  started_pids+=("$1")
  disown "$1" 2>/dev/null || true
}

stop_started() {
  local index pid children
  for ((index = ${#started_pids[@]} - 1; index >= 0; --index)); do
    pid=${started_pids[index]}
    children=$(pgrep -P "$pid" || true)
    # shellcheck disable=SC2086
    kill $children "$pid" 2>/dev/null || true
    sleep 0.5
    # shellcheck disable=SC2086
    kill -KILL $children "$pid" 2>/dev/null || true
  done
}

start_display() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  started $!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    return 1
  fi
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

# Half a second for a step to start, then two pictures of the screen 0.3 s
# apart alike, or 20 s: a step that takes longer on a loaded machine has
# shown by then.
settle() {
  local before="" now
  sleep 0.5
  for _ in $(seq 66); do
    now=$(xwd -root -silent | md5sum)
    [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.3
  done
}
