#!/usr/bin/env bash
# CPU used by korvex while it waits for a key in the main loop, on a real
# terminal (tmux): prints the share of one core over the given seconds.
#
#   bench/idle_cpu.sh path/to/korvex [seconds]      (default 10)
set -euo pipefail
korvex=$(realpath "$1")
seconds=${2:-10}
socket="korvex-idle-$$"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "KORVEX_LPT1=/nonexistent $korvex"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
sleep 1
pid=$(pgrep -n -f "^$korvex")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v d=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle main loop: %.2f%% of a core over %d s (limit 1%%)\n", 100 * d / hz / s, s }'
tmux -L "$socket" send-keys F10 y
