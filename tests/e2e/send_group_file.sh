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
e2e_keys F1
e2e_wait_for " Grouped "
e2e_keys Enter
e2e_wait_for "PHYSICS"
# The cursor is on DEMO, the first file; F1 with nothing marked sends it.
e2e_keys F1
e2e_wait_for "Done           "
e2e_keys Escape
e2e_wait_for "F1-Xmit"
e2e_keys Escape
e2e_wait_for "F1-Send"
e2e_keys F10
e2e_wait_for "Yes"
e2e_keys y
e2e_wait_file status.txt
[[ $(cat status.txt) == 0 ]] || e2e_fail "korvex exit status $(cat status.txt)"

# The calculator saves its memory when it is stopped.
e2e_stop_spawned

# The data section of a variable file: after the 55-byte head, before the
# 2-byte checksum.
section() { local size; size=$(stat -c %s "$1"); tail -c +56 "$1" | head -c $((size - 57)); }
sent=$(section data/DEMO.47g | od -An -tx1 | tr -d ' \n')
got=""
for name in A L1 MSG; do
  file=$(find calc -maxdepth 1 -iname "$name.47?" | head -1)
  [[ -n $file ]] || e2e_fail "the calculator has no $name: $(ls calc)"
  got+=$(section "$file" | od -An -tx1 | tr -d ' \n')
done
[[ $sent == "$got" ]] || e2e_fail "memory differs from the file sent"
echo "send_group_file: ok"
