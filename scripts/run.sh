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
if [[ ! -x $build/korvex ]]; then
  echo "First start: building korvex and the simulated calculator in $build"
  echo "(about half a minute; later starts build only what changed)."
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF \
  -DKORVEX_BENCH=OFF >/dev/null
# The build's percentage on one line; its whole output in build.log, shown
# when it fails.
log="$build/build.log"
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
mkdir -p "$demo/data" "$demo/calc"
if [[ -z $(ls -A "$demo/data" 2>/dev/null) ]]; then
  "$build/korvex_samples" "$demo/data"
fi

# Settings are kept only in an existing configuration file.
[[ -e "$demo/data/KORVEXP.CF" ]] || head -c 77 /dev/zero >"$demo/data/KORVEXP.CF"

# The clean-up never fails, so that the script ends with korvex's status
# whether the simulated calculator still runs, has ended or was killed.
sim_pid=
cleanup() {
  if [[ -n $sim_pid ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    rm -f "$demo/zq47sim.pid"
  fi
  return 0
}
trap cleanup EXIT

if [[ -z ${KORVEX_LPT1:-} && ! -e /dev/parport0 ]]; then
  # The calculator's memory is kept in demo/calc; the first time it holds
  # the variables of the sample DEMO.47g, so that it has something to send.
  memory=(--dir "$demo/calc")
  if [[ -z $(ls -A "$demo/calc" 2>/dev/null) && -e "$demo/data/DEMO.47g" ]]; then
    memory=(--load "$demo/data/DEMO.47g")
  fi
  "$build/zq47sim" --cable "$demo/cable" "${memory[@]}" --save-dir "$demo/calc" \
    >"$demo/zq47sim.log" 2>&1 &
  sim_pid=$!
  echo "$sim_pid" >"$demo/zq47sim.pid"
  export KORVEX_LPT1="cable:$demo/cable"
  echo "No calculator attached: LPT1 is a virtual cable to the simulated calculator"
  echo "(its memory is in $demo/calc, its log in $demo/zq47sim.log);"
  echo "./scripts/calc.sh send makes it send its memory while korvex runs."
  sleep 0.3
fi

# Without a printer, printed pages are drawn as PNG files instead.
if [[ -z ${KORVEX_PRINTER:-} && ! -e /dev/usb/lp0 && ! -e /dev/lp0 ]]; then
  export KORVEX_PRINTER="preview:$demo/printout"
  echo "No printer attached: printed pages are drawn into $demo/printout."
fi

cd "$demo/data"
status=0
"$build/korvex" "$@" || status=$?
exit "$status"
