#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# configure-programs-only.sh SOURCE: with BUILD_TESTING and PARVEX_BENCHMARKS off, the
# project configures on a machine without GoogleTest, Qt Test and Google Benchmark (they
# are hidden from CMake here) and still defines the programs and the simulated adapter.
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! cmake -S "$source" -B "$tmp" -G Ninja -DBUILD_TESTING=OFF -DPARVEX_BENCHMARKS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp.log" 2>&1; then
    cat "$tmp.log" >&2
    rm -f "$tmp.log"
    echo "FAIL: configuring without the test packages failed" >&2
    exit 1
fi
rm -f "$tmp.log"
targets=$(ninja -C "$tmp" -t targets all)
failures=0
for target in Parvex_Tabs Parvex parvex-cli corvanex-sim libCorvaneX.so; do
    grep -q "^bin/$target:" <<<"$targets" || {
        echo "FAIL: no target bin/$target" >&2
        failures=$((failures + 1))
    }
done
# Nothing left that links a test framework.
if grep -Eq 'lib(gtest|gmock|benchmark)|Qt6Test|libQt6Test' "$tmp/build.ninja"; then
    echo "FAIL: the build still links a test framework:" >&2
    grep -Eo '[^ ]*(gtest|gmock|benchmark|Qt6Test)[^ ]*' "$tmp/build.ninja" | sort -u | head >&2
    failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "configured without GoogleTest, Qt Test and Google Benchmark"
