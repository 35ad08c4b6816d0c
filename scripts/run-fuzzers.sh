#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in build-fuzz, and runs each one for a
# bounded time.
#
#   scripts/run-fuzzers.sh [seconds-per-target]    (default 60)
#
# The corpus of each target is kept in build-fuzz/corpus/<target>, seeded from
# fuzz/corpus/<target without _fuzz> when that exists; a crash
# leaves its input in build-fuzz/artifacts/<target>/ and makes the script fail.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [seconds-per-target]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
jobs="$(nproc 2>/dev/null || echo 4)"

# The library is instrumented for coverage as well (fuzzer-no-link), so that
# the fuzzers are guided by the code they test, not only by their own files.
cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DKORVEX_FUZZ=ON -DKORVEX_SANITIZE=ON \
    -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF >/dev/null

targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do
    [ -e "$src" ] || continue
    targets+=("$(basename "$src" .cpp)")
done
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no fuzz targets in $root/fuzz" >&2
    exit 1
fi

cmake --build "$build" --target "${targets[@]}" -j"$jobs"

status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    # The checked-in seeds, read but never written by the fuzzer.
    seeds=()
    if [ -d "$root/fuzz/corpus/${target%_fuzz}" ]; then
        seeds=("$root/fuzz/corpus/${target%_fuzz}")
    fi
    echo "== $target for ${seconds}s"
    if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}"; then
        echo "== $target FAILED (inputs in $artifacts)" >&2
        status=1
    fi
done
exit "$status"
