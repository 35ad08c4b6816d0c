#!/usr/bin/env bash
# Tells the demo calculator that scripts/run.sh started what to do while it
# runs:
#
#   scripts/calc.sh send     its user presses SEND with the whole memory
#                            (the variables in demo/calc); the send waits
#                            until korvex listens on its Receive screen
#
# The calculator's process id is in demo/zq47sim.pid (KORVEX_DEMO_DIR changes
# the demo directory, as for run.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo=${KORVEX_DEMO_DIR:-$root/demo}
pidfile="$demo/zq47sim.pid"

usage() {
  echo "usage: $0 send" >&2
  exit 2
}

help() {
  cat <<EOF
usage: $0 send

Tells the demo calculator that scripts/run.sh started what to do:
  send    its user presses SEND with the whole memory (the variables in
          calc/ of the demo directory); the send waits until korvex listens
          on its Receive screen
  --help  this text

KORVEX_DEMO_DIR names the demo directory (default: demo/ of the source tree).
EOF
}
[[ $# -eq 1 ]] || usage
if [[ $1 == --help || $1 == -h ]]; then
  help
  exit 0
fi

pid=$(cat "$pidfile" 2>/dev/null || true)
# The pid must still be the simulated calculator, not a process that took its
# number since.
if [[ -z $pid || $(cat "/proc/$pid/comm" 2>/dev/null || true) != zq47sim ]]; then
  echo "$0: no demo calculator is running (start it with ./scripts/run.sh)" >&2
  exit 1
fi

case $1 in
  send)
    kill -USR1 "$pid"
    echo "The demo calculator sends its memory ($demo/calc) as soon as korvex receives."
    ;;
  *) usage ;;
esac
