#!/bin/sh
# SPDX-License-Identifier: MIT
# The checks of parvex-cli on a real kernel's I2C buses, with i2c-tools and the kernel's
# at24 driver as independent peers; run by /init in the guest with the kernel's command
# line as arguments. Each chip of realbus.chips (BUS:TYPE,...) sits alone at 50H on its own
# bus; the host filled its contents file with /images/TYPE-pre.bin, and after power-off
# compares the file with what the chip must then hold, /images/TYPE-b.bin.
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
    run_want=$1 run_what=$2
    shift 2
    "$@" >/tmp/out 2>&1
    run_got=$?
    if [ "$run_got" = "$run_want" ]; then ok "$run_what"; else
        fail "$run_what: exit status $run_got, not $run_want"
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
# answering: the addresses the last scan (parvex-cli's or i2cdetect's) lists, one a line.
answering() { sed -n 's/^[0-7]0://p' /tmp/out | tr -s ' ' '\n' | grep -v -e '^--$' -e '^$'; }
# only_50 WHAT: the last scan lists 50H and no other address.
only_50() {
    found=$(answering | tr '\n' ' ')
    if [ "$found" = "50 " ]; then ok "$1 finds 50H alone"; else
        fail "$1 finds ${found:-nothing}instead of 50H alone"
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

cli() { /bin/parvex-cli --bus "$bus" "$@"; }

# The bus: parvex-cli and i2cdetect find the chip at 50H alone (the whole bus on the
# ASPEED; 50H-57H on the i.MX, where each absent address waits for a time-out); an absent
# address fails with the controller's own errno, which parvex-cli names as "nothing
# acknowledges".
check_bus() {
    what="i2c-$bus ($type)"
    if [ "$board" = imx ]; then
        run 0 "$what: parvex-cli scan 50 57" cli scan 50 57
    else
        run 0 "$what: parvex-cli scan" cli scan
    fi
    only_50 "$what: parvex-cli"
    run 0 "$what: i2cdetect 50H-57H" /usr/sbin/i2cdetect -y -r "$bus" 0x50 0x57
    only_50 "$what: i2cdetect"
    run 1 "$what: i2ctransfer to 57H fails" /usr/sbin/i2ctransfer -y "$bus" w2@0x57 0 0 r1
    says "$nak_text" "$what: no acknowledge is $nak on this controller"
    run 1 "$what: parvex-cli get 57 0 fails" cli get 57 0 -a 2
    says "transfer to 57H .* failed: no acknowledge \\($nak\\)" \
        "$what: parvex-cli says no acknowledge at 57H, and the errno"
}

# Detection, by reading alone where the bus shows what it needs. QEMU's ASPEED board
# answers a read after a single address byte with FFH only (i2ctransfer sees the same),
# which hides the address width: there detect must say that it cannot tell, and its probe
# write (one byte per boundary, restored) must tell.
check_detect() {
    one_byte_read=$(/usr/sbin/i2ctransfer -y "$bus" w1@0x50 0 r16 | tr -d ' \n')
    if [ "$one_byte_read" = "$(printf '0xff%.0s' 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)" ]; then
        run 1 "$what: detect, where single-address-byte reads give FFH" cli detect
        says "cannot tell which of .*24C512" "$what: detect says it cannot tell"
        run 0 "$what: detect --probe-write" cli detect --probe-write
    else
        run 0 "$what: detect" cli detect
    fi
    says "^24C512 \(certain\)" "$what: detect finds a 24C512, certain"
    run 0 "$what: the chip unchanged by detect" cli verify -c "$type" "/images/$type-pre.bin"
}

# The chip: every whole-chip command of parvex-cli, checked against the images and
# against i2c-tools reading the same chip. QEMU's model of a chip under 64 KiB answers a
# read after one address byte from past its array (QEMU 7.2 may crash), and the check of
# a given type makes such reads: on those chips --force leaves it out.
check_chip() {
    what="i2c-$bus ($type)"
    force=--force
    [ "$type" != 24C512 ] || force=
    run 0 "$what: verify of the contents the host fitted" \
        cli verify -c "$type" $force "/images/$type-pre.bin"
    [ "$type" != 24C512 ] || check_detect
    run 1 "$what: blank finds the contents" cli blank -c "$type" $force
    run 0 "$what: erase" cli erase -c "$type" $force
    run 0 "$what: blank after erase" cli blank -c "$type" $force
    run 0 "$what: write" cli write -c "$type" $force "/images/$type-a.bin"
    run 0 "$what: read" cli read -c "$type" $force -o /tmp/read.bin
    same /tmp/read.bin "/images/$type-a.bin" "$what: read gives the image written"
    size=$(wc -c <"/images/$type-a.bin")
    peer_read "$bus" "$size" >/tmp/peer.hex 2>/tmp/out || {
        fail "$what: i2ctransfer reads the whole chip"
        show
    }
    hex_of /tmp/read.bin >/tmp/read.hex
    same /tmp/peer.hex /tmp/read.hex "$what: i2ctransfer reads what parvex-cli read"
    run 1 "$what: verify finds the changed image different" \
        cli verify -c "$type" $force "/images/$type-b.bin"
    says "first at 0010H" "$what: verify names the first difference"
    run 0 "$what: write --changed-only" \
        cli write -c "$type" $force --changed-only "/images/$type-b.bin"
    says "^3 pages written" "$what: --changed-only writes the 3 pages that differ"
    run 0 "$what: verify after --changed-only" cli verify -c "$type" $force "/images/$type-b.bin"
}

# The kernel's own EEPROM driver takes the chip: parvex-cli and i2cdetect show it as UU,
# parvex-cli refuses to write it and i2ctransfer finds it busy; the driver's nvmem file
# holds the image (and the host finds that no byte changed).
check_claimed() {
    what="i2c-$bus ($type)"
    device=/sys/bus/i2c/devices/$bus-0050
    echo "$(echo "$type" | tr C c) 0x50" >"/sys/bus/i2c/devices/i2c-$bus/new_device"
    [ -e "$device/eeprom" ] || fail "$what: the at24 driver binds at 50H"
    run 0 "$what: parvex-cli scan 50 57 with at24 bound" cli scan 50 57
    says '^50: UU' "$what: parvex-cli shows the claimed address as UU"
    run 0 "$what: i2cdetect with at24 bound" /usr/sbin/i2cdetect -y -r "$bus" 0x50 0x57
    says '^50: UU' "$what: i2cdetect shows the claimed address as UU"
    run 1 "$what: parvex-cli refuses to write the claimed chip" \
        cli write -c "$type" "/images/$type-a.bin"
    says 'driver' "$what: the refusal names the kernel driver"
    run 1 "$what: parvex-cli refuses to set a byte of the claimed chip" cli set 50 10 AA -a 2
    run 1 "$what: i2ctransfer refuses the claimed address" \
        /usr/sbin/i2ctransfer -y "$bus" w2@0x50 0 0 r1
    says 'Device or resource busy' "$what: the address is busy"
    same "$device/eeprom" "/images/$type-b.bin" "$what: at24's nvmem file holds the image"
}

run 0 "parvex-cli buses" /bin/parvex-cli buses
cp /tmp/out /tmp/buses
for chip in $chips; do
    bus=${chip%%:*} type=${chip#*:}
    if grep -q -E "^i2c-${bus}[[:space:]]" /tmp/buses; then ok "parvex-cli buses lists i2c-$bus"; else
        fail "parvex-cli buses does not list i2c-$bus"
        show
    fi
done
for chip in $chips; do
    bus=${chip%%:*} type=${chip#*:}
    tries=50
    while [ ! -e "/dev/i2c-$bus" ] && [ $((tries -= 1)) -gt 0 ]; do sleep 0.1; done
    [ -e "/dev/i2c-$bus" ] || {
        fail "/dev/i2c-$bus is there"
        continue
    }
    check_bus
    check_chip
    [ "$type" != 24C512 ] || check_claimed
    if [ "$speed" = 1 ] && [ "$type" = 24C256 ]; then
        /speed.sh "$board" "$bus" || failures=$((failures + 1))
    fi
done
echo "realbus: $board done, $failures failures"
