#!/usr/bin/env bash
# A serial port that cannot be had: a file that is no serial port
# (/dev/null), a path with nothing at it, and a port another program holds,
# each unavailable with its cause, by a command word and, for the first, by
# the full-screen program's box. The held port is the emulated serial port
# (a preloaded library); that part is skipped where it was not built.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir data got
"$bin/korvex_samples" data >/dev/null

# expect_unavailable PATH REASON [PRELOAD]: a send through serial:PATH fails
# with the message and the cause on standard error, nothing on standard
# output.
expect_unavailable() {
  local device=$1 reason=$2 rc=0
  KORVEX_LPT1=serial:$device LD_PRELOAD=${3:-} "$korvex" send data/DEMO.47g </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == 1 ]] || e2e_fail "send through $device: status $rc"
  [[ ! -s out.txt ]] || e2e_fail "send through $device printed $(cat out.txt)"
  local want
  want=$(printf 'korvex send: COMM PORT #1 is unavailable.\nkorvex: %s: %s' "$device" "$reason")
  [[ $(cat err.txt) == "$want" ]] || e2e_fail "send through $device said: $(cat err.txt)"
}

expect_unavailable /dev/null "not a serial port"
expect_unavailable "$E2E_TMP/ttyUSB9" "no such device"
expect_unavailable "$E2E_TMP/data" "not a serial port"

# The full-screen program on /dev/null: the Send screen shows the box with
# the cause on the row under the message.
e2e_start "cd $E2E_TMP/data && KORVEX_LPT1=serial:/dev/null $korvex; echo \$? >$E2E_TMP/status.txt"
e2e_wait_for "F10-Exit"
e2e_keys F1
e2e_wait_for " Grouped "
e2e_keys Enter
e2e_wait_for "COMM PORT #1 is unavailable."
e2e_wait_for "not a serial port"
e2e_keys Enter
e2e_keys Escape
e2e_wait_for "F1-Send"
e2e_keys F10
e2e_wait_for "Yes"
e2e_keys y
e2e_wait_file status.txt
[[ $(cat status.txt) == 0 ]] || e2e_fail "korvex exit status $(cat status.txt)"

# A receive waits for the calculator's user with the port held exclusively:
# another program's open of it is refused at once.
e2e_serial "$bin" "$E2E_TMP/ttyEMU0" "$E2E_TMP/cable"
export KORVEX_LPT1=serial:$E2E_TMP/ttyEMU0
e2e_spawn holder env LD_PRELOAD="$E2E_SERIAL_LIB" "$korvex" receive --group held --dir got </dev/null >/dev/null 2>&1
for ((i = 0; i < 100; i++)); do
  grep -q '^excl' ttyEMU0.log 2>/dev/null && break
  sleep 0.1
done
grep -q '^excl' ttyEMU0.log || e2e_fail "the receive did not take the port"
expect_unavailable "$E2E_TMP/ttyEMU0" "held by another program" "$E2E_SERIAL_LIB"
e2e_stop "$holder"

# Once the other program has let go, the port is there again.
e2e_spawn sim "$bin/zq47sim" --cable cable --quiet
sleep 0.3
e2e_serial_korvex "$korvex" send data/DEMO.47g </dev/null >out.txt 2>err.txt ||
  e2e_fail "send after the release: $(cat err.txt)"
[[ $(cat out.txt) == "DEMO      GROUP  Done" ]] || e2e_fail "send after the release printed $(cat out.txt)"
echo "serial_failures: ok"
