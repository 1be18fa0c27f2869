#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Set-up as scripts/setup.sh, then the whole test suite, headless; then parvex-cli on a
# real Linux kernel's I2C buses in QEMU (scripts/realbus.sh, in build-realbus); then the
# whole suite again built with ASan and UBSan (scripts/sanitize.sh, in build-asan), then
# every fuzz target for a short time (scripts/fuzz.sh, in build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
# stage NAME COMMAND...: runs the command and notes how long it took.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "=== $name"
    "$@"
    times+=("$name: $((SECONDS - start)) s")
}
tests() {
    QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure \
        --parallel "$(nproc)" --timeout 300
}

stage "build" scripts/setup.sh
stage "tests" tests
stage "real kernel" scripts/realbus.sh
stage "sanitizers" scripts/sanitize.sh
stage "fuzzing" scripts/fuzz.sh
printf '%s\n' "${times[@]}"
