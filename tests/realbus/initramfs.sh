#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The guest's initramfs: busybox, i2c-tools, the I2C modules, the static parvex-cli, the
# scripts of guest/ and fresh random images of each chip type, in WORK/initrd.cpio.gz. The
# images also stay in WORK/images for the host's comparisons:
#   TYPE-pre.bin  the contents the host fits the chip with
#   TYPE-a.bin    the image written first
#   TYPE-b.bin    the same with three bytes changed, in three pages (--changed-only)
#   initramfs.sh GUEST PARVEX-CLI WORK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
guest=$1 cli=$2 work=$3

# flip FILE OFFSET: the byte at OFFSET becomes its complement.
flip() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1")
    printf '%b' "\\$(printf %03o $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
rm -rf "$work/images"
mkdir -p "$work/images"
for chip in 24C32:4096 24C256:32768 24C512:65536; do
    type=${chip%:*} size=${chip#*:}
    head -c "$size" /dev/urandom >"$work/images/$type-pre.bin"
    head -c "$size" /dev/urandom >"$work/images/$type-a.bin"
    cp "$work/images/$type-a.bin" "$work/images/$type-b.bin"
    for offset in 16 $((size / 2 + 33)) $((size - 1)); do
        flip "$work/images/$type-b.bin" "$offset"
    done
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,dev,proc,sys,tmp,lib/modules,usr/sbin,usr/lib/arm-linux-gnueabihf}
cp "$guest/bin/busybox" "$cli" "$root/bin/"
cp "$guest"/lib/modules/*/kernel/drivers/{i2c/i2c-dev,i2c/busses/i2c-imx,i2c/busses/i2c-aspeed}.ko \
    "$guest"/lib/modules/*/kernel/drivers/misc/eeprom/at24.ko "$root/lib/modules/"
cp -a "$guest/lib/ld-linux-armhf.so.3" "$guest/lib/arm-linux-gnueabihf" "$root/lib/"
cp -a "$guest"/usr/lib/arm-linux-gnueabihf/libi2c.so.* "$root/usr/lib/arm-linux-gnueabihf/"
cp "$guest"/usr/sbin/{i2cdetect,i2ctransfer} "$root/usr/sbin/"
cp "$here"/guest/* "$root/"
cp -r "$work/images" "$root/images"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initrd.cpio.gz"
