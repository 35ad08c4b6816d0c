#!/usr/bin/env bash
# korvex import on sources of 1 GB (sparse files: a few bytes, then zeros)
# under an address space of 200 MB: the source is read only as far as it is
# used, so the import stops at the first syntax error, the shape's limit or a
# Ctrl-Z with memory to spare, and gives the same rows as on small files.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"

# The sanitizers reserve far more address space than any limit here allows.
limit=200000
if grep -qa __asan_init "$korvex"; then limit=unlimited; fi

# sparse NAME TEXT: TEXT, then zeros up to 1 GB.
sparse() {
  printf '%b' "$2" >"$1"
  truncate -s 1G "$1"
}

# expect STATUS OUT ERR ARGS...: korvex import ARGS in the bounded space.
expect() {
  local status=$1 out=$2 err=$3 rc=0
  shift 3
  (ulimit -v "$limit" && exec "$korvex" import "$@") </dev/null >out.txt 2>err.txt || rc=$?
  [[ $rc == "$status" ]] || e2e_fail "import $*: status $rc, not $status: $(cat err.txt)"
  [[ $(cat out.txt) == "$out" ]] || e2e_fail "import $*: printed $(cat out.txt)"
  [[ $(cat err.txt) == "$err" ]] || e2e_fail "import $*: said $(cat err.txt)"
}

# The zeros behind the numbers are the syntax error, on the line they start.
sparse zeros.txt '1 2 3\r\n'
expect 1 "Z         IMPRT  Syntax Error" "korvex import: zeros.txt: syntax error on line 2
korvex: Z: Syntax Error (the text holds something that is not a number)" zeros.txt --name Z --list
[[ ! -e Z.47G ]] || e2e_fail "a syntax error stored Z.47G"

# 2800 numbers fill a list; the zeros behind them are never read.
numbers=$(for ((i = 0; i < 2800; i++)); do printf '%d ' $((i % 10)); done)
sparse full.txt "$numbers"
expect 0 "FULL      GROUP  Done" "" full.txt --name FULL --list
# The file: 55 bytes before the entry, the entry of 4 + 10 + 28000 bytes,
# the checksum.
[[ $(stat -c %s FULL.47G) == $((55 + 4 + 10 + 28000 + 2)) ]] ||
  e2e_fail "FULL.47G: $(stat -c %s FULL.47G) bytes"

# A Ctrl-Z ends the text.
sparse ended.txt '(1,2) (3,-4)\r\n\x1a'
expect 0 "V         GROUP  Done" "" ended.txt --name V --vector --complex
# The variable is named as its file; its minus is the calculator's.
[[ $(LC_ALL=C.UTF-8 "$korvex" show V.47G </dev/null) == "V         [ (1,2) (3,⁻4) ]" ]] ||
  e2e_fail "V.47G holds $(LC_ALL=C.UTF-8 "$korvex" show V.47G)"

echo "import_in_bounded_memory: ok"
