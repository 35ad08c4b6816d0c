#!/usr/bin/env bash
# korvex demo in a tmux pane of 80x25, three runs:
#  - with --keep DIR: a group file sent from the Send screen arrives in the
#    simulated calculator's memory (DIR/calc), byte for byte;
#  - in a scratch directory: F9 makes the calculator send its memory, the
#    Receive screen stores it as a group file, and the directory stays, its
#    path said at exit, for the file saved;
#  - in a scratch directory with nothing saved or printed: removed at exit;
#  - korvex killed with SIGKILL (after scripts/calc.sh found its calculator):
#    the calculator ends all the same.
# After each run no process of the demo is left.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir tmp

# The process ids of the demo's programs (korvex, zq47sim) with a path of
# the test's in their command lines.
demo_processes() {
  local dir comm
  for dir in /proc/[0-9]*; do
    comm=$(cat "$dir/comm" 2>/dev/null) || continue
    [[ $comm == korvex || $comm == zq47sim ]] || continue
    { tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null | grep -qF -- "$E2E_TMP/" && echo "${dir#/proc/}"
  done
  return 0
}

# run_demo NAME ARGS...: starts korvex demo in a fresh pane, its exit status
# kept in NAME.status; end_demo puts what the pane shows at the end in
# NAME.out.
run_demo() {
  local name=$1
  shift
  e2e_fresh_server
  rm -f "$name.status"
  e2e_start "cd $E2E_TMP && TMPDIR=$E2E_TMP/tmp $korvex demo $*; echo \$? >$E2E_TMP/$name.status"
  e2e_wait_for "F10-Exit"
}

end_demo() {
  local name=$1 i
  e2e_keys F10
  e2e_wait_for "Yes"
  e2e_keys y
  e2e_wait_file "$name.status"
  tmux -L "$E2E_SOCKET" capture-pane -p -J -S -100 -t e2e >"$name.out"
  [[ $(cat "$name.status") == 0 ]] || e2e_fail "$name: korvex demo exit status $(cat "$name.status")"
  # The calculator is stopped before the demo says so.
  for ((i = 0; i < 20; i++)); do
    [[ -z $(demo_processes) ]] && return 0
    sleep 0.1
  done
  e2e_fail "$name: processes left behind: $(for p in $(demo_processes); do tr '\0' ' ' <"/proc/$p/cmdline"; echo; done)"
}

# 1. Send DEMO.47g, in a demo directory that is kept.
run_demo keep --keep "$E2E_TMP/keep"
[[ -s keep/zq47sim.pid ]] || e2e_fail "no zq47sim.pid in the demo directory"
sim=$(cat keep/zq47sim.pid)
[[ $(cat "/proc/$sim/comm" 2>/dev/null) == zq47sim ]] || e2e_fail "zq47sim.pid names no calculator"
e2e_send_first_group
end_demo keep
kill -0 "$sim" 2>/dev/null && e2e_fail "the calculator still runs"
grep -qF "files:          $E2E_TMP/keep/data" keep.out || e2e_fail "the demo said: $(cat keep.out)"
grep -qF "printed pages:  $E2E_TMP/keep/printout (0)" keep.out || e2e_fail "the demo said: $(cat keep.out)"
[[ ! -e keep/zq47sim.pid && ! -e keep/cable ]] || e2e_fail "pid file or cable left: $(ls keep)"
e2e_memory_holds keep/data/DEMO.47g keep/calc A L1 MSG

# 2. F9, then the Receive screen: the calculator's memory as FROMCALC.47g.
run_demo scratch
e2e_keys F9
e2e_keys F2
e2e_wait_for " to Grouped File "
e2e_keys Enter
e2e_wait_for "Please enter the filename"
e2e_keys FROMCALC Enter
e2e_wait_for "FROMCALC GROUP   Done"
e2e_wait_for_browse
e2e_keys Escape
e2e_wait_for "F1-Send"
end_demo scratch
scratch=$(find tmp -mindepth 1 -maxdepth 1 -name 'korvex-demo-*')
[[ -n $scratch && -s $scratch/data/FROMCALC.47g ]] || e2e_fail "no FROMCALC.47g: $(find tmp)"
grep -qxF "  rm -r $E2E_TMP/$scratch" scratch.out || e2e_fail "the demo said: $(cat scratch.out)"

# 3. Nothing saved or printed: the scratch directory goes.
run_demo empty
end_demo empty
grep -q "is removed" empty.out || e2e_fail "the demo said: $(cat empty.out)"
[[ $(find tmp -mindepth 1 -maxdepth 1 | wc -l) == 1 ]] || e2e_fail "left in TMPDIR: $(ls tmp)"

# 4. korvex killed outright: the calculator still ends, told by the system.
run_demo killed
pidfile=$(find tmp -name zq47sim.pid)
[[ -n $pidfile ]] || e2e_fail "no zq47sim.pid in $(find tmp)"
sim=$(cat "$pidfile")
korvex_pid=$(awk '/^PPid:/ { print $2 }' "/proc/$sim/status")
[[ $(cat "/proc/$korvex_pid/comm") == korvex ]] || e2e_fail "the calculator's parent is no korvex"
# scripts/calc.sh finds the calculator of a scratch demo directory.
calc_sh="$(cd "$(dirname "$0")/../.." && pwd)/scripts/calc.sh"
said=$(TMPDIR=$E2E_TMP/tmp KORVEX_DEMO_DIR= "$calc_sh" send) || e2e_fail "calc.sh send: status $?"
[[ $said == *"$E2E_TMP/$(dirname "$pidfile")/calc"* ]] || e2e_fail "calc.sh said $said"
kill -KILL "$korvex_pid"
for ((i = 0; i < 30; i++)); do
  [[ -z $(demo_processes) ]] && break
  sleep 0.1
done
[[ -z $(demo_processes) ]] || e2e_fail "the calculator outlived a killed korvex"
echo "demo_sends_a_file: ok"
