#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Boots one board in QEMU on the initramfs of initramfs.sh, with a 24C32, a 24C256 and a
# 24C512 of QEMU's own EEPROM model, each alone at 50H on a bus of its own. Each chip's
# contents are the file WORK/BOARD/TYPE.bin (filled with TYPE-pre.bin first), the console
# goes to WORK/BOARD/console.log. Returns when the guest has powered off; fails when QEMU
# fails or the guest runs too long.
#   boot.sh imx|aspeed GUEST WORK [SPEED]   (SPEED 1: the guest also times transfers)
set -euo pipefail
board=$1 guest=$2 work=$3 speed=${4:-0}
dir=$work/$board
rm -rf "$dir"
mkdir -p "$dir"
dtbs=$(echo "$guest"/usr/lib/linux-image-*)

case $board in
imx)
    # NXP i.MX6UL EVK, driver i2c-imx, which reports "no acknowledge" as ETIMEDOUT. Its
    # device tree switches on two of the four I2C controllers: a third is switched on here.
    machine=(-M mcimx6ul-evk -smp 1 -m 512M)
    console=ttymxc0 nak=ETIMEDOUT buses=(0 1 2) qemu_bus=i2c-bus.
    dtb=$dir/board.dtb
    cp "$dtbs/imx6ul-14x14-evk.dtb" "$dtb"
    fdtput -t s "$dtb" /soc/bus@2100000/i2c@21a8000 status okay
    ;;
aspeed)
    # ASPEED AST2600 EVB, driver i2c-aspeed, which reports it as ENXIO. Bus 7 holds the
    # board's own EEPROM at 50H, so the chips go on 3, 4 and 5.
    machine=(-M ast2600-evb -smp 2 -m 1G)
    console=ttyS4 nak=ENXIO buses=(3 4 5) qemu_bus=aspeed.i2c.bus.
    dtb=$dtbs/aspeed-ast2600-evb.dtb
    ;;
*)
    echo "realbus: no board $board (imx or aspeed)" >&2
    exit 2
    ;;
esac

types=(24C32 24C256 24C512)
chips=() drives=()
for i in 0 1 2; do
    type=${types[i]} bus=${buses[i]}
    cp "$work/images/$type-pre.bin" "$dir/$type.bin"
    chips+=("$bus:$type")
    drives+=(-drive "file=$dir/$type.bin,if=none,format=raw,id=chip$i"
        -device "at24c-eeprom,bus=$qemu_bus$bus,address=0x50,rom-size=$(stat -c %s "$dir/$type.bin"),drive=chip$i")
done
settings="realbus.board=$board realbus.chips=$(IFS=,; echo "${chips[*]}") realbus.nak=$nak"
settings+=" realbus.speed=$speed"

# A boot and the checks take under a minute; the at24 driver's one-byte writes of the
# timings take a minute more on the slower board.
status=0
timeout $((speed ? 600 : 300)) qemu-system-arm "${machine[@]}" -display none -monitor none \
    -serial "file:$dir/console.log" -no-reboot -kernel "$(echo "$guest"/boot/vmlinuz-*)" \
    -dtb "$dtb" -initrd "$work/initrd.cpio.gz" "${drives[@]}" \
    -append "console=$console panic=-1 quiet $settings" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
    echo "realbus: $board: QEMU ended with status $status$( ((status == 124)) && echo ' (time out)')" >&2
    exit 1
fi
