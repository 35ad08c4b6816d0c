#!/usr/bin/env bash
# The command words of the real binary against zq47sim on a virtual cable,
# with no terminal at all (standard input /dev/null, output to files): what
# they print, their exit statuses, what the calculator and the disk end up
# holding, and SIGINT in the middle of a transfer.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir data calc got
"$bin/korvex_samples" data >/dev/null
export KORVEX_LPT1=cable:$E2E_TMP/cable

# expect STATUS OUTPUT-FILE TEXT COMMAND...: runs a command word and checks
# its exit status and its standard output.
expect() {
  local status=$1 text=$2 rc=0
  shift 2
  "$korvex" "$@" </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == "$status" ]] || e2e_fail "korvex $*: status $rc, not $status: $(cat err.txt)"
  [[ $(cat out.txt) == "$text" ]] || e2e_fail "korvex $*: printed $(cat out.txt)"
}

# A save directory the calculator could not write its memory to at the stop
# is refused at the start: exit 2, the reason, no cable attached.
touch plain
for bad in nowhere plain; do
  rc=0
  timeout 10 "$bin/zq47sim" --cable cable --save-dir "$bad" --quiet </dev/null >sim.out 2>sim.err || rc=$?
  [[ $rc == 2 ]] || e2e_fail "zq47sim --save-dir $bad: status $rc, not 2"
  grep -qF -- "zq47sim: --save-dir $bad: no" sim.err || e2e_fail "zq47sim --save-dir $bad said: $(cat sim.err)"
  [[ ! -e cable ]] || e2e_fail "zq47sim --save-dir $bad made the cable"
done

# A calculator that takes everything but G.
e2e_spawn sim "$bin/zq47sim" --cable cable --save-dir calc --policy-for G=refuse --quiet
sleep 0.3
expect 0 "DEMO      GROUP  Done" send data/DEMO.47g
expect 1 "PHYSICS   GROUP  Not Accepted" send data/PHYSICS.47g
expect 1 "NONE             Can't open file" send data/NONE.47g
expect 2 "" send
expect 0 "shot      PNG    Done" capture --scale 2 shot.png
[[ $(head -c 4 shot.png | od -An -c | tr -d ' ') == '211PNG' ]] || e2e_fail "shot.png is no PNG"
expect 0 "shot      TIFF   Done" capture shot.TIF
e2e_stop_spawned

# The calculator's user sends A, L1 and MSG: stored byte for byte.
e2e_spawn sim "$bin/zq47sim" --cable cable --load data/DEMO.47g --send-all --quiet
expect 0 $'A         REAL   Done\nL1        LIST   Done\nMSG       STRNG  Done\nMINE      GROUP  Done' \
  receive --group mine --dir got
e2e_stop_spawned
cmp -s <(tail -c +12 data/DEMO.47g | tail -c +43) <(tail -c +12 got/MINE.47g | tail -c +43) ||
  e2e_fail "the received group differs from the file the calculator held"

# SIGINT while the calculator takes its time: User Abort, nothing stored.
e2e_spawn sim "$bin/zq47sim" --cable cable --fault pause:10000,on=cts --save-dir calc2 --quiet
mkdir calc2
sleep 0.3
"$korvex" send data/MATRIX.47g </dev/null >out.txt 2>err.txt &
sender=$!
sleep 1
kill -INT "$sender"
rc=0
wait "$sender" || rc=$?
[[ $rc == 1 ]] || e2e_fail "send after SIGINT: status $rc"
[[ $(cat out.txt) == "MATRIX    GROUP  User Abort" ]] || e2e_fail "send after SIGINT printed $(cat out.txt)"
e2e_stop_spawned

# Files without the calculator.
# Whole outputs taken first: grep -q leaving a pipe early would fail the
# writer, and the pipeline with it.
listed=$("$korvex" list --dir data </dev/null)
grep -q "^DEMO      GROUP  " <<<"$listed" || e2e_fail "list shows no DEMO"
shown=$("$korvex" show data/MATRIX.47g </dev/null)
grep -qF "M         [ [ 1 2 3 ]" <<<"$shown" || e2e_fail "show"
expect 2 "" show --wide data/MATRIX.47g
helped=$("$korvex" --help)
grep -q "^  receive " <<<"$helped" || e2e_fail "--help lists no receive"
# The short options say the same as the long ones, without a terminal.
for pair in "-h --help" "-V --version"; do
  read -r short long <<<"$pair"
  [[ $("$korvex" "$short" </dev/null) == "$("$korvex" "$long" </dev/null)" ]] ||
    e2e_fail "korvex $short differs from $long"
done
grep -qx "KORVEX 1.0" <<<"$("$korvex" -V </dev/null)" || e2e_fail "-V gives no version line"
echo "command_words: ok"
