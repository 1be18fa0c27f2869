#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fetches what the guest runs from Debian's armhf packages into CACHE, once per kernel
# version: the kernel of linux-image-armmp with its device trees and I2C modules,
# busybox-static, and i2c-tools with the libraries it needs. Prints the folder that holds
# them, laid out as in the packages.
#   fetch-guest.sh CACHE
set -euo pipefail
cache=$1
kernel=$(apt-cache depends linux-image-armmp:armhf 2>/dev/null |
    awk '/Depends: linux-image-/ { print $2; exit }')
if [ -z "$kernel" ]; then
    echo "realbus: apt knows no armhf kernel (linux-image-armmp:armhf);" \
        "run: dpkg --add-architecture armhf && apt-get update" >&2
    exit 1
fi
root=$cache/${kernel%:armhf}
if [ ! -e "$root/.complete" ]; then
    rm -rf "$root"
    mkdir -p "$root"
    debs=$(mktemp -d)
    trap 'rm -rf "$debs"' EXIT
    # Run as root, apt downloads as its own user: the folder must be its.
    [ "$(id -u)" -ne 0 ] || chown _apt "$debs" 2>/dev/null || true
    (cd "$debs" && apt-get download -qq "$kernel" busybox-static:armhf i2c-tools:armhf \
        libi2c0:armhf libc6:armhf)
    # Only what the guest uses: the kernel package alone unpacks to some 250 MB. Each
    # package holds some of these paths, so tar's complaints about the others are dropped;
    # the check below finds anything missing.
    for deb in "$debs"/*.deb; do
        dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$root" --wildcards 2>/dev/null \
            './boot/vmlinuz-*' './usr/lib/linux-image-*/imx6ul-14x14-evk.dtb' \
            './usr/lib/linux-image-*/aspeed-ast2600-evb.dtb' \
            './lib/modules/*/i2c-dev.ko' './lib/modules/*/i2c-imx.ko' \
            './lib/modules/*/i2c-aspeed.ko' './lib/modules/*/at24.ko' \
            './bin/busybox' './usr/sbin/i2cdetect' './usr/sbin/i2ctransfer' \
            './usr/lib/arm-linux-gnueabihf/libi2c.so.*' './lib/ld-linux-armhf.so.3' \
            './lib/arm-linux-gnueabihf/ld-linux-armhf.so.3' \
            './lib/arm-linux-gnueabihf/libc.so.6' || true
    done
    for file in boot/vmlinuz-* usr/lib/linux-image-*/{imx6ul-14x14-evk,aspeed-ast2600-evb}.dtb \
        lib/modules/*/kernel/drivers/{i2c/i2c-dev,i2c/busses/i2c-imx,i2c/busses/i2c-aspeed}.ko \
        lib/modules/*/kernel/drivers/misc/eeprom/at24.ko bin/busybox usr/sbin/i2ctransfer \
        usr/sbin/i2cdetect usr/lib/arm-linux-gnueabihf/libi2c.so.0 lib/ld-linux-armhf.so.3 \
        lib/arm-linux-gnueabihf/libc.so.6; do
        compgen -G "$root/$file" >/dev/null || {
            echo "realbus: $file is not in the packages fetched into $root" >&2
            exit 1
        }
    done
    touch "$root/.complete"
fi
echo "$root"
