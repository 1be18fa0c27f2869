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
bin="$build/bin"
for program in parvex-cli corvanex-sim libCorvaneX.so; do
    [ -e "$bin/$program" ] || { echo "$bin/$program is missing: build it first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CORVANEX_SIM_STATE_DIR="$work/state"
"$bin/corvanex-sim" reset >/dev/null
"$bin/corvanex-sim" timing 400k

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %9s %10s %10s %10s %8s %8s %6s\n' chip bytes "bus time" fastest median ratio "(median)" limit
for chip in 24C512:65536:1.05 24C4096:524288:1.02; do
    IFS=: read -r name size limit <<<"$chip"
    "$bin/corvanex-sim" chip "$name" >/dev/null
    times=()
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$bin/parvex-cli" --quiet read -c "$name" -o "$work/chip.bin"
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" -v size="$size" -v limit="$limit" '
        { t[NR] = $1 / 1e6 }
        END {
            bus = size * 9 / 400000
            median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-8s %9d %9.3fs %9.3fs %9.3fs %8.3f %8.3f %6.2f\n", name, size, bus, t[1],
                median, t[1] / bus, median / bus, limit
        }'
done
