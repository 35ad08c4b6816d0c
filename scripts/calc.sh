#!/usr/bin/env bash
# Tells the simulated calculator of a running `korvex demo` (or
# scripts/run.sh) what to do:
#
#   scripts/calc.sh send     its user presses SEND with the whole memory
#                            (the variables in the demo's calc/); the send
#                            waits until korvex listens on its Receive screen
#                            (F9 on korvex's main menu does the same)
#
# The calculator's process id is in the demo directory's zq47sim.pid:
# KORVEX_DEMO_DIR when set, else demo/ (run.sh's), else the newest scratch
# directory of korvex demo in TMPDIR (or /tmp) whose calculator runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# calculator_of PIDFILE: the pid in the file when it is still the simulated
# calculator, not a process that took its number since.
calculator_of() {
  local pid
  pid=$(cat "$1" 2>/dev/null || true)
  [[ -n $pid && $(cat "/proc/$pid/comm" 2>/dev/null || true) == zq47sim ]] && echo "$pid"
  return 0
}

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

pid=
demo=
if [[ -n ${KORVEX_DEMO_DIR:-} ]]; then
  demo=$KORVEX_DEMO_DIR
  pid=$(calculator_of "$demo/zq47sim.pid")
else
  candidates=("$root/demo/zq47sim.pid")
  mapfile -t -O 1 candidates < <(ls -t "${TMPDIR:-/tmp}"/korvex-demo-*/zq47sim.pid 2>/dev/null || true)
  for pidfile in "${candidates[@]}"; do
    pid=$(calculator_of "$pidfile")
    if [[ -n $pid ]]; then
      demo=$(dirname "$pidfile")
      break
    fi
  done
fi
if [[ -z $pid ]]; then
  echo "$0: no demo calculator is running (start it with korvex demo or ./scripts/run.sh)" >&2
  exit 1
fi

case $1 in
  send)
    kill -USR1 "$pid"
    echo "The demo calculator sends its memory ($demo/calc) as soon as korvex receives."
    ;;
  *) usage ;;
esac
