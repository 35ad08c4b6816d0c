#!/usr/bin/env bash
# Sets up, builds and runs KORVEX. When no calculator is attached (no
# /dev/parport0 and no KORVEX_LPT1 set), LPT1 is put on a virtual cable to the
# simulated calculator, in a demo directory with a few sample files.
# Arguments are passed to korvex (for example: c2 lj).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
"$root/scripts/setup-deps.sh"

build="$root/build-run"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TESTS=OFF \
  -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvex zq47sim korvex_samples >/dev/null

demo=${KORVEX_DEMO_DIR:-$root/demo}
mkdir -p "$demo/data" "$demo/calc"
if [[ -z $(ls -A "$demo/data" 2>/dev/null) ]]; then
  "$build/korvex_samples" "$demo/data"
fi

# Settings are kept only in an existing configuration file.
[[ -e "$demo/data/KORVEXP.CF" ]] || head -c 77 /dev/zero >"$demo/data/KORVEXP.CF"

sim_pid=
cleanup() { [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT

if [[ -z ${KORVEX_LPT1:-} && ! -e /dev/parport0 ]]; then
  "$build/zq47sim" --cable "$demo/cable" --dir "$demo/calc" --save-dir "$demo/calc" \
    >"$demo/zq47sim.log" 2>&1 &
  sim_pid=$!
  export KORVEX_LPT1="cable:$demo/cable"
  echo "No calculator attached: LPT1 is a virtual cable to the simulated calculator"
  echo "(its memory is in $demo/calc, its log in $demo/zq47sim.log)."
  sleep 0.3
fi

# Without a printer, printed pages are drawn as PNG files instead.
if [[ -z ${KORVEX_PRINTER:-} && ! -e /dev/usb/lp0 && ! -e /dev/lp0 ]]; then
  export KORVEX_PRINTER="preview:$demo/printout"
  echo "No printer attached: printed pages are drawn into $demo/printout."
fi

cd "$demo/data"
"$build/korvex" "$@"
