#!/bin/sh
# SPDX-License-Identifier: MIT
# The checks on a real kernel's I2C buses, run by /init in the guest with the kernel's
# command line as arguments. Each chip of realbus.chips (BUS:TYPE,...) sits alone at 50H on
# its own bus; the host filled its contents file with /images/TYPE-pre.bin, and after
# power-off compares the file with what the chip must then hold (/images/TYPE-pre.bin).
# Prints "ok - ..." or "FAIL - ..." per check, then one line the host reads:
# "realbus: BOARD done, N failures".
# i2c-tools by their full path: busybox's own i2c applets would run otherwise.

for word in "$@"; do
    case $word in
    realbus.board=*) board=${word#*=} ;;
    realbus.chips=*) chips=$(echo "${word#*=}" | tr , ' ') ;;
    realbus.nak=*) nak=${word#*=} ;;
    realbus.speed=*) speed=${word#*=} ;;
    esac
done
# "No acknowledge" as the board's controller reports it, in i2c-tools' words.
case $nak in
ETIMEDOUT) nak_text="Connection timed out" ;;
ENXIO) nak_text="No such device or address" ;;
esac

failures=0
ok() { echo "ok - $*"; }
fail() {
    echo "FAIL - $*"
    failures=$((failures + 1))
}
show() { sed 's/^/    | /' /tmp/out; }
# run STATUS WHAT COMMAND...: the command must end with exit status STATUS; its output
# stays in /tmp/out for the checks after it.
run() {
    want=$1 what=$2
    shift 2
    "$@" >/tmp/out 2>&1
    got=$?
    if [ "$got" = "$want" ]; then ok "$what"; else
        fail "$what: exit status $got, not $want"
        show
    fi
}
# says PATTERN WHAT: the last command's output holds PATTERN (an extended regex).
says() {
    if grep -q -E -- "$1" /tmp/out; then ok "$2"; else
        fail "$2: no \"$1\" in"
        show
    fi
}
# same FILE1 FILE2 WHAT
same() {
    if cmp "$1" "$2" >/tmp/cmp 2>&1; then ok "$3"; else fail "$3: $(cat /tmp/cmp)"; fi
}
# hex_of FILE: one lowercase hex byte per line, the form of peer_read.
hex_of() { od -An -v -tx1 "$1" | tr -s ' ' '\n' | sed '/^$/d'; }
# peer_read BUS SIZE: the whole chip through i2c-tools' i2ctransfer, one hex byte per line,
# in messages of at most 8192 bytes (i2c-dev refuses longer ones).
peer_read() {
    at=0
    while [ "$at" -lt "$2" ]; do
        n=$(($2 - at))
        [ "$n" -le 8192 ] || n=8192
        /usr/sbin/i2ctransfer -y "$1" w2@0x50 $((at >> 8)) $((at & 255)) "r$n" || return 1
        at=$((at + n))
    done | tr -s ' ' '\n' | sed -n 's/^0x//p'
}

# The bus on its own: the chip answers at 50H and nothing at 51H-57H; an absent address
# fails with the controller's errno.
check_bus() {
    bus=$1 type=$2
    run 0 "i2c-$bus ($type): i2cdetect 50H-57H" /usr/sbin/i2cdetect -y -r "$bus" 0x50 0x57
    says '^50: 50 -- -- -- -- -- -- --' "i2c-$bus ($type): i2cdetect sees 50H alone"
    run 1 "i2c-$bus ($type): i2ctransfer to 57H fails" \
        /usr/sbin/i2ctransfer -y "$bus" w2@0x57 0 0 r1
    says "$nak_text" "i2c-$bus ($type): no acknowledge is $nak on this controller"
}

# The chip's contents through i2c-tools, against the image the host filled it with.
check_contents() {
    bus=$1 type=$2
    size=$(wc -c <"/images/$type-pre.bin")
    peer_read "$bus" "$size" >/tmp/peer.hex 2>/tmp/out || {
        fail "i2c-$bus ($type): i2ctransfer reads the whole chip"
        show
    }
    hex_of "/images/$type-pre.bin" >/tmp/image.hex
    same /tmp/peer.hex /tmp/image.hex "i2c-$bus ($type): i2ctransfer reads the image"
}

# The kernel's own EEPROM driver takes the chip: i2c-tools sees the address busy, and the
# driver's nvmem file holds what i2c-tools read.
check_claimed() {
    bus=$1 type=$2
    device=/sys/bus/i2c/devices/$bus-0050
    echo "$(echo "$type" | tr C c) 0x50" >"/sys/bus/i2c/devices/i2c-$bus/new_device"
    [ -e "$device/eeprom" ] || fail "i2c-$bus ($type): the at24 driver binds at 50H"
    run 0 "i2c-$bus ($type): i2cdetect with at24 bound" /usr/sbin/i2cdetect -y -r "$bus" 0x50 0x57
    says '^50: UU' "i2c-$bus ($type): i2cdetect shows the claimed address as UU"
    run 1 "i2c-$bus ($type): i2ctransfer refuses the claimed address" \
        /usr/sbin/i2ctransfer -y "$bus" w2@0x50 0 0 r1
    says 'Device or resource busy' "i2c-$bus ($type): the address is busy"
    same "$device/eeprom" "/images/$type-pre.bin" "i2c-$bus ($type): at24's nvmem file holds the image"
}

for chip in $chips; do
    bus=${chip%%:*} type=${chip#*:}
    tries=50
    while [ ! -e "/dev/i2c-$bus" ] && [ $((tries -= 1)) -gt 0 ]; do sleep 0.1; done
    [ -e "/dev/i2c-$bus" ] || {
        fail "/dev/i2c-$bus is there"
        continue
    }
    check_bus "$bus" "$type"
    check_contents "$bus" "$type"
    [ "$type" != 24C512 ] || check_claimed "$bus" "$type"
done
echo "realbus: $board done, $failures failures"
