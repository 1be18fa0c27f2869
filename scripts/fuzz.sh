#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs each for a
# bounded time over a copy of its seed corpus. A crash, a failed check or a sanitizer
# report fails the run; the input that caused it is kept in build-fuzz/fuzz-artifacts/
# (copy it into fuzz/regressions/<target>/ once the cause is fixed).
#   FUZZ_SECONDS   seconds per target (default 20)
#   FUZZ_JOBS      targets run at once (default: the number of cores)
#   arguments      target names, to run only those (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_JOBS:-$(nproc)}"
root=$PWD
case $build in /*) ;; *) build=$root/$build ;; esac

# A build folder left from another compiler cannot be switched to clang in place.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
cmake --preset fuzz -B "$build" >/dev/null # clang (CMakePresets.json)
cmake --build "$build" --target fuzz_targets

if (($#)); then
    targets=("$@")
else
    targets=()
    for source in fuzz/corpus/*/; do
        targets+=("$(basename "$source")")
    done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# run TARGET: fuzzes it in its own folder; the exit status is libFuzzer's.
run() {
    local name=$1
    mkdir -p "$work/$name/corpus"
    cp fuzz/corpus/"$name"/* "$work/$name/corpus/"
    # Past failures too: this run is the one that has them under ASan and UBSan.
    if [ -d fuzz/regressions/"$name" ]; then
        find fuzz/regressions/"$name" -maxdepth 1 -type f ! -name '.*' ! -name README.md \
            -exec cp {} "$work/$name/corpus/" \;
    fi
    (cd "$work/$name" && "$build/bin/fuzz_$name" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" corpus >"$work/$name.log" 2>&1)
}

passed=0 failed=0
declare -A pids
for name in "${targets[@]}"; do
    [ -x "$build/bin/fuzz_$name" ] || { echo "no fuzz target $name" >&2; exit 2; }
    while (($(jobs -rp | wc -l) >= jobs)); do
        wait -n || true
    done
    run "$name" &
    pids[$name]=$!
done
for name in "${targets[@]}"; do
    if wait "${pids[$name]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
        echo "fuzz_$name: ${runs:-?} runs in ${seconds} s, no failure"
        passed=$((passed + 1))
    else
        echo "fuzz_$name FAILED:" >&2
        grep -v -E '^(#[0-9]+|INFO:|MS:|stat::)' "$work/$name.log" | head -80 >&2
        ls "$artifacts/$name-"* >&2 2>/dev/null || true
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
