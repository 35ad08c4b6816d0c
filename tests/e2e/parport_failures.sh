#!/usr/bin/env bash
# A parport device that cannot be had, through parport_fuse: a port another
# program holds is given up after about a second, by a command word and by
# the full-screen program's box, with the cause; a file that refuses the
# parallel-port requests and one that refuses to open are unavailable with
# theirs. Skipped where FUSE cannot be mounted.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
e2e_parport port "$bin" "$E2E_TMP/port" --cable cable --data-log port.log
e2e_parport refusing "$bin" "$E2E_TMP/refusing" --refuse-requests
e2e_parport denying "$bin" "$E2E_TMP/denying" --cable cable --deny-open
mkdir data got
"$bin/korvex_samples" data >/dev/null

# expect_unavailable DEVICE REASON: a send through DEVICE fails with the
# message and the cause on standard error, nothing on standard output.
expect_unavailable() {
  local device=$1 reason=$2 rc=0
  KORVEX_LPT1=$device "$korvex" send data/DEMO.47g </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == 1 ]] || e2e_fail "send through $device: status $rc"
  [[ ! -s out.txt ]] || e2e_fail "send through $device printed $(cat out.txt)"
  local want
  want=$(printf 'korvex send: COMM PORT #1 is unavailable.\nkorvex: %s: %s' "$device" "$reason")
  [[ $(cat err.txt) == "$want" ]] || e2e_fail "send through $device said: $(cat err.txt)"
}

expect_unavailable "$E2E_TMP/refusing/parport0" "not a parallel-port device"
expect_unavailable "$E2E_TMP/denying/parport0" \
  'permission denied (parallel ports usually belong to the group "lp")'

# A receive waits for the calculator's user with the port claimed.
export KORVEX_LPT1=$E2E_TMP/port/parport0
e2e_spawn holder "$korvex" receive --group held --dir got </dev/null >/dev/null 2>&1
for ((i = 0; i < 100; i++)); do
  grep -q '^claim' port.log 2>/dev/null && break
  sleep 0.1
done
grep -q '^claim' port.log || e2e_fail "the receive did not claim the port"
start=$(date +%s%N)
expect_unavailable "$KORVEX_LPT1" "held by another program"
waited=$((($(date +%s%N) - start) / 1000000))
# The claim waited for the other program (about a second) before it gave up.
((waited >= 900)) || e2e_fail "the held port was given up after $waited ms"

# The full-screen program starts while the port is held: the Send screen
# shows the box with the cause on the row under the message.
e2e_start "cd $E2E_TMP/data && $korvex; echo \$? >$E2E_TMP/status.txt"
e2e_wait_for "F10-Exit"
e2e_keys F1
e2e_wait_for " Grouped "
e2e_keys Enter
e2e_wait_for "COMM PORT #1 is unavailable."
e2e_wait_for "held by another program"
e2e_keys Enter
e2e_stop "$holder"
e2e_keys Escape
e2e_wait_for "F1-Send"
e2e_keys F10
e2e_wait_for "Yes"
e2e_keys y
e2e_wait_file status.txt
[[ $(cat status.txt) == 0 ]] || e2e_fail "korvex exit status $(cat status.txt)"

# Once the other program has let go, the port is there again.
e2e_spawn sim "$bin/zq47sim" --cable cable --quiet
sleep 0.3
"$korvex" send data/DEMO.47g </dev/null >out.txt 2>err.txt || e2e_fail "send after the release: $(cat err.txt)"
[[ $(cat out.txt) == "DEMO      GROUP  Done" ]] || e2e_fail "send after the release printed $(cat out.txt)"
echo "parport_failures: ok"
