#!/usr/bin/env bash
# Sets up, builds and runs every test: a warnings-as-errors build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets for a bounded time, and the Debian package checked with lintian.
#
# Each stage writes its whole output to a log in build-test/logs/ and prints
# one line: its result, its figure (tests passed, time) and its log. A stage
# that fails prints what failed in full: the failed tests with their output,
# the compiler's errors, the fuzz targets' findings, lintian's errors. A stage
# whose build failed is skipped; the script ends with status 1 when any stage
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
"$root/scripts/setup-deps.sh"

jobs=$(nproc)
# The fuzz targets run side by side, one a processor; on a small machine each
# gets less time so that the whole run stays within twenty minutes.
if ((jobs >= 8)); then default_fuzz_seconds=30; else default_fuzz_seconds=10; fi
fuzz_seconds=${KORVEX_FUZZ_SECONDS:-$default_fuzz_seconds}

logs="$root/build-test/logs"
mkdir -p "$logs"
rm -f "$logs"/*.log
failed=()
started=$SECONDS

# The failed tests of a ctest log, each with its output, and ctest's list.
ctest_failures() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = ($0 !~ / Passed /); if (show) print; next }
    /^ *Start +[0-9]+:/ { show = 0; next }
    /^[0-9]+% tests passed/ { show = 0; tail = 1 }
    tail && /^The following tests FAILED:/ { listing = 1 }
    listing || show { print }
  ' "$1"
}

# The errors of a build log from the first one on (at most 150 lines), else
# its end.
build_failures() {
  local first
  first=$(grep -n -m 1 -E 'error|Error ' "$1" | cut -d: -f1 || true)
  if [[ -n $first ]]; then
    tail -n +"$first" "$1" | head -n 150
  else
    tail -n 60 "$1"
  fi
}

# The figure of a stage from its log.
ctest_figure() {
  local passed total failed_count
  passed=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$1" | tail -n 1)
  if [[ -z $passed ]]; then
    echo "no test summary"
    return
  fi
  read -r failed_count total <<<"$passed"
  echo "$((total - failed_count)) of $total tests passed"
}
fuzz_figure() {
  local ok total
  ok=$(awk '/^target +executions/ { t = 1; next } t && NF >= 4 && $NF == "ok" { n++ } END { print n + 0 }' "$1")
  total=$(awk '/^target +executions/ { t = 1; next } t && NF >= 4 && ($NF == "ok" || $NF == "FAILED") { n++ } END { print n + 0 }' "$1")
  echo "$ok of $total targets without a finding"
}
# The fuzz table and what follows it (the end of each failed target's log).
fuzz_failures() { sed -n '/^target  *executions/,$p' "$1"; }
package_figure() { sed -n 's/^package: //p' "$1" | tail -n 1; }

# stage NAME LOG FIGURE FAILURES COMMAND...: runs COMMAND with its output in
# build-test/logs/LOG.log; prints the summary line (FIGURE LOGFILE gives the
# figure, "-" for none) and on failure FAILURES LOGFILE (or the log's end).
stage() {
  local name=$1 log="$logs/$2.log" figure=$3 failures=$4 rc=0 start=$SECONDS text=""
  shift 4
  "$@" >"$log" 2>&1 </dev/null || rc=$?
  [[ $figure == - ]] || text="$("$figure" "$log"), "
  text+="$((SECONDS - start)) s"
  if ((rc == 0)); then
    printf '%-34s ok      %-44s %s\n' "$name" "$text" "${log#"$root"/}"
    return 0
  fi
  printf '%-34s FAILED  %-44s %s\n' "$name" "$text" "${log#"$root"/}"
  failed+=("$name")
  echo "---- $name: what failed (the whole output is in ${log#"$root"/})"
  if [[ $failures == - ]]; then tail -n 80 "$log"; else "$failures" "$log"; fi
  echo "----"
  return 1
}

skip() {
  printf '%-34s skipped (%s)\n' "$1" "$2"
  failed+=("$1")
}

build_test() {
  cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON &&
    cmake --build "$root/build-test" -j"$jobs"
}
run_tests() { (cd "$root/build-test" && ctest --output-on-failure -j"$jobs"); }
build_asan() {
  cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_WERROR=ON \
    -DKORVEX_SANITIZE=ON -DKORVEX_BENCH=OFF &&
    cmake --build "$root/build-asan" -j"$jobs"
}
run_asan_tests() {
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")
}
package() {
  local deb
  deb=$("$root/scripts/package.sh" --no-deps | tail -n 1) &&
    bash "$root/tests/package/check_package.sh" "$deb"
}
package_failures() { grep -v '^N:' "$1" | grep -v '^[IP]: '; }

echo "Each stage's whole output is in ${logs#"$root"/}/."
if stage "build (warnings are errors)" build - build_failures build_test; then
  stage "tests" tests ctest_figure ctest_failures run_tests || true
else
  skip "tests" "the build failed"
fi
if stage "build with the sanitizers" build-asan - build_failures build_asan; then
  stage "tests under the sanitizers" tests-asan ctest_figure ctest_failures run_asan_tests || true
else
  skip "tests under the sanitizers" "the build failed"
fi
if [[ -x "$root/scripts/run-fuzzers.sh" && "$fuzz_seconds" != 0 ]]; then
  stage "fuzz targets, ${fuzz_seconds} s each" fuzz fuzz_figure fuzz_failures \
    "$root/scripts/run-fuzzers.sh" "$fuzz_seconds" || true
fi
stage "Debian package and lintian" package package_figure package_failures package || true

minutes=$(((SECONDS - started) / 60))
seconds=$(((SECONDS - started) % 60))
if ((${#failed[@]})); then
  echo "== FAILED after ${minutes} min ${seconds} s: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')"
  exit 1
fi
echo "== all tests passed (${minutes} min ${seconds} s)"
