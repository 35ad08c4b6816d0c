#!/usr/bin/env bash
# Runs a command while every core is kept busy: one shell busy loop per core
# (nproc of them, at the default priority), stopped when the command ends.
#
#   bench/busy_cores.sh build-rel/link_throughput_bench [options]
set -euo pipefail
loops=()
trap 'kill "${loops[@]}" 2>/dev/null || true' EXIT
for ((i = 0; i < $(nproc); ++i)); do
  sh -c 'while :; do :; done' &
  loops+=($!)
done
sleep 1
uptime
"$@"
