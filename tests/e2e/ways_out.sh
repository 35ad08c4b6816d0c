#!/usr/bin/env bash
# Every way korvex can end, in an 80x25 tmux pane: SIGTERM and SIGHUP end it
# the normal way (status 0, terminal modes given back, the configuration
# record written); SIGINT does nothing; a crash (SIGSEGV) gives the terminal
# back before the process dies of the signal; and when the terminal closes
# under it, korvex ends and still writes its configuration.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"

# A configuration record without a data directory: a normal end of the run
# writes the directory it ran in into it.
config() {
  rm -f KORVEXP.CF
  printf 'Qwentix\0\001\000' >KORVEXP.CF
  head -c 67 /dev/zero >>KORVEXP.CF
}
config_written() { grep -qaF "$E2E_TMP" KORVEXP.CF; }

cat >run.sh <<SCRIPT
cd "$E2E_TMP"
stty -g >before.txt
KORVEX_LPT1=/nonexistent bash -c 'echo \$\$ >pid.txt; exec "$korvex" 2>err.txt'
echo \$? >status.txt
stty -g >after.txt
SCRIPT

# start: a fresh run in a fresh pane.
start() {
  e2e_fresh_server
  rm -f pid.txt status.txt before.txt after.txt
  config
  e2e_start "bash $E2E_TMP/run.sh"
  e2e_wait_for "F10-Exit"
  e2e_wait_file pid.txt
}

# ended STATUS WHAT: the run ended with STATUS and gave the terminal back.
ended() {
  e2e_wait_file status.txt
  [[ $(cat status.txt) == "$1" ]] || e2e_fail "$2: exit status $(cat status.txt), not $1"
  e2e_wait_file after.txt 5
  cmp -s before.txt after.txt || e2e_fail "$2: terminal modes not restored"
}

for signal in TERM HUP; do
  start
  kill -INT "$(cat pid.txt)"
  sleep 0.5
  [[ ! -e status.txt ]] || e2e_fail "SIGINT ended the program"
  e2e_screen | grep -qF "F10-Exit" || e2e_fail "SIGINT changed the screen"
  kill "-$signal" "$(cat pid.txt)"
  ended 0 "SIG$signal"
  e2e_wait_for "KORVEX 1.0" 5
  config_written || e2e_fail "SIG$signal: configuration not written"
done

# A crash: the process dies of SIGSEGV (status 128 + 11) with the terminal
# put back first.
start
kill -SEGV "$(cat pid.txt)"
ended 139 "SIGSEGV"

# The terminal goes away under the program: it ends within seconds, the
# normal way, and writes its configuration.
start
pid=$(cat pid.txt)
tmux -L "$E2E_SOCKET" kill-server
for ((i = 0; i < 50; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  e2e_fail "korvex kept running after its terminal closed"
fi
config_written || e2e_fail "terminal closed: configuration not written"
echo "ways_out: ok"
