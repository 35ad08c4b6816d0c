#!/usr/bin/env bash
# The command words of the real binary on a serial port's modem lines: LPT1
# is serial:PATH, which the emulated serial port (a preloaded library) makes
# a pseudo-terminal whose DTR, RTS, CTS and DSR are the wires of a virtual
# cable with zq47sim at the other end. A group and a backup sent, a group
# received and the display copied to a TIFF, each checked against what the
# calculator holds, first with modem-line calls that take no time and then
# with calls of 1 ms each, as on a USB serial adapter. Every change of the
# control lines while the program held the port is read back from the
# port's log. Skipped where the emulated port was not built.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
e2e_serial "$bin" "$E2E_TMP/ttyEMU0" "$E2E_TMP/cable"
mkdir data
"$bin/korvex_samples" data >/dev/null
export KORVEX_LPT1=serial:$E2E_TMP/ttyEMU0

expect() {
  local status=$1 text=$2 rc=0
  shift 2
  e2e_serial_korvex "$korvex" "$@" </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == "$status" ]] || e2e_fail "korvex $* ($delay us a call): status $rc, not $status: $(cat out.txt) $(cat err.txt)"
  [[ $(cat out.txt) == "$text" ]] || e2e_fail "korvex $* ($delay us a call): printed $(cat out.txt) $(cat err.txt)"
}

# The data section of a variable file: after the 55-byte head, before the
# 2-byte checksum.
section() { local size; size=$(stat -c %s "$1"); tail -c +56 "$1" | head -c $((size - 57)); }
hex() { od -An -tx1 | tr -d ' \n'; }

head -c 1024 /dev/urandom >display.bin
# The display copied over the cable alone, for the comparison below.
e2e_spawn sim "$bin/zq47sim" --cable direct --display display.bin --quiet
sleep 0.3
KORVEX_LPT1=cable:$E2E_TMP/direct "$korvex" capture direct.tif </dev/null >out.txt 2>err.txt ||
  e2e_fail "capture over the cable: $(cat out.txt) $(cat err.txt)"
e2e_stop "$sim"

for delay in 0 1000; do
  export EMULATED_SERIAL_DELAY_US=$delay
  rm -rf calc got && mkdir calc got

  # A group, then a backup: the calculator's memory holds what was sent.
  e2e_spawn sim "$bin/zq47sim" --cable cable --save-dir calc --quiet
  sleep 0.3
  expect 0 "DEMO      GROUP  Done" send data/DEMO.47g
  e2e_stop "$sim"
  sent=$(section data/DEMO.47g | hex)
  got=""
  for name in A L1 MSG; do
    file=$(find calc -maxdepth 1 -iname "$name.47?" | head -1)
    [[ -n $file ]] || e2e_fail "the calculator has no $name ($delay us a call): $(ls calc)"
    got+=$(section "$file" | hex)
  done
  [[ $sent == "$got" ]] || e2e_fail "memory differs from the group sent ($delay us a call)"

  rm -rf calc && mkdir calc
  e2e_spawn sim "$bin/zq47sim" --cable cable --save-dir calc --quiet
  sleep 0.3
  expect 0 "MEMORY    BCKUP  Done" send data/MEMORY.47b
  e2e_stop "$sim"
  [[ -f calc/BACKUP.47B ]] || e2e_fail "the calculator kept no backup ($delay us a call): $(ls calc)"
  [[ $(section data/MEMORY.47b | hex) == $(section calc/BACKUP.47B | hex) ]] ||
    e2e_fail "the calculator's backup differs from the one sent ($delay us a call)"

  # The calculator's user sends its memory: stored byte for byte.
  e2e_spawn sim "$bin/zq47sim" --cable cable --load data/DEMO.47g --send-all --quiet
  expect 0 $'A         REAL   Done\nL1        LIST   Done\nMSG       STRNG  Done\nMINE      GROUP  Done' \
    receive --group mine --dir got
  e2e_stop "$sim"
  [[ $(section data/DEMO.47g | hex) == $(section got/MINE.47g | hex) ]] ||
    e2e_fail "the received group differs from the calculator's memory ($delay us a call)"

  # The display, copied to a TIFF, is the same file as one copied over the
  # cable alone.
  rm -f shot.tif
  e2e_spawn sim "$bin/zq47sim" --cable cable --display display.bin --quiet
  sleep 0.3
  expect 0 "shot      TIFF   Done" capture shot.tif
  e2e_stop "$sim"
  cmp -s shot.tif direct.tif || e2e_fail "the TIFF through the port differs from the cable's ($delay us a call)"
done

# Each open released both wires before anything else;
# while the program held the port its lines stood for 1, 2 or 3 (one wire
# pulled, or none); each close left both released.
awk '
  $1 == "open" { held = 1; first = 1; next }
  $1 == "close" { if ($2 != 3) bad = bad " close:" $2; held = 0; closes++; next }
  $1 == "bis" || $1 == "bic" || $1 == "set" {
    if (!held) bad = bad " unopened:" $2
    if (first && $2 != 3) bad = bad " first:" $2
    if ($2 != 1 && $2 != 2 && $2 != 3) bad = bad " " $2
    first = 0; writes++
  }
  END {
    if (closes != 8) { print closes " closes, not 8"; exit 1 }
    if (writes < 1000) { print "only " writes " writes"; exit 1 }
    if (bad != "") { print "control lines" bad; exit 1 }
  }' ttyEMU0.log || e2e_fail "the serial port log (above)"
echo "serial_transfers: ok"
