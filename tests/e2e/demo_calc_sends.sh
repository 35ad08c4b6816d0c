#!/usr/bin/env bash
# The demo calculator told to send while it runs: zq47sim started without a
# send, `korvex receive` waiting, then scripts/calc.sh send (SIGUSR1): the
# calculator's whole memory arrives, byte for byte. calc.sh refuses when no
# calculator runs, and --help prints its usage.
set -euo pipefail
korvex=$1
bin=$2
calc_sh="$(cd "$(dirname "$0")/../.." && pwd)/scripts/calc.sh"
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir data demo got
"$bin/korvex_samples" data >/dev/null
export KORVEX_LPT1=cable:$E2E_TMP/cable
export KORVEX_DEMO_DIR=$E2E_TMP/demo

"$calc_sh" --help >out.txt 2>err.txt || e2e_fail "calc.sh --help: status $?"
grep -q "^usage: .*calc.sh send$" out.txt && [[ ! -s err.txt ]] ||
  e2e_fail "calc.sh --help said $(cat out.txt err.txt)"

rc=0
"$calc_sh" send >out.txt 2>err.txt || rc=$?
[[ $rc == 1 ]] || e2e_fail "calc.sh send without a calculator: status $rc"
grep -q "no demo calculator is running" err.txt || e2e_fail "calc.sh said $(cat err.txt)"

e2e_spawn sim "$bin/zq47sim" --cable cable --load data/DEMO.47g >sim.log 2>&1
echo "$sim" >demo/zq47sim.pid
sleep 0.3
"$korvex" receive --group fromcalc --dir got </dev/null >out.txt 2>err.txt &
receiver=$!
E2E_PIDS+=("$receiver")
# Nothing comes until the calculator is told to send.
sleep 1
[[ ! -s out.txt ]] || e2e_fail "received before the signal: $(cat out.txt)"
"$calc_sh" send >/dev/null || e2e_fail "calc.sh send: status $?"
for ((i = 0; i < 100; i++)); do
  kill -0 "$receiver" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$receiver" 2>/dev/null && e2e_fail "receive still waits 10 s after the signal"
rc=0
wait "$receiver" || rc=$?
[[ $rc == 0 ]] || e2e_fail "receive: status $rc: $(cat out.txt err.txt)"
[[ $(cat out.txt) == $'A         REAL   Done\nL1        LIST   Done\nMSG       STRNG  Done\nFROMCALC  GROUP  Done' ]] ||
  e2e_fail "receive printed $(cat out.txt)"
cmp -s <(tail -c +12 data/DEMO.47g | tail -c +43) <(tail -c +12 got/FROMCALC.47g | tail -c +43) ||
  e2e_fail "the received group differs from the calculator's memory"
grep -q "SIGUSR1" sim.log || e2e_fail "the calculator logged no SIGUSR1: $(cat sim.log)"
kill -0 "$sim" 2>/dev/null || e2e_fail "the calculator ended after sending"
echo "demo_calc_sends: ok"
