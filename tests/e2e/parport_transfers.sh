#!/usr/bin/env bash
# The command words of the real binary on the parport device path: LPT1 is
# parport_fuse's parport0, whose wires are on a virtual cable with zq47sim at
# the other end, and whose status bits other than the wires float. A group
# and a backup sent, a group received and the display copied to a TIFF, each
# checked against what the calculator holds; every value the program wrote
# to the data register while it held the port is read back from the device's
# log. Skipped where FUSE cannot be mounted.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
e2e_parport port "$bin" "$E2E_TMP/port" --cable cable --data-log data.log --initial-data 0x5c
mkdir data calc got
"$bin/korvex_samples" data >/dev/null
export KORVEX_LPT1=$E2E_TMP/port/parport0

expect() {
  local status=$1 text=$2 rc=0
  shift 2
  "$korvex" "$@" </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == "$status" ]] || e2e_fail "korvex $*: status $rc, not $status: $(cat out.txt) $(cat err.txt)"
  [[ $(cat out.txt) == "$text" ]] || e2e_fail "korvex $*: printed $(cat out.txt) $(cat err.txt)"
}

# The data section of a variable file: after the 55-byte head, before the
# 2-byte checksum.
section() { local size; size=$(stat -c %s "$1"); tail -c +56 "$1" | head -c $((size - 57)); }
hex() { od -An -tx1 | tr -d ' \n'; }

# A group, then a backup: the calculator's memory holds what was sent.
e2e_spawn sim "$bin/zq47sim" --cable cable --save-dir calc --quiet
sleep 0.3
expect 0 "DEMO      GROUP  Done" send data/DEMO.47g
e2e_stop "$sim"
sent=$(section data/DEMO.47g | hex)
got=""
for name in A L1 MSG; do
  file=$(find calc -maxdepth 1 -iname "$name.47?" | head -1)
  [[ -n $file ]] || e2e_fail "the calculator has no $name: $(ls calc)"
  got+=$(section "$file" | hex)
done
[[ $sent == "$got" ]] || e2e_fail "memory differs from the group sent"

rm -rf calc && mkdir calc
e2e_spawn sim "$bin/zq47sim" --cable cable --save-dir calc --quiet
sleep 0.3
expect 0 "MEMORY    BCKUP  Done" send data/MEMORY.47b
e2e_stop "$sim"
[[ -f calc/BACKUP.47B ]] || e2e_fail "the calculator kept no backup: $(ls calc)"
[[ $(section data/MEMORY.47b | hex) == $(section calc/BACKUP.47B | hex) ]] ||
  e2e_fail "the calculator's backup differs from the one sent"

# The calculator's user sends its memory: stored byte for byte.
e2e_spawn sim "$bin/zq47sim" --cable cable --load data/DEMO.47g --send-all --quiet
expect 0 $'A         REAL   Done\nL1        LIST   Done\nMSG       STRNG  Done\nMINE      GROUP  Done' \
  receive --group mine --dir got
e2e_stop "$sim"
[[ $(section data/DEMO.47g | hex) == $(section got/MINE.47g | hex) ]] ||
  e2e_fail "the received group differs from the calculator's memory"

# The display, copied to a TIFF, is the same file as one copied over the
# cable alone.
head -c 1024 /dev/urandom >display.bin
e2e_spawn sim "$bin/zq47sim" --cable cable --display display.bin --quiet
sleep 0.3
expect 0 "shot      TIFF   Done" capture shot.tif
e2e_stop "$sim"
e2e_spawn sim "$bin/zq47sim" --cable direct --display display.bin --quiet
sleep 0.3
KORVEX_LPT1=cable:$E2E_TMP/direct expect 0 "direct    TIFF   Done" capture direct.tif
e2e_stop "$sim"
cmp -s shot.tif direct.tif || e2e_fail "the TIFF through the port differs from the cable's"

# While the program held the port its data register held 1, 2 or 3 (one
# wire pulled, or none); when it let go it gave back the bits it found
# (0x5c) with both wires released (0x5f), so that the next command found the
# wires idle.
awk '
  $1 == "claim" { held = 1; last = ""; next }
  $1 == "release" { if (last != "" && last != 95) bad = bad " close:" last; held = 0; next }
  $1 == "w" {
    if (!held) bad = bad " unclaimed:" $2
    if (last != "" && last != 1 && last != 2 && last != 3) bad = bad " " last
    last = $2; writes++
  }
  END {
    if (writes < 1000) { print "only " writes " writes"; exit 1 }
    if (bad != "") { print "data register held" bad; exit 1 }
  }' data.log || e2e_fail "the data register log (above)"
echo "parport_transfers: ok"
