#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Set-up as scripts/setup.sh, then the whole test suite, headless; then parvex-cli on a
# real Linux kernel's I2C buses in QEMU (scripts/realbus.sh, in build-realbus); then the
# whole suite again built with ASan and UBSan (scripts/sanitize.sh, in build-asan), then
# every fuzz target for a short time (scripts/fuzz.sh, in build-fuzz). Each stage's wall
# time and CPU time (user and system, of every process it waited for) close the run: on a
# shared machine the CPU time is the figure that compares runs.
#   CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL   compiler and test jobs (default:
#                                                      one per core)
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# children_cpu: sets cpu_now to the CPU seconds of every child process waited for so far
# (bash's times, in this shell itself: a subshell would count its own children only).
children_cpu() {
    times >"$times_file"
    cpu_now=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { sub(/s$/, "", $i); split($i, t, "m")
        total += t[1] * 60 + t[2] } printf "%.0f", total }' "$times_file")
}
# stage NAME COMMAND...: runs the command and notes how long it took.
stage() {
    local name=$1 start=$SECONDS cpu
    children_cpu
    cpu=$cpu_now
    shift
    echo "=== $name"
    "$@"
    children_cpu
    cpu=$((cpu_now - cpu))
    times+=("$name: $((SECONDS - start)) s, CPU $((cpu / 60)) min $((cpu % 60)) s")
}
tests() {
    QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure \
        --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300
}

stage "build" scripts/setup.sh
stage "tests" tests
stage "real kernel" scripts/realbus.sh
stage "sanitizers" scripts/sanitize.sh
stage "fuzzing" scripts/fuzz.sh
printf '%s\n' "${times[@]}"
