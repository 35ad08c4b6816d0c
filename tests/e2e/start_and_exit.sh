#!/usr/bin/env bash
# Starts korvex at 80x25, opens the pull-downs, leaves with F10 and Y, and
# checks that the terminal is given back as found, that the version line is
# printed and that the exit status is 0.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
cat >run.sh <<SCRIPT
cd "$E2E_TMP"
stty -g >before.txt
KORVEX_LPT1=/nonexistent "$korvex" 2>err.txt
echo \$? >status.txt
stty -g >after.txt
SCRIPT
e2e_start "bash $E2E_TMP/run.sh"

e2e_wait_for "F10-Exit"
e2e_screen | grep -qF "KORVEX:" || e2e_fail "no program label"
e2e_keys F2
e2e_wait_for "to Grouped File"
e2e_keys Right
e2e_wait_for "to TIFF File"
e2e_keys Escape
e2e_keys F10
e2e_wait_for "Yes"
e2e_keys y
e2e_wait_file status.txt

[[ $(cat status.txt) == 0 ]] || e2e_fail "exit status $(cat status.txt)"
e2e_wait_for "KORVEX 1.0" 5 || e2e_fail "no version line"
cmp -s before.txt after.txt || e2e_fail "terminal modes not restored"
echo "start_and_exit: ok"
