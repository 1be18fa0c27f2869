# SPDX-License-Identifier: MIT
# What the parvex-cli benchmarks share, sourced by each after it has set `build` (the
# build folder) and `runs`: the programs checked, a state folder of the run's own with the
# simulated adapter started over and its wire timed at 400 kHz, and wall-time figures.
bin="$build/bin"
for program in parvex-cli corvanex-sim libCorvaneX.so; do
    [ -e "$bin/$program" ] || { echo "$bin/$program is missing: build it first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CORVANEX_SIM_STATE_DIR="$work/state"
sim() { "$bin/corvanex-sim" "$@" >/dev/null; }
cli() { "$bin/parvex-cli" "$@"; }
sim reset
sim timing 400k

# "FASTEST MEDIAN LOAD": wall seconds of the fastest and the median of RUNS runs of "$@"
# (stdout dropped), and the one-minute load average after them, as other work on the
# machine stretches every figure.
timed() {
    local times=() i start end
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v load="$(cut -d' ' -f1 /proc/loadavg)" '
        { t[NR] = $1 / 1e6 }
        END { printf "%.4f %.4f %s", t[1], NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2, load }'
}

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
