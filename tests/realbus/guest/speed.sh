#!/bin/sh
# SPDX-License-Identifier: MIT
# Times a whole-chip read and a whole-chip write of the 24C256 on bus BUS by parvex-cli,
# then the same bytes through the kernel's own EEPROM driver (at24, bound here, its nvmem
# file) on the same bus, and prints them on one line for the host:
#   speed: BOARD read parvex-cli T at24 T write parvex-cli T at24 T   (T in 1/100 s)
# Each is the best of three runs, but at24's write, which takes most of a minute: the
# first run of a program pays for QEMU translating its code, not for the transfer.
# Leaves at24 bound and the chip holding /images/24C256-b.bin. Exit status 1 when a
# transfer failed or read wrong bytes.
#   speed.sh BOARD BUS
board=$1 bus=$2
status=0
# Hundredths of a second since boot.
now() { cut -d' ' -f1 /proc/uptime | tr -d .; }
# best_of N COMMAND...: the shortest of N runs; a failure is reported.
best_of() {
    runs=$1 best=
    shift
    while [ "$runs" -gt 0 ]; do
        runs=$((runs - 1))
        start=$(now)
        "$@" >/tmp/speed.out 2>&1 || {
            echo "FAIL - speed: $*" >&2
            sed 's/^/    | /' /tmp/speed.out >&2
            status=1
        }
        took=$(($(now) - start))
        [ -n "$best" ] && [ "$best" -le "$took" ] || best=$took
    done
    echo "$best"
}
# shellcheck disable=SC2317 # called through best_of
cli() { /bin/parvex-cli --bus "$bus" -q "$@"; }

# Both write without reading back: the driver's nvmem file does not verify. --force: the
# type check would read after one address byte, which QEMU's model of a chip under 64 KiB
# answers from past its array.
cli_write=$(best_of 3 cli write -c 24C256 --force --no-verify /images/24C256-a.bin)
cli_read=$(best_of 3 cli read -c 24C256 --force -o /tmp/speed-cli.bin)
cmp /tmp/speed-cli.bin /images/24C256-a.bin >&2 || status=1
echo 24c256 0x50 >"/sys/bus/i2c/devices/i2c-$bus/new_device"
nvmem=/sys/bus/i2c/devices/$bus-0050/eeprom
at24_read=$(best_of 3 dd if="$nvmem" of=/tmp/speed-at24.bin bs=4096)
cmp /tmp/speed-at24.bin /images/24C256-a.bin >&2 || status=1
at24_write=$(best_of 1 dd if=/images/24C256-b.bin of="$nvmem" bs=4096)
echo "speed: $board read parvex-cli $cli_read at24 $at24_read" \
    "write parvex-cli $cli_write at24 $at24_write"
exit $status
