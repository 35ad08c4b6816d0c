#!/usr/bin/env bash
# CPU used by `korvex send` with nothing attached (a fresh virtual cable, no
# calculator at the other end) until its handshake time-out: the share of
# one core over the command's run, the best of the given runs (default 3).
#
#   bench/send_idle_cpu.sh BUILD-DIR [runs]
set -euo pipefail
bin=$(realpath "$1")
runs=${2:-3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/korvex_samples" "$dir" >/dev/null
best=""
for ((i = 0; i < runs; i++)); do
  rm -f "$dir/cable"
  TIMEFORMAT='%R %U %S'
  { time KORVEX_LPT1=cable:$dir/cable "$bin/korvex" send "$dir/DEMO.47g" >/dev/null 2>&1 || true; } 2>"$dir/time"
  share=$(awk '{ printf "%.2f", 100 * ($2 + $3) / $1 }' "$dir/time")
  echo "run $((i + 1)): $(awk '{ printf "%.2f s, CPU %.3f s", $1, $2 + $3 }' "$dir/time") = $share% of a core"
  if [[ -z $best ]] || awk -v a="$share" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$share; fi
done
echo "korvex send with nothing attached: $best% of a core until its time-out (goal under 2%)"
