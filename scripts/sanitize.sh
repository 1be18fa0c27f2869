#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer (gcc) in
# build-asan and runs every test there. Any sanitizer report fails the run, also one
# from a process whose exit status a test does not look at: the reports go to files
# that are checked after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ASAN_BUILD_DIR:-build-asan}"
root=$PWD

# CMakePresets.json's asan. Debug: -O0 builds fastest, and the tests spend their time
# waiting on the event loop, not computing. Without the benchmarks: they are measured in
# the optimised build, and each runs there once as a test.
cmake --preset asan -B "$build"
logs="$root/$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"

# Set before the build too: test discovery runs the test programs.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$logs/asan:log_exe_name=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

cmake --build "$build"
# Every test that runs our code (the font checks and the fuzz inputs' replay are not
# built here, see CMakeLists.txt). Not the checks of the package, of the build's files and
# of the shell completion, which run none (or run it only as the other tests do). And not
# the start of the installed programs either: ASan's dlopen interceptor makes the library
# loaded by name be searched for with the RUNPATH of libasan, not of the program, so an
# installed program with the sanitizers cannot find it (the build tree's, beside the
# program, is found by its path).
status=0
ctest --test-dir "$build" --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" \
    --timeout 600 \
    --label-exclude '^packaging$' \
    --exclude-regex '^dist\.(runpath|configure_programs_only|completion|metadata_texts)$' \
    || status=$?

reports=("$logs"/*)
if [ -e "${reports[0]}" ]; then
    echo "Sanitizer reports:" >&2
    for report in "${reports[@]}"; do
        echo "==== $(basename "$report")" >&2
        cat "$report" >&2
    done
    exit 1
fi
exit "$status"
