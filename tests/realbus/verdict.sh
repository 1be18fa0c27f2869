#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The host's verdict on one board's run: every check in the guest passed, the guest
# finished, and each chip's contents file holds byte for byte the image it must hold
# (the file is QEMU's chip: a witness independent of every program in the guest).
#   verdict.sh WORK BOARD
set -euo pipefail
work=$1 board=$2
dir=$work/$board
log=$(tr -d '\r' <"$dir/console.log")
failed=0

if grep -q '^FAIL - ' <<<"$log"; then
    echo "realbus: $board: checks failed in the guest:" >&2
    # Each failure with the output shown under it.
    grep -A 20 '^FAIL - ' <<<"$log" | grep -E '^(FAIL - |    \| )' >&2
    failed=1
fi
if ! grep -q -E "^realbus: $board done, [0-9]+ failures" <<<"$log"; then
    echo "realbus: $board: the guest did not finish its checks; the console's end:" >&2
    tail -n 25 <<<"$log" >&2
    failed=1
fi
for type in 24C32 24C256 24C512; do
    if ! cmp "$dir/$type.bin" "$work/images/$type-b.bin"; then
        echo "realbus: $board: after power-off the $type does not hold $type-b.bin" >&2
        failed=1
    fi
done
passed=$(grep -c '^ok - ' <<<"$log" || true)
if ((failed)); then
    echo "realbus: $board: FAILED ($passed checks passed; console: $dir/console.log)" >&2
    exit 1
fi
echo "realbus: $board: $passed checks passed, and every chip holds its image after power-off"
