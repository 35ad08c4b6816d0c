#!/usr/bin/env bash
# Ctrl-C and Ctrl-S do nothing; SIGTERM ends korvex the normal way (terminal
# given back, version line, status 0); a terminal smaller than 80x25 gets a
# message instead of the screen, and the screen comes back when it grows.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
cat >run.sh <<SCRIPT
cd "$E2E_TMP"
stty -g >before.txt
KORVEX_LPT1=/nonexistent bash -c 'echo \$\$ >pid.txt; exec "$korvex" 2>err.txt'
echo \$? >status.txt
stty -g >after.txt
SCRIPT
e2e_start "bash $E2E_TMP/run.sh"
e2e_wait_for "F10-Exit"

e2e_keys C-c C-s C-q
sleep 0.5
e2e_screen | grep -qF "F10-Exit" || e2e_fail "Ctrl-C or Ctrl-S changed the screen"
[[ ! -e status.txt ]] || e2e_fail "Ctrl-C ended the program"

tmux -L "$E2E_SOCKET" resize-window -t e2e -x 60 -y 20
e2e_wait_for "80x25"
tmux -L "$E2E_SOCKET" resize-window -t e2e -x 80 -y 25
e2e_wait_for "F10-Exit"

kill -TERM "$(cat pid.txt)"
e2e_wait_file status.txt
[[ $(cat status.txt) == 0 ]] || e2e_fail "exit status after SIGTERM: $(cat status.txt)"
e2e_wait_for "KORVEX 1.0" 5
cmp -s before.txt after.txt || e2e_fail "terminal modes not restored"
echo "signals_and_small_terminal: ok"
