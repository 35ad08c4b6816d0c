#!/usr/bin/env bash
# Sets up, builds and runs every test: a warnings-as-errors build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz
# targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
"$root/scripts/setup-deps.sh"

jobs=$(nproc)
# The fuzz targets run side by side, one a processor; on a small machine each
# gets less time so that the whole run stays within twenty minutes.
if ((jobs >= 8)); then default_fuzz_seconds=30; else default_fuzz_seconds=10; fi
fuzz_seconds=${KORVEX_FUZZ_SECONDS:-$default_fuzz_seconds}

echo "== build (warnings are errors)"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"
echo "== tests"
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs")

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_WERROR=ON \
  -DKORVEX_SANITIZE=ON -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
echo "== tests under the sanitizers"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

if [[ -x "$root/scripts/run-fuzzers.sh" && "$fuzz_seconds" != 0 ]]; then
  echo "== fuzz targets, ${fuzz_seconds} s each"
  "$root/scripts/run-fuzzers.sh" "$fuzz_seconds"
fi
echo "== all tests passed"
