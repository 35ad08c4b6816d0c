#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in build-fuzz, and runs them all for a
# bounded time each, several at once.
#
#   scripts/run-fuzzers.sh [seconds-per-target] [target...]
#
# The time per target is the argument, else KORVEX_FUZZ_SECONDS, else 30 s;
# KORVEX_FUZZ_JOBS targets run at once (default: nproc); with KORVEX_FUZZ_RUNS
# each target also stops after that many executions. Without target names
# every target runs. A target whose source holds a line
# "// KORVEX_FUZZ_MAX_LEN n" is run with inputs of up to n bytes (libFuzzer
# would otherwise stay near the size of its seeds).
#
# The corpus of each target is kept in build-fuzz/corpus/<target>, seeded from
# fuzz/corpus/<target without _fuzz> when that exists; a crash leaves its
# input in build-fuzz/artifacts/<target>/ and makes the script fail. The log
# of each run is build-fuzz/logs/<target>.log. At the end a table gives each
# target's executions, executions per second and result.
set -euo pipefail

seconds="${1:-${KORVEX_FUZZ_SECONDS:-30}}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [seconds-per-target] [target...]" >&2
    exit 2
fi
[ "$#" -gt 0 ] && shift

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
jobs="${KORVEX_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 4)}"

# The library is instrumented for coverage as well (fuzzer-no-link), so that
# the fuzzers are guided by the code they test, not only by their own files.
cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DKORVEX_FUZZ=ON -DKORVEX_SANITIZE=ON \
    -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF >/dev/null

targets=()
if [ "$#" -gt 0 ]; then
    for name in "$@"; do targets+=("${name%_fuzz}_fuzz"); done
else
    for src in "$root"/fuzz/*_fuzz.cpp; do
        [ -e "$src" ] || continue
        targets+=("$(basename "$src" .cpp)")
    done
fi
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no fuzz targets in $root/fuzz" >&2
    exit 1
fi

cmake --build "$build" --target "${targets[@]}" -j"$jobs"
mkdir -p "$build/logs"

# One target for the given time; its output goes to its log.
run_target() {
    local target=$1
    local corpus="$build/corpus/$target"
    local artifacts="$build/artifacts/$target"
    local log="$build/logs/$target.log"
    mkdir -p "$corpus" "$artifacts"
    # The checked-in seeds, read but never written by the fuzzer.
    local seeds=()
    if [ -d "$root/fuzz/corpus/${target%_fuzz}" ]; then
        seeds=("$root/fuzz/corpus/${target%_fuzz}")
    fi
    local options=()
    local max_len
    max_len=$(sed -n 's|^// KORVEX_FUZZ_MAX_LEN \([0-9][0-9]*\)$|\1|p' \
        "$root/fuzz/$target.cpp" | head -n 1)
    if [ -n "$max_len" ]; then options+=("-max_len=$max_len"); fi
    if [ -n "${KORVEX_FUZZ_RUNS:-}" ]; then options+=("-runs=$KORVEX_FUZZ_RUNS"); fi
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "${options[@]}" \
        "$corpus" "${seeds[@]}" >"$log" 2>&1 && echo ok >"$log.result" || echo FAILED >"$log.result"
}

echo "== ${#targets[@]} fuzz targets, ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    rm -f "$build/logs/$target.log.result"
    run_target "$target" &
    running=$((running + 1))
done
wait

status=0
printf '%-28s %14s %10s  %s\n' target executions "exec/s" result
for target in "${targets[@]}"; do
    log="$build/logs/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    result=$(cat "$log.result" 2>/dev/null || echo FAILED)
    printf '%-28s %14s %10s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "$result"
    if [ "$result" != ok ]; then
        status=1
        echo "-- $target FAILED (inputs in $build/artifacts/$target/), end of $log:" >&2
        tail -n 40 "$log" >&2
    fi
done
exit "$status"
