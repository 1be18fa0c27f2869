#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# parvex-cli's EEPROM work against the simulated adapter at 400 kHz with tWR 5 ms, beside
# its yardstick: detection (bus bytes and wall time, every type, random contents), a
# whole-chip write against pages x tWR + wire time, and a changed-only write of an image
# that differs in one page against one page write + one whole read. Figures only.
#
#   bench/cli/engine_speed.sh [BUILD_DIR]      RUNS (default 3) runs of each
set -euo pipefail
build="${1:-build}"
runs="${RUNS:-3}"
source "$(dirname "$0")/common.sh"
sim twr 5

echo
echo "Detection, random contents, without --probe-write (limit 50 ms of bus time)"
printf '%-8s %9s %10s %10s %6s\n' chip "bus bytes" "bus time" "wall" load
for chip in 24C01:128 24C02:256 24C04:512 24C08:1024 24C16:2048 24C32:4096 24C64:8192 \
    24C128:16384 24C256:32768 24C512:65536 24C1024:131072 24C2048:262144 24C4096:524288; do
    IFS=: read -r name size <<<"$chip"
    sim chip "$name"
    head -c "$size" /dev/urandom >"$work/random.bin"
    cli --quiet write -c "$name" --force --no-verify "$work/random.bin"
    bytes=$(cli --json detect | sed 's/.*"busBytes":\([0-9]*\).*/\1/')
    read -r _ wall load <<<"$(timed cli detect)"
    awk -v c="$name" -v b="$bytes" -v w="$wall" -v load="$load" 'BEGIN {
        printf "%-8s %9d %8.1fms %8.1fms %6s\n", c, b, b * 9 / 400, w * 1000, load }'
done

echo
echo "Whole-chip writes, verified, against pages x tWR + wire (write, then the read back)"
printf '%-8s %8s %10s %10s %10s %8s %8s %6s\n' chip pages yardstick fastest median ratio \
    "(median)" load
for chip in 24C512:65536:128 24C4096:524288:256; do
    IFS=: read -r name size page <<<"$chip"
    sim chip "$name"
    head -c "$size" /dev/urandom >"$work/image.bin"
    read -r fastest wall load <<<"$(timed cli --quiet write -c "$name" "$work/image.bin")"
    # Each page: start, device address, two address bytes, the page, stop; then the read
    # back in chunks of a sixteenth of the chip (at most 16 KiB) with 39 clocks each.
    awk -v c="$name" -v s="$size" -v p="$page" -v f="$fastest" -v w="$wall" -v load="$load" 'BEGIN {
        pages = s / p; chunks = s / 16 > 16384 ? s / 16384 : 16
        wire = (pages * (p + 3) * 9 + pages * 2 + s * 9 + chunks * 39) / 400000
        yard = pages * 0.005 + wire
        printf "%-8s %8d %9.3fs %9.3fs %9.3fs %8.3f %8.3f %6s\n", c, pages, yard, f, w, f / yard,
            w / yard, load }'
done

echo
echo "Changed-only write of a 24C512 image differing in one page"
sim chip 24C512
head -c 65536 /dev/urandom >"$work/image.bin"
cli --quiet write -c 24C512 --force --no-verify "$work/image.bin"
# One byte changed in page 100H (address 8000H) on the chip, so one page differs each run.
changed() {
    cli --quiet set 50 8000 00 -c 24C512 --no-verify
    cli --quiet write -c 24C512 --changed-only --no-verify "$work/image.bin"
}
read -r _ wall load <<<"$(timed changed)"
read -r _ single _ <<<"$(timed cli --quiet set 50 8000 00 -c 24C512 --no-verify)"
awk -v w="$wall" -v s="$single" -v load="$load" 'BEGIN {
    read = (65536 * 9 + 16 * 39) / 400000; page = 0.005 + (128 + 3) * 9 / 400000
    yard = read + page
    printf "one page + one read: %.3fs; changed-only write %.3fs (less the set before it, %.3fs): %.3fs, ratio %.3f, load %s\n",
        yard, w, s, w - s, (w - s) / yard, load }'
