#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks in build-bench (Release) and prints every figure of
# docs/PERFORMANCE.md: the hex conversions, the handler paths against the wire time,
# memRead0, then the start-up time and peak memory of both programs beside a bare Qt
# program. Figures only: nothing here passes or fails on a time.
#
#   scripts/bench.sh [extra Google Benchmark flags, e.g. --benchmark_filter=Sheet_]
#
# REPETITIONS (default 5) runs of each benchmark, medians shown; STARTS (default 15)
# starts of each program for the start-up figure; BUILD_DIR (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-bench}"
repetitions="${REPETITIONS:-5}"
starts="${STARTS:-15}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(parvex_bench parvex_baseline Parvex_Tabs Parvex CorvaneX)
# The start-up timer needs libxcb's headers; without them it is not defined.
[ -d "$build/bench/startup/CMakeFiles/parvex_startup.dir" ] && targets+=(parvex_startup)
cmake --build "$build" --target "${targets[@]}" >/dev/null
bin="$build/bin"

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# Conversions, handler paths (wire_pct: % of the 400 kHz wire time, target <= 1),
# memRead0 and the parts of the EEPROM reads; medians of the repetitions.
QT_QPA_PLATFORM=offscreen "$bin/parvex_bench" \
    --benchmark_repetitions="$repetitions" --benchmark_display_aggregates_only=true "$@" 2>&1 |
    grep -v -e '^QStandardPaths' -e '_mean ' -e '_stddev ' -e '_cv '
echo

# The read figures once more on a private X server, drawn through xcb as on a desktop.
if command -v xvfb-run >/dev/null; then
    echo "Read figures under Xvfb (xcb):"
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$bin/parvex_bench" \
        --benchmark_filter='^(Tabs|Sheet)_(Eeprom|Stream)Read' \
        --benchmark_repetitions="$repetitions" --benchmark_display_aggregates_only=true 2>&1 |
        grep -v -e '^QStandardPaths' -e '_mean ' -e '_stddev ' -e '_cv '
    echo
fi

# Start-up: real processes on a private X server, the first window mapped.
if [ ! -x "$bin/parvex_startup" ]; then
    echo "Start-up figure skipped: parvex_startup was not built (libxcb1-dev missing)"
elif ! command -v xvfb-run >/dev/null; then
    echo "Start-up figure skipped: xvfb-run missing (scripts/setup.sh installs it)"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$bin/parvex_startup" --runs "$starts"
fi

# parvex-cli: whole-chip reads at 400 kHz against the bus time.
echo
cmake --build "$build" --target parvex-cli corvanex-sim >/dev/null
RUNS="$repetitions" bench/cli/read_speed.sh "$build"

# The Python module: a whole 24C4096 read against the bus time, one i2c.transfer against
# the library call alone.
if cmake --build "$build" --target parvex_python parvex_stream_calls >/dev/null 2>&1; then
    echo
    PYTHONPATH="$build/python" /usr/bin/python3 bench/python/parvex_bench.py "$repetitions"
else
    echo "Python figures skipped: the module is not built (pybind11-dev, python3-dev)"
fi
