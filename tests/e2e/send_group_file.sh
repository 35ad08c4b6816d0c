#!/usr/bin/env bash
# Sends a group file from korvex, in a tmux pane of 80x25, to zq47sim on a
# virtual cable, and finds its variables byte for byte in the calculator's
# memory as the simulator saves it.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir data calc
"$bin/korvex_samples" data >/dev/null
e2e_spawn sim "$bin/zq47sim" --cable cable --dir calc --save-dir calc --quiet >sim.log 2>&1
e2e_start "cd $E2E_TMP/data && KORVEX_LPT1=cable:$E2E_TMP/cable $korvex; echo \$? >$E2E_TMP/status.txt"

e2e_wait_for "F10-Exit"
e2e_send_first_group
e2e_keys F10
e2e_wait_for "Yes"
e2e_keys y
e2e_wait_file status.txt
[[ $(cat status.txt) == 0 ]] || e2e_fail "korvex exit status $(cat status.txt)"

# The calculator saves its memory when it is stopped.
e2e_stop_spawned

e2e_memory_holds data/DEMO.47g calc A L1 MSG
echo "send_group_file: ok"
