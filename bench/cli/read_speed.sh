#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-chip reads by parvex-cli against the simulated adapter at 400 kHz, beside the bus
# time (nine clocks a byte): the wall time of the real program, from its start to its exit,
# with the image written to a file. A figure only; nothing passes or fails on it.
#
#   bench/cli/read_speed.sh [BUILD_DIR]      RUNS (default 5) runs of each chip
set -euo pipefail
build="${1:-build}"
runs="${RUNS:-5}"
source "$(dirname "$0")/common.sh"

printf '%-8s %9s %10s %10s %10s %8s %8s %6s %6s\n' chip bytes "bus time" fastest median ratio \
    "(median)" limit load
for chip in 24C512:65536:1.05 24C4096:524288:1.02; do
    IFS=: read -r name size limit <<<"$chip"
    sim chip "$name"
    read -r fastest median load <<<"$(timed cli --quiet read -c "$name" -o "$work/chip.bin")"
    awk -v name="$name" -v size="$size" -v limit="$limit" -v f="$fastest" -v m="$median" \
        -v load="$load" 'BEGIN {
        bus = size * 9 / 400000
        printf "%-8s %9d %9.3fs %9.3fs %9.3fs %8.3f %8.3f %6.2f %6s\n", name, size, bus, f, m,
            f / bus, m / bus, limit, load }'
done
