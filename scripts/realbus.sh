#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# parvex-cli on a real Linux kernel's I2C buses, without hardware: cross-builds a static
# parvex-cli for 32-bit ARM, boots two ARM boards in QEMU (an i.MX and an ASPEED I2C
# controller, each with a 24C32, a 24C256 and a 24C512 of QEMU's own EEPROM model) and runs
# tests/realbus/guest/checks.sh there; then the host checks the results and each chip's
# contents. Installs what it needs with apt-get; the guest's packages are kept in
# ${XDG_CACHE_HOME:-~/.cache}/parvex/realbus for the next run, work files in build-realbus.
#   realbus.sh           the checks (a stage of scripts/test.sh)
#   realbus.sh --speed   the same, and whole-chip reads and writes timed against the
#                        kernel's own EEPROM driver (docs/PERFORMANCE.md)
set -euo pipefail
cd "$(dirname "$0")/.."
speed=0
[ "${1:-}" = --speed ] && speed=1
work=${REALBUS_DIR:-build-realbus}
cache=${REALBUS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/parvex/realbus}

packages=(
    qemu-system-arm             # the boards
    g++-arm-linux-gnueabihf     # parvex-cli for them
    cmake ninja-build ccache libcli11-dev nlohmann-json3-dev
    cpio                        # the initramfs
    device-tree-compiler        # fdtput: a third I2C controller on the i.MX board
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The guest's packages are Debian's armhf ones.
if ((${#missing[@]})) || ! dpkg --print-foreign-architectures | grep -qx armhf; then
    echo "realbus: installing ${missing[*]:-nothing}, and Debian's armhf packages' list"
    $sudo dpkg --add-architecture armhf
    if ! { $sudo apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}"; }; then
        echo "realbus: FAILED: cannot install ${missing[*]} with apt-get" >&2
        exit 1
    fi
fi

echo "realbus: building parvex-cli for armhf in $work/armhf"
mkdir -p "$work"
tests/realbus/build-cli.sh "$work/armhf" >"$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    echo "realbus: FAILED: the cross build of parvex-cli" >&2
    exit 1
}
guest=$(tests/realbus/fetch-guest.sh "$cache")
tests/realbus/initramfs.sh "$guest" "$work/armhf/bin/parvex-cli" "$work"

echo "realbus: booting the i.MX and the ASPEED board"
status=0
tests/realbus/boot.sh imx "$guest" "$work" "$speed" &
imx=$!
# Timings one board at a time, so that the two do not share the cores.
((!speed)) || wait "$imx" || status=1
tests/realbus/boot.sh aspeed "$guest" "$work" "$speed" || status=1
((speed)) || wait "$imx" || status=1
for board in imx aspeed; do
    tests/realbus/verdict.sh "$work" "$board" || status=1
done
if ((status)); then
    echo "realbus: FAILED" >&2
    exit 1
fi
if ((speed)); then
    # The guests' lines "speed: BOARD read parvex-cli T at24 T write parvex-cli T at24 T",
    # in hundredths of a second.
    echo "realbus: a whole 24C256 (32768 bytes), seconds; at24/parvex-cli: how many times faster"
    cat "$work"/{imx,aspeed}/console.log | tr -d '\r' | awk '/^speed: / {
        printf "  %-7s read:  parvex-cli %6.2f  at24 %6.2f  (%.1f)\n", $2, $5 / 100, $7 / 100, $7 / $5
        printf "  %-7s write: parvex-cli %6.2f  at24 %6.2f  (%.1f)\n", $2, $10 / 100, $12 / 100, $12 / $10
    }'
fi
echo "realbus: passed"
