#!/usr/bin/env bash
# Every help text of korvex (the usage, "korvex help", each command word's
# --help, the demo's) and of zq47sim fits a terminal of 80 columns.
#
#   tests/man/check_help_widths.sh KORVEX ZQ47SIM
set -euo pipefail
korvex=$1
sim=$2
failures=0
# check WHAT COMMAND...: the lines the command writes on standard output,
# each at most 80 columns; and there are some.
check() {
  local what=$1 text wide
  shift
  text=$("$@" </dev/null)
  [[ -n $text ]] || { echo "FAIL: $what writes no help"; failures=$((failures + 1)); return; }
  wide=$(awk 'length > 80 { printf "  %d columns: %s\n", length, $0 }' <<<"$text")
  if [[ -n $wide ]]; then
    echo "FAIL: $what has lines wider than 80 columns:"
    printf '%s\n' "$wide"
    failures=$((failures + 1))
  fi
}
check "korvex --help" "$korvex" --help
check "korvex help" "$korvex" help
words=$("$korvex" --help | sed -n '/^Commands/,/^Exit/p' | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
[[ -n $words ]] || { echo "FAIL: korvex --help lists no command words"; exit 1; }
for word in $words; do
  check "korvex $word --help" "$korvex" "$word" --help
  check "korvex help $word" "$korvex" help "$word"
done
# The entry's own word beside the command words.
check "korvex demo --help" "$korvex" demo --help
check "korvex help demo" "$korvex" help demo
check "zq47sim --help" "$sim" --help
((failures == 0)) || exit 1
echo "help widths: ok ($(wc -w <<<"$words") command words)"
