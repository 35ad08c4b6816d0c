#!/usr/bin/env bash
# Printing where the output never arrives or the printer never ends: the
# command word reports a printer error with the reason and exit status 1; a
# print command that never ends is stopped by SIGINT, SIGTERM or Esc (its
# process group with it); a FIFO without a reader is a printer that is not
# ready; with no printer at all the message says how to give one; SIGTERM
# during the wait still ends the full-screen program normally.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir data
"$bin/korvex_samples" data >/dev/null

# fails WHY PRINTER: korvex print on DEMO says Printer Error, exit 1, and WHY.
fails() {
  local why=$1 rc=0
  shift
  "$korvex" print --printer "$1" data/DEMO.47g </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == 1 ]] || e2e_fail "print on $1: status $rc"
  [[ $(cat out.txt) == "DEMO      GROUP  Printer Error" ]] || e2e_fail "print on $1: $(cat out.txt)"
  grep -qF -- "$why" err.txt || e2e_fail "print on $1 says: $(cat err.txt)"
}
fails "printer command exited with status 3" '|exit 3'
fails "printer command exited with status 127" '|/nonexistent/cmd'
fails "printer command ended without reading" '|head -c 10 >/dev/null'
touch plain
fails "plain/pages: Not a directory" 'preview:plain/pages'
# The printer file is appended to: 1000 bytes there already, and room for 24.
head -c 1000 /dev/zero >short.prn
rc=0
(ulimit -f 1 && exec "$korvex" print --printer short.prn data/DEMO.47g </dev/null >out.txt 2>err.txt) || rc=$?
[[ $rc == 1 ]] && grep -qF "short.prn: File too large" err.txt || e2e_fail "file cut short: $rc $(cat err.txt)"
[[ $(stat -c %s short.prn) == 1024 ]] || e2e_fail "short.prn has $(stat -c %s short.prn) bytes"

# group_gone: no process of the group written to grp.txt is still running.
group_gone() {
  local group
  group=$(cat grp.txt)
  ! ps -eo pgid=,stat= | awk -v g="$group" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

for sig in INT TERM; do
  rm -f grp.txt
  "$korvex" print --printer '|echo $$ >grp.txt; exec sleep 1000' data/DEMO.47g </dev/null >out.txt 2>err.txt &
  printer=$!
  e2e_wait_file grp.txt 5
  sleep 0.3
  kill -"$sig" "$printer"
  rc=0
  wait "$printer" || rc=$?
  [[ $rc == 1 ]] || e2e_fail "print after SIG$sig: status $rc"
  [[ $(cat out.txt) == "DEMO      GROUP  User Abort" ]] || e2e_fail "print after SIG$sig: $(cat out.txt)"
  group_gone || e2e_fail "the print command outlived SIG$sig"
done

mkfifo fifo
rc=0
timeout 10 "$korvex" print --printer fifo data/DEMO.47g </dev/null >out.txt 2>err.txt || rc=$?
[[ $rc == 1 ]] && grep -qF "Printer is not ready" err.txt || e2e_fail "FIFO without a reader: $rc $(cat err.txt)"
# Without a FIFO's cause: no printer given and no lp device on this machine
# (where there is one, it is the printer and this is not the case).
if [[ ! -e /dev/usb/lp0 && ! -e /dev/lp0 ]]; then
  rc=0
  env -u KORVEX_PRINTER "$korvex" print data/DEMO.47g </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == 1 ]] && grep -qF "no printer configured, and none of /dev/usb/lp0, /dev/lp0 exists" err.txt &&
    grep -qF -- "--printer DEST or KORVEX_PRINTER=DEST" err.txt && grep -qF "preview:DIR" err.txt ||
    e2e_fail "no printer at all: $rc $(cat err.txt)"
fi

# The full-screen program: Esc ends the wait for the command, the row says
# User Abort; then a second job's wait is ended by SIGTERM, which ends the
# program the normal way.
cat >run.sh <<SCRIPT
cd "$E2E_TMP/data"
export KORVEX_PRINTER='|echo \$\$ >$E2E_TMP/grp.txt; exec sleep 1000'
KORVEX_LPT1=/nonexistent bash -c 'echo \$\$ >$E2E_TMP/pid.txt; exec "$korvex" 2>$E2E_TMP/err.txt'
echo \$? >$E2E_TMP/status.txt
SCRIPT
rm -f grp.txt
e2e_start "bash $E2E_TMP/run.sh"
e2e_wait_for "F10-Exit"
e2e_keys F4 G
e2e_wait_for "F1-Print"
e2e_keys F1
e2e_wait_file grp.txt 5
sleep 0.3
e2e_keys Escape
e2e_wait_for "User Abort" 5
group_gone || e2e_fail "the print command outlived Esc"
e2e_keys Escape
e2e_wait_for "F1-Print"
rm -f grp.txt
e2e_keys F1
e2e_wait_file grp.txt 5
sleep 0.3
kill -TERM "$(cat pid.txt)"
e2e_wait_file status.txt 10
[[ $(cat status.txt) == 0 ]] || e2e_fail "exit status after SIGTERM: $(cat status.txt)"
group_gone || e2e_fail "the print command outlived SIGTERM"
echo "print_failures: ok"
