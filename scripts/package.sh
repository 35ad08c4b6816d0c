#!/usr/bin/env bash
# Builds the Debian package of KORVEX into dist/: a hardened Release build of
# the programs in build-package (no tests, no benchmarks), packed by CPack
# with stripped binaries. Prints the package's path.
#
#   scripts/package.sh [--no-deps]
#
# --no-deps skips scripts/setup-deps.sh (test.sh has run it already).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[[ ${1:-} == --no-deps ]] || "$root/scripts/setup-deps.sh"

build="$root/build-package"
dist="$root/dist"
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
log="$build/package.log"
# run COMMAND...: its output goes to the log, shown when it fails.
run() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$0: failed: $* (the whole output is in $log)" >&2
    exit 1
  fi
}
: >"$log"
run cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_HARDENING=ON \
  -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF -DKORVEX_WERROR=OFF
run cmake --build "$build" -j"$jobs"
rm -rf "$build/cpack"
run cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/cpack"
mkdir -p "$dist"
shopt -s nullglob
debs=("$build"/cpack/*.deb)
if ((${#debs[@]} != 1)); then
  echo "$0: cpack made ${#debs[@]} packages, not 1" >&2
  exit 1
fi
cp "${debs[0]}" "$dist/"
echo "$dist/$(basename "${debs[0]}")"
