#!/usr/bin/env bash
# Sets up and builds KORVEX, then runs `korvex demo` on the build: the full
# screen on the simulated calculator, in the demo directory demo/ (kept from
# run to run; KORVEX_DEMO_DIR changes it) with a few sample files.
# Arguments are passed to korvex demo (for example: lj).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
"$root/scripts/setup-deps.sh"

build="$root/build-run"
if [[ ! -x $build/korvex ]]; then
  echo "First start: building korvex and the simulated calculator in $build"
  echo "(about half a minute; later starts build only what changed)."
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF \
  -DKORVEX_BENCH=OFF >/dev/null
# The build's percentage on one line; its whole output in build.log, shown
# when it fails.
log="$build/build.log"
: >"$log"
progress=0
cmake --build "$build" -j"$(nproc)" --target korvex zq47sim korvex_samples >"$log" 2>&1 &
builder=$!
while kill -0 "$builder" 2>/dev/null; do
  percent=$(grep -o '^\[ *[0-9]*%\]' "$log" | tail -n 1 | tr -dc '0-9' || true)
  # Each target counts its own way up to 100%: show only a higher figure.
  if [[ -n $percent ]] && ((10#$percent > progress)); then
    progress=$percent
    printf '\rBuilding: %3s%%' "$progress"
  fi
  sleep 0.5
done
built=0
wait "$builder" || built=$?
((progress == 0)) || printf '\rBuilding: done\n'
if ((built != 0)); then
  tail -n 40 "$log" >&2
  echo "The build failed; its whole output is in $log." >&2
  exit "$built"
fi

demo=${KORVEX_DEMO_DIR:-$root/demo}
exec "$build/korvex" demo --keep "$demo" "$@"
